/*
 * Fills the generator's map from ticks to keys. The file's key signatures are taken when they vary
 * enough; otherwise an eight-bar window moves over the chord grid, its best-fitting signature and
 * then its mode are worked out, and changes go into the map. The scan reads the map back to choose
 * its next step. The grid must be filled, in tick order, before DetectKeys runs.
 */
#include "songmodel/KeyDetection.h"

#include <algorithm>
#include <vector>

#include "songmodel/ChordDetection.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/MusicNames.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace {

constexpr int kWindowBars = 8;
constexpr MusicKey kCMajor{0, 0};

template <typename Visit>
void ForEachKeySignature(Visit&& visit)
{
    if (!gConductorLists) return;
    for (EventCell* cell = gConductorLists[0].keySignatures.first; cell && !IsEndCell(cell); cell = NextCell(cell)) {
        if (cell->status == kStatusKeySignature) visit(cell);
    }
}

MusicKey KeyOfCell(const EventCell* cell)
{
    // The first byte is signed: 0xFD is -3, three flats, while 10 is clamped to 7. A mode byte
    // other than 1 reads as major.
    return MusicKey{int8_t(Clamp<int>(int8_t(cell->data1), -7, 7)), uint8_t(cell->data2 == 1 ? 1 : 0)};
}

bool InMajorScale(int tonic, int pitchClass)
{
    static constexpr PitchClassSet kMajorScale{0, 2, 4, 5, 7, 9, 11};
    return kMajorScale.contains(pitchClass - tonic);
}

// The windows look up their first grid entry by tick once per step; the grid
// is a list in tick order, so its ticks are indexed once for a binary search
// rather than walked from the start every time.
class GridIndex {
public:
    explicit GridIndex(const std::list<ChordGridEntry>& grid) : mEnd(grid.end())
    {
        for (auto entry = grid.begin(); entry != grid.end(); ++entry) {
            mTicks.push_back(entry->tick);
            mEntries.push_back(entry);
        }
    }
    GridIterator firstAtOrAfter(int32_t tick) const
    {
        const auto at = std::lower_bound(mTicks.begin(), mTicks.end(), tick);
        return at == mTicks.end() ? mEnd : mEntries[static_cast<size_t>(at - mTicks.begin())];
    }

private:
    GridIterator mEnd;
    std::vector<int32_t> mTicks;
    std::vector<GridIterator> mEntries;
};

}  // namespace

MusicKey KeyAtTickInMap(const ChordGenerator& generator, int32_t tick)
{
    const auto& map = generator.keyMap;
    if (map.empty()) return kCMajor;
    auto it = map.upper_bound(tick);
    // A tick before the first entry takes the first key. With entries at 100 and 500, tick 50 and
    // tick 499 both give the key at 100, and tick 500 gives its own.
    if (it == map.begin()) return it->second;
    return std::prev(it)->second;
}

bool FileKeySignaturesChange()
{
    int differ = 0, equal = 0;
    const EventCell* previous = nullptr;
    ForEachKeySignature([&](const EventCell* cell) {
        if (previous) (previous->data1 == cell->data1 && previous->data2 == cell->data2 ? equal : differ)++;
        previous = cell;
    });
    // Neighbouring signatures are compared, so a single one never counts as a change. C, G, G, G,
    // G has one differing pair but three equal ones, and is refused.
    return differ >= 1 && equal < 3;
}

void UseFileKeySignatures(ChordGenerator& generator)
{
    generator.keyMap.clear();
    generator.keyMap[kSongStartTick] = kCMajor;
    bool startReplaced = false;
    ForEachKeySignature([&](const EventCell* cell) {
        // The default C major already holds the start tick, where emplace would not replace it, so
        // the first signature there is assigned instead.
        if (cell->tick == kSongStartTick && !startReplaced) {
            generator.keyMap[kSongStartTick] = KeyOfCell(cell);
            startReplaced = true;
        } else {
            generator.keyMap.emplace(cell->tick, KeyOfCell(cell));  // the first key at a tick stays
        }
    });
}

