#pragma once
// A song's sequence name as the lists show it: converted from the user's
// character set ("CharacterEncoding"), or read as Latin-1 when that
// conversion is unavailable or gives nothing drawable.

#include <optional>
#include <string>

struct ORVConvertToUTF8;

std::string DecodeSequenceName(ORVConvertToUTF8& converter, bool converterOpen, const char* raw);

// What the playlists read of one song file without loading it.
struct PlaylistSongInfo {
    bool scanned = false;                 // the quick scan read the file
    std::optional<std::string> name;      // the sequence name in UTF-8, never empty
    std::optional<int32_t> tempo;         // BPM x 100
    std::optional<int> sharps;            // -7..7
    bool minor = false;
};

// Reads what `requested` asks for (the kMidiInfo bits) from the file at
// `fullPath`, the name through `converter` (opened for the character set).
PlaylistSongInfo ReadPlaylistSongInfo(const std::string& fullPath, int32_t requested, ORVConvertToUTF8& converter,
                                      bool converterOpen);
