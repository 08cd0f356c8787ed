/*
 * Orders playlist entries by a key taken from each song file. SortPlaylistEntries first builds one
 * key per entry through the reader it is given, then StableSortByKeys rearranges the entries by
 * those keys; the shuffle needs no keys and reads no files. DocumentsSongReader supplies the
 * reader that resolves entries below Documents and converts names with one shared converter.
 */
#include "library/PlaylistSorting.h"

#include "engine/EngineSettings.h"
#include "library/LibraryPaths.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/TextEncoding.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>
#include <tuple>

namespace {

constexpr int32_t kSequenceNameBufferSize = 100;

// The text the name sort compares for one entry.
std::string NameKey(const std::string& entry, const PlaylistSongInfo& info, int32_t fileDisplayType)
{
    // A song without a name is sorted by its path, whatever the display type. With name "Blues"
    // and entry "a.mid", type 2 gives "Blues - a.mid" and type 3 "a.mid - Blues".
    if (fileDisplayType == 0 || !info.name) return entry;
    switch (fileDisplayType) {
    case 1: return *info.name;
    case 2: return *info.name + " - " + entry;
    default: return entry + " - " + *info.name;
    }
}

// Higher ranks first: C 7, G 6, ... C# 0, then the flats F -1 ... Cb -7.
int KeyRank(int sharps) { return sharps >= 0 ? (sharps == 7 ? 0 : 7 - sharps) : sharps; }

// Sorts positions instead of the entries, because keys[i] belongs to entries[i] and both would
// have to move together. Both vectors must have the same length.
template <typename Key, typename Less>
void StableSortByKeys(std::vector<std::string>& entries, const std::vector<Key>& keys, Less less)
{
    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return less(keys[a], keys[b]); });
    std::vector<std::string> sorted;
    sorted.reserve(entries.size());
    // Each position occurs once in order, so no string is moved from twice.
    for (size_t i : order) sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

} // namespace

void SortPlaylistEntries(std::vector<std::string>& entries, int32_t sortType, int32_t fileDisplayType,
                         const PlaylistSongReader& read)
{
    if (entries.size() < 2) return;
    switch (sortType) {
    case kPlaylistSortRandom: {
        // Static, so the generator is seeded once and later shuffles continue its sequence.
        static std::mt19937 random{std::random_device{}()};
        std::shuffle(entries.begin(), entries.end(), random);
        return;
    }
    case kPlaylistSortName: {
        if (fileDisplayType < 0 || fileDisplayType > 3) return;   // no name to sort by: all equal
        // With display type 0 the path itself is the key and no song file is opened.
        std::vector<std::string> keys;
        keys.reserve(entries.size());
        for (const std::string& entry : entries)
            keys.push_back(fileDisplayType == 0 ? entry : NameKey(entry, read(entry, kMidiInfoName), fileDisplayType));
        StableSortByKeys(entries, keys, [](const std::string& a, const std::string& b) {
            return CompareNamesCaseInsensitive(a, b) < 0;
        });
        return;
    }
    case kPlaylistSortTempo: {
        // (no tempo, the faster first as a smaller number)
        std::vector<std::pair<bool, int64_t>> keys;
        keys.reserve(entries.size());
        for (const std::string& entry : entries) {
            const PlaylistSongInfo info = read(entry, kMidiInfoTempo);
            // Pairs compare the flag first, and false sorts before true. Tempos 140 and 90 give
            // (false, -140) and (false, -90), so 140 comes first, and a song without tempo gets
            // (true, 0) and goes last.
            keys.emplace_back(!info.tempo, info.tempo ? -int64_t{*info.tempo} : 0);
        }
        StableSortByKeys(entries, keys, std::less<>());
        return;
    }
    case kPlaylistSortKey: {
        // (no key, minor, the higher rank first as a smaller number)
        std::vector<std::tuple<bool, bool, int>> keys;
        keys.reserve(entries.size());
        for (const std::string& entry : entries) {
            const PlaylistSongInfo info = read(entry, kMidiInfoKey);
            // Two sharps in major give (false, false, -5) and one flat in major (false, false, 1),
            // so D comes before F. No sharps in minor gives (false, true, -7), which follows every
            // major because the minor flag is compared before the rank.
            if (!info.sharps)
                keys.emplace_back(true, false, 0);
            else
                keys.emplace_back(false, info.minor, -KeyRank(*info.sharps));
        }
        StableSortByKeys(entries, keys, std::less<>());
        return;
    }
    default: return;
    }
}

PlaylistSongReader DocumentsSongReader()
{
    // Shared ownership lets the returned function be copied, as std::function requires, and keeps
    // the converter alive as long as any copy exists.
    auto converter = std::make_shared<ORVConvertToUTF8>(kSequenceNameBufferSize);
    // The encoding is taken once, here; a reader made earlier does not pick up a later change of
    // the setting.
    const bool open = converter->Open(gCharacterEncoding);
    return [converter, open](const std::string& entry, int32_t requested) {
        const auto path = DocumentsFullPath(entry);
        // An entry that gives no path below Documents yields an empty info, so it is sorted like a
        // song without name, tempo or key.
        return path ? ReadPlaylistSongInfo(*path, requested, *converter, open) : PlaylistSongInfo{};
    };
}
