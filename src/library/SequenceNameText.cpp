/*
 * Scans a song file for the fields a playlist asks for and turns its raw name bytes into UTF-8,
 * through the caller's converter first and as Latin-1 when that fails.
 */
#include "library/SequenceNameText.h"

#include "songmodel/MidiFileProbe.h"
#include "songmodel/TextEncoding.h"

#include <glib.h>

namespace {

constexpr int32_t kSequenceNameBufferSize = 100;

std::string Latin1ToUtf8(const char* bytes)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes); *p; ++p) {
        if (*p < 0x80) {
            out += static_cast<char>(*p);
        } else {
            // Bytes from 0x80 up take two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 |
            // 0x29 = 0xA9.
            out += static_cast<char>(0xC0 | (*p >> 6));
            out += static_cast<char>(0x80 | (*p & 0x3F));
        }
    }
    return out;
}

} // namespace

std::string DecodeSequenceName(ORVConvertToUTF8& converter, bool converterOpen, const char* raw)
{
    if (converterOpen) {
        const char* converted = converter.Convert(raw);
        // Output that is missing, empty or invalid falls through to Latin-1, which has a character
        // for each byte value, so the result is valid UTF-8 either way.
        if (converted && *converted && g_utf8_validate(converted, -1, nullptr)) return converted;
    }
    return Latin1ToUtf8(raw);
}

PlaylistSongInfo ReadPlaylistSongInfo(const std::string& fullPath, int32_t requested, ORVConvertToUTF8& converter,
                                      bool converterOpen)
{
    PlaylistSongInfo out;
    char name[kSequenceNameBufferSize] = {};
    MidiFileInfo info;
    info.requested = requested;
    info.name = name;
    info.nameSize = kSequenceNameBufferSize;
    if (!ScanMidiFileInfo(fullPath.c_str(), info)) return out;
    out.scanned = true;
    // The buffer counts only when the scan reports a name; otherwise out.name stays unset.
    if ((info.found & kMidiInfoName) && name[0]) {
        std::string decoded = DecodeSequenceName(converter, converterOpen, name);
        if (!decoded.empty()) out.name = std::move(decoded);
    }
    if (info.found & kMidiInfoTempo) out.tempo = info.tempo;
    if (info.found & kMidiInfoKey) {
        out.sharps = info.sharps;
        out.minor = info.minor != 0;
    }
    return out;
}
