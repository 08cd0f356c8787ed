#pragma once
// The two ways the file lists read the Documents tree: one folder (what its
// browser shows) and the whole tree below a folder (what the search goes
// through). Both run on any thread and touch no shared state.

#include "platform/foundation/FileManager.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the quick scan of a song found at its start (ScanMidiFileInfo asked for
// the sequence name, the first tempo and the key).
struct SongQuickScan {
    int32_t found = 0;            // kMidiInfoName, kMidiInfoTempo, kMidiInfoKey bits
    std::string sequenceName;     // the bytes as the file holds them
    int32_t tempo = 0;            // BPM x 100
    int8_t sharps = 0;
    uint8_t minor = 0;
};

struct FolderListing {
    // Names sorted without regard to case; folders end in "/".
    std::vector<std::string> entries;
    // Full paths of the sound banks found (only when asked to collect them).
    std::vector<std::string> soundBanks;
    // With a quick scan asked for: one per entry, nothing for a folder or a
    // file whose scan did not succeed.
    std::vector<std::optional<SongQuickScan>> scans;
};

// Nothing when the folder cannot be read (`error` says why). Hidden names, sound banks (by
// extension "dls" or "sf2") and, unless `showAllFiles`, files that fail the
// Standard MIDI File header check are left out. With `quickScan` each song
// is scanned at the same opening as its header check.
std::optional<FolderListing> createSortedFileListAndCollectDLSFiles(const std::string& folder, bool showAllFiles,
                                                                    bool collectSoundBanks, bool quickScan = false,
                                                                    fnd::FileError* error = nullptr);
// The quick scan of one file; nothing when it does not succeed.
std::optional<SongQuickScan> QuickScanSong(const std::string& path);

// Paths relative to `root`, depth first, a folder ("Pop/") before its
// contents; files only with the extension "mid" or "kar". An unreadable
// folder ends its own part of the walk.
std::vector<std::string> recursivelyCreateSortedMidiFileList(const std::string& root);

struct SplitEntry {
    std::string fileName;
    std::string parentFolder;   // empty when the entry is directly in the listed folder
    bool isFolder = false;
};
// "Pop/Rock/" is the folder Rock in Pop; "Pop/song.kar" the file song.kar in Pop.
SplitEntry extractFilenameAndMore(const std::string& entry);

// A RIFF file of the form "DLS " or "sfbk" (the sound-bank reader decides).
bool IsSoundBankFile(const std::string& path);
