/*
 * Reads folders into sorted lists of names in which a trailing "/" marks a folder. The one-folder
 * listing sorts first, then classifies the items in parallel, each into a slot of its own, and at
 * last collects the slots in order, so the threads cannot disturb the sorting. It probes the
 * headers of songs, while the walk of the whole tree goes by the extension alone. Names that start
 * with a dot are passed over in both.
 */
#include "library/FileListing.h"

#include "library/LibraryPaths.h"
#include "engine/SoundBankName.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "songmodel/MidiFileProbe.h"

#include <algorithm>

namespace {

// The listings read tens of thousands of names; a folder tree deeper than
// this is a loop someone built on purpose (links are never followed anyway).
constexpr int kMaxTreeDepth = 64;
constexpr int32_t kSoundBankNameBufferSize = 200;
constexpr int32_t kSequenceNameBufferSize = 100;

// The result points into the caller's array, so that array must live until ToQuickScan has copied
// the name out of it.
MidiFileInfo RequestedQuickScan(char (&name)[kSequenceNameBufferSize])
{
    MidiFileInfo info;
    info.requested = kMidiInfoName | kMidiInfoTempo | kMidiInfoKey;
    info.name = name;
    info.nameSize = kSequenceNameBufferSize;
    return info;
}

SongQuickScan ToQuickScan(const MidiFileInfo& info)
{
    SongQuickScan scan;
    scan.found = info.found;
    if (info.found & kMidiInfoName) scan.sequenceName = info.name;
    scan.tempo = info.tempo;
    scan.sharps = info.sharps;
    scan.minor = info.minor;
    return scan;
}

bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions)
{
    const std::string extension = fnd::PathExtension(name);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* wanted) { return EqualsIgnoringCase(extension, wanted); });
}

std::optional<std::vector<std::string>> SortedNames(const std::string& folder)
{
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names) return std::nullopt;
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return CompareNamesCaseInsensitive(a, b) < 0; });
    return names;
}

// `relativeFolder` is empty or ends in "/", so a name can be appended directly: "Pop/" and
// "song.kar" give "Pop/song.kar".
void WalkTree(const std::string& folder, const std::string& relativeFolder, int depth,
              std::vector<std::string>& out)
{
    // The root has depth 0. A folder at depth 65 is still named by its parent's pass, but its
    // contents are left out.
    if (depth > kMaxTreeDepth) return;
    auto names = SortedNames(folder);
    if (!names) return;
    for (const auto& name : *names) {
        if (IsHidden(name)) continue;
        const std::string path = folder + "/" + name;
        const std::string relative = relativeFolder + name;
        if (fnd::FileManager::isDirectory(path)) {
            out.push_back(relative + "/");
            WalkTree(path, relative + "/", depth + 1, out);
        } else if (HasExtension(name, {"mid", "kar"})) {
            out.push_back(relative);
        }
    }
}

}  // namespace

