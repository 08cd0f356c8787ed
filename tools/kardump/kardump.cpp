// kardump [--encoding N] [--chords-from-notes] FILE: loads FILE with the song
// model's reader and prints its karaoke model: the lyric source, one line
// per lyric line ("<tick> <info flag> <text>", the text converted to UTF-8
// from character set N, default 0), then the chord rows ("<tick> <chord>").
// Exit 0 when the file loaded, 1 when it was refused, 2 on a usage error.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "songmodel/ChordEvent.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"
#include "songmodel/TextEncoding.h"

namespace {

constexpr int32_t kConvertedTextBytes = 4096;

const char* SourceName(int32_t source)
{
    switch (source) {
    case kLyricSourceNone: return "no lyrics";
    case kLyricSourceTextEvents: return "text, lyric and marker events";
    case kLyricSourceKaraokeSysEx: return "karaoke SysEx";
    case kLyricSourceChordSysExOnly: return "chord SysEx only";
    default: return "unknown";
    }
}

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: kardump [--encoding N] [--chords-from-notes] FILE\n"
                 "  --encoding N         character set of the lyrics, 0-15 (default 0)\n"
                 "  --chords-from-notes  chords detected from the notes in place of the file's\n");
}

bool ParseIndex(const char* text, int& index)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < 0 || value >= ORVLang::kCount) return false;
    index = int(value);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int encoding = 0;
    bool chordsFromNotes = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--encoding") == 0 && i + 1 < argc) {
            if (!ParseIndex(argv[++i], encoding)) {
                std::fprintf(stderr, "kardump: the encoding must be 0-%d, not \"%s\"\n", ORVLang::kCount - 1, argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--chords-from-notes") == 0) {
            chordsFromNotes = true;
        } else if (argv[i][0] == '-' || path) {
            PrintUsage(stderr);
            return 2;
        } else {
            path = argv[i];
        }
    }
    if (!path) {
        PrintUsage(stderr);
        return 2;
    }

    if (!InitSongStore()) {
        std::fprintf(stderr, "kardump: the song store could not be set up\n");
        return 1;
    }
    if (chordsFromNotes) {
        // Detected chords replace the file's own.
        gAutoDetectChords = 1;
        gAutoDetectPreferEmbeddedChords = 0;
    }
    bool loaded = PLoadMIDI(nullptr, path, true, false);
    if (!loaded) {
        std::fprintf(stderr, "kardump: %s was not loaded\n", path);
        ShutdownSongStore();
        return 1;
    }
    CKaraokeModel model;
    ApplyLyricsSettings(model);

    ORVConvertToUTF8 converter(kConvertedTextBytes);
    converter.Open(encoding);
    std::printf("source %d (%s)\n", model.source, SourceName(model.source));
    std::printf("lines %zu\n", model.lines.size());
    for (const CKaraokeLine& line : model.lines) {
        std::printf("%d %d %s\n", line.tick, line.info, converter.Convert(line.text));
    }
    std::printf("chords %zu\n", model.chords.size());
    for (const auto& chord : model.chords) {
        std::printf("%d %s\n", chord->tick, ChordDisplayText(*chord, 0).c_str());
    }
    ShutdownSongStore();
    return 0;
}