int KeyOfEntries(GridIterator first, GridIterator last)
{
    int best = -7, bestCount = -1;
    for (int sharps = -7; sharps <= 7; ++sharps) {
        const int tonic = TonicOfKey(sharps);
        int count = 0;
        for (auto e = first; e != last; ++e) {
            // A root that is also in the set counts twice, which gives it more weight than the
            // other notes.
            for (int pc : e->set) count += InMajorScale(tonic, pc);
            if (e->root != kNoGridRoot) count += InMajorScale(tonic, e->root);
        }
        // On a tie the flatter signature stays. A lone C major triad with root C scores 4 in F, C
        // and G major alike, so F, tried first, wins.
        if (count > bestCount) {
            best = sharps;
            bestCount = count;
        }
    }
    return FifthsOfPitchClass(TonicOfKey(best), gChordPreferFlats != 0);
}

bool IsMinorKeyOfEntries(GridIterator first, GridIterator last, int sharps)
{
    const int tonic = TonicOfKey(sharps);
    const int sixth = PitchClass(tonic - 3), fifth = PitchClass(tonic + 7), third = PitchClass(tonic + 4);
    int major = 0, minor = 0;
    for (auto e = first; e != last; ++e) {
        if (e->root == kNoGridRoot) continue;
        const int root = e->root;
        // For no sharps or flats, C major and G major chords speak for major, A minor and E major
        // chords for its relative minor. A tie stays major.
        if ((root == tonic && e->set.contains(tonic + 4)) || (root == fifth && e->set.contains(fifth + 4))) ++major;
        if ((root == sixth && e->set.contains(sixth + 3)) || (root == third && e->set.contains(third + 4))) ++minor;
    }
    return minor > major;
}

void DetectKeys(ChordGenerator& generator)
{
    if (FileKeySignaturesChange()) {
        UseFileKeySignatures(generator);
        return;
    }
    auto& map = generator.keyMap;
    map.clear();
    map[kSongStartTick] = kCMajor;
    const int32_t end = DetectionSongEndTick();
    if (end >= kMaxSongTick) return;
    int start = BarOfTick(BarStartTick(FirstNoteTick()), nullptr, nullptr);
    const int last = BarOfTick(end, nullptr, nullptr);
    // With fewer than eight bars between the first note's bar and the end's, the map stays at C
    // major.
    if (last < start + kWindowBars) return;

    // Every step moves the window on or settles a key where the map then
    // agrees with it; the cap only guards against a grid that never settles.
    const int cap = 64 + 16 * (last - start);
    const GridIndex index(generator.grid);
    bool firstWindow = true;
    bool fine = false;
    int lastChange = start;
    for (int iteration = 0; iteration < cap && start < last; ++iteration) {
        const int windowEnd = std::min(start + kWindowBars, last);
        const GridIterator from = index.firstAtOrAfter(TickOfBar(start));
        const GridIterator to = index.firstAtOrAfter(TickOfBar(windowEnd));
        // A window without grid entries ends the scan, and the last key found holds from there on.
        if (from == to) break;
        const int sharps = KeyOfEntries(from, to);
        const MusicKey key{int8_t(sharps), uint8_t(IsMinorKeyOfEntries(from, to, sharps) ? 1 : 0)};

        if (key == KeyAtTickInMap(generator, TickOfBar(start))) {
            start += fine ? 1 : kWindowBars;
        } else if (firstWindow) {
            // Clearing drops the default at the song start, so this key also covers the ticks
            // before the window.
            map.clear();
            map[TickOfBar(start)] = key;
            lastChange = start;
        } else if (fine) {
            // The window just reached the change: it lies in its last bar.
            start = windowEnd - 1;
            map.insert_or_assign(TickOfBar(start), key);
            lastChange = start;
            fine = false;
        } else if (lastChange < start - (kWindowBars - 1)) {
            // The change lies somewhere in the stride just made, so go back and advance bar by
            // bar. With the last change at bar 0 and a mismatch at bar 16, the search restarts at
            // bar 9; a mismatch at bar 12 then puts the change in bar 19. The condition keeps the
            // new start after the last change.
            fine = true;
            start -= kWindowBars - 1;
        } else {
            // Too close to the last change to step back: the key is set one bar after it.
            // lastChange stays, so another mismatch nearby overwrites this same entry.
            start = lastChange + 1;
            map.insert_or_assign(TickOfBar(start), key);
        }
        firstWindow = false;
    }
}