std::optional<FolderListing> createSortedFileListAndCollectDLSFiles(const std::string& folder, bool showAllFiles,
                                                                    bool collectSoundBanks, bool quickScan, fnd::FileError* error)
{
    auto items = fnd::FileManager::contentsOfDirectoryWithKinds(folder, error);
    if (!items) return std::nullopt;
    std::sort(items->begin(), items->end(), [](const fnd::DirectoryEntry& a, const fnd::DirectoryEntry& b) {
        return CompareNamesCaseInsensitive(a.name, b.name) < 0;
    });
    // Every item's kind is read from the file system, each independent of the
    // others: a folder of thousands of songs is read on several threads.
    enum class Kind : uint8_t { Skipped, Folder, SoundBank, Song };
    // Both vectors get their full size before the threads start. Each call then writes only to
    // index i, which is why no lock is needed.
    std::vector<Kind> kinds(items->size(), Kind::Skipped);
    std::vector<std::optional<SongQuickScan>> scans(quickScan ? items->size() : 0);
    fnd::DispatchApply(items->size(), [&](size_t i) {
        const std::string& name = (*items)[i].name;
        if (IsHidden(name)) return;
        const std::string path = folder + "/" + name;
        bool isFolder = (*items)[i].kind == fnd::DirectoryEntry::Kind::Folder;
        // The attributes are read only when the directory read could not tell the kind, which
        // spares a file system call for the other items.
        if ((*items)[i].kind == fnd::DirectoryEntry::Kind::Unknown) {
            auto attributes = fnd::FileManager::attributesOfItem(path);
            if (!attributes) return;   // gone since the folder was read
            isFolder = attributes->isDirectory;
        }
        if (isFolder) {
            kinds[i] = Kind::Folder;
        } else if (HasExtension(name, {"dls", "sf2"})) {
            // A file with a sound bank's extension ends here in any case: even with `showAllFiles`
            // it does not become a song entry.
            if (collectSoundBanks && IsSoundBankFile(path)) kinds[i] = Kind::SoundBank;
        } else if (quickScan) {
            int format = 0;
            char sequenceName[kSequenceNameBufferSize] = {};
            MidiFileInfo info = RequestedQuickScan(sequenceName);
            bool scanned = false;
            const bool midi = ProbeAndScanMidiFile(path.c_str(), format, &info, &scanned);
            // With `showAllFiles` a file that fails the header check is still listed; its scan
            // stays empty unless the scan itself succeeded.
            if (midi || showAllFiles) kinds[i] = Kind::Song;
            if (scanned) scans[i] = ToQuickScan(info);
        } else {
            int format = 0;
            if (showAllFiles || ProbeMidiFileFormat(path.c_str(), format)) kinds[i] = Kind::Song;
        }
    });
    FolderListing listing;
    for (size_t i = 0; i < items->size(); ++i) {
        const std::string& name = (*items)[i].name;
        switch (kinds[i]) {
        case Kind::Folder: listing.entries.push_back(name + "/"); break;
        case Kind::SoundBank: listing.soundBanks.push_back(folder + "/" + name); break;
        case Kind::Song: listing.entries.push_back(name); break;
        case Kind::Skipped: break;
        }
        // Same condition as for the entries above, so that scans[n] belongs to entries[n]. A
        // folder adds its empty slot; sound banks and skipped items add nothing.
        if (quickScan && (kinds[i] == Kind::Folder || kinds[i] == Kind::Song)) listing.scans.push_back(std::move(scans[i]));
    }
    return listing;
}

std::optional<SongQuickScan> QuickScanSong(const std::string& path)
{
    char sequenceName[kSequenceNameBufferSize] = {};
    MidiFileInfo info = RequestedQuickScan(sequenceName);
    if (!ScanMidiFileInfo(path.c_str(), info)) return std::nullopt;
    return ToQuickScan(info);
}

std::vector<std::string> recursivelyCreateSortedMidiFileList(const std::string& root)
{
    std::vector<std::string> out;
    out.reserve(1000);
    // WalkTree adds its own "/", so those at the end are removed; the size test keeps a root of
    // "/" from becoming empty.
    std::string folder = root;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    WalkTree(folder, "", 0, out);
    return out;
}

SplitEntry extractFilenameAndMore(const std::string& entry)
{
    SplitEntry split;
    std::string path = entry;
    if (!path.empty() && path.back() == '/') {
        split.isFolder = true;
        path.pop_back();
    }
    // The last slash divides the two parts: in "A/B/c.mid" it is at index 3, which gives the
    // parent "A/B" and the name "c.mid".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        split.fileName = path;
    } else {
        split.fileName = path.substr(slash + 1);
        split.parentFolder = path.substr(0, slash);
    }
    return split;
}

bool IsSoundBankFile(const std::string& path)
{
    // The reader fills in a name as well; only its verdict is used here.
    char name[kSoundBankNameBufferSize];
    uint8_t isBank = 0;
    ReadSoundBankName(path.c_str(), name, kSoundBankNameBufferSize, &isBank);
    return isBank != 0;
}
