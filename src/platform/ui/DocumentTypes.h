#pragma once
// The document types a picker is asked for, and what a picker lists of a
// folder. Types are the platform's type identifiers; a file's type is
// decided by what it holds where that can be told (a MIDI file by its
// header), so a name's extension neither hides nor passes a file.

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

inline constexpr const char* kDocumentTypeData = "public.data";            // any file
inline constexpr const char* kDocumentTypeMIDIAudio = "public.midi-audio"; // a Standard or RIFF MIDI file

// Whether the regular file at `path` is of `type` (unknown types take nothing).
bool FileConformsToDocumentType(const std::string& path, const std::string& type);
bool FileConformsToAnyDocumentType(const std::string& path, const std::vector<std::string>& types);

struct DocumentEntry {
    std::string name;          // as the file system has it (bytes)
    bool isFolder = false;     // a folder or a link to one
    bool pickable = false;     // a file of one of the types asked for
    int64_t size = 0;
};

struct FolderListing {
    std::vector<DocumentEntry> entries;  // folders first, then files, each by name ignoring case
    std::string error;                   // why the folder could not be read; empty when it could
    size_t omitted = 0;                  // entries past the most a listing holds
};

// The folders and regular files of `folder` (links followed, broken ones and
// loops left out), without hidden items, pipes, sockets or devices; files
// are pickable when they are of one of `types`. Reads only this folder.
FolderListing ListFolderForPicking(const std::string& folder, const std::vector<std::string>& types);

// The most entries a listing holds: a folder of millions is shown in part.
inline constexpr size_t kMaxListedEntries = 100000;

} // namespace ui
