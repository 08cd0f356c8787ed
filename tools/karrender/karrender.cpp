// karrender FILE --type N --tick T [--lines L] [--size WxH] [--chords] [--encoding N] OUT.png
// Loads FILE with the song model's reader, lays its lyrics out for a view of
// the display type (0-5), L lines (default 18) and WxH points (default
// 768x1024), and draws it at song tick T into OUT.png; --chords shows the
// chord rows with four chords a row. Headless. Exit 0 when the picture was
// written, 1 when the file was not loaded or the picture not written, 2 on
// a usage error.

#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Turns one song file into one picture. Parse checks the whole command line into Options before
// anything is loaded. After that the order matters: the song store is set up, the file is read
// into it, the karaoke model is filled from the loaded song, and the view built on that model is
// laid out and drawn into an image. Once the store is up, every way out of main passes through
// ShutdownSongStore.
constexpr int kChordsPerRow = 4;
// Largest width or height accepted. It also keeps both within int16_t, to which main narrows them
// for the view's Rect.
constexpr int kMaxSide = 8192;

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "usage: karrender FILE --type N --tick T [--lines L] [--size WxH] [--chords] [--encoding N] OUT.png\n"
                 "  --type N      display type 0-5 (one line, two lines, two lines swapped, four lines\n"
                 "                swapped, full page, full page centred)\n"
                 "  --tick T      song position in ticks (the song starts at 3072)\n"
                 "  --lines L     lines of the view, 1-30 (default 18)\n"
                 "  --size WxH    view size in points (default 768x1024)\n"
                 "  --chords      show chord rows, four chords a row\n"
                 "  --encoding N  character set of the lyrics, 0-15 (default 0)\n");
}

// The whole text must be a decimal number: "12x" fails because strtol stops at the x, and ""
// because nothing was read. The out value is written only on success, so a refused argument leaves
// the default alone.
bool ParseInt(const char* text, long low, long high, int& out)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || value < low || value > high) return false;
    out = int(value);
    return true;
}

// Splits at the first x: "768x1024" gives "768" and "1024", while "768x1024x2" fails on "1024x2".
// The width may already be stored when the height is refused, which does not matter as Parse then
// gives up.
bool ParseSize(const char* text, int& width, int& height)
{
    const char* x = std::strchr(text, 'x');
    if (!x) return false;
    // ParseInt insists on the end of the string after the number, so the width needs a copy
    // without the x.
    std::string w(text, x);
    return ParseInt(w.c_str(), 1, kMaxSide, width) && ParseInt(x + 1, 1, kMaxSide, height);
}

struct Options {
    const char* file = nullptr;
    const char* out = nullptr;
    // For type and tick, -1 means not given. Valid values start at 0, so Parse can tell a missing
    // option from a given one.
    int type = -1;
    int tick = -1;
    int lines = 18;
    int width = 768, height = 1024;
    int encoding = 0;
    bool chords = false;
};

// Empty when the arguments are fine, else what is wrong with them.
std::string Parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option that needs a value but comes last matches none of the value branches and ends
        // up reported as an unknown option.
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--type") == 0 && hasValue) {
            // Stepping i takes the value along, so it is not looked at again as an option or a
            // file name. "--type -1" thus gets the range message.
            if (!ParseInt(argv[++i], 0, 5, o.type)) return "the type must be 0-5";
        } else if (std::strcmp(a, "--tick") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 0, std::numeric_limits<int32_t>::max(), o.tick)) return "the tick must be 0 or more";
        } else if (std::strcmp(a, "--lines") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 1, 30, o.lines)) return "the line count must be 1-30";
        } else if (std::strcmp(a, "--size") == 0 && hasValue) {
            if (!ParseSize(argv[++i], o.width, o.height)) return "the size must read WxH, each 1-8192";
        } else if (std::strcmp(a, "--encoding") == 0 && hasValue) {
            if (!ParseInt(argv[++i], 0, 15, o.encoding)) return "the encoding must be 0-15";
        } else if (std::strcmp(a, "--chords") == 0) {
            o.chords = true;
        } else if (a[0] == '-') {
            return std::string("unknown option ") + a;
        } else if (!o.file) {
            o.file = a;
        } else if (!o.out) {
            o.out = a;
        } else {
            return "more than one file and one picture";
        }
    }
    // Checked after the loop because options and file names may come in any order.
    if (!o.file || !o.out) return "a file and a picture are needed";
    if (o.type < 0) return "--type is needed";
    if (o.tick < 0) return "--tick is needed";
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (std::string problem = Parse(argc, argv, o); !problem.empty()) {
        std::fprintf(stderr, "karrender: %s\n", problem.c_str());
        PrintUsage(stderr);
        return 2;
    }
    // A FONTCONFIG_FILE in the environment wins over the fonts of the source tree. The choice is
    // made before any text is measured or drawn, and before the store is set up, so this return
    // has nothing to shut down.
    if (!std::getenv("FONTCONFIG_FILE") && !gfx::UseFontConfiguration(ORV_SOURCE_DIR "/resources/fonts/fonts.conf"))
        return 1;
    if (!InitSongStore()) {
        std::fprintf(stderr, "karrender: the song store could not be set up\n");
        return 1;
    }
    if (!PLoadMIDI(nullptr, o.file, true, false)) {
        std::fprintf(stderr, "karrender: %s was not loaded\n", o.file);
        ShutdownSongStore();
        return 1;
    }
    CKaraokeModel model;
    ApplyLyricsSettings(model);
    // Installed before the view is created and set up, so that it is in place when the lines are
    // laid out.
    InstallKaraokeDrawerMeasurer();

    const CKaraokeColors colors = CKaraokeColors::Defaults();
    // This Rect takes the height before the width, the reverse of the image size below.
    const Rect rect{0, 0, int16_t(o.height), int16_t(o.width)};
    auto view = CreateKaraokeView({model, colors}, o.type, nullptr, rect);
    // Zero chords a row stands for no chord rows.
    view->Setup(o.encoding, rect, o.lines, o.chords ? kChordsPerRow : 0, true);

    gfx::ImageContext image({float(o.width), float(o.height)});
    view->Draw(image.context(), o.tick);
    // The outcome is kept and not returned at once, so that the store is shut down whether or not
    // the picture was written.
    bool written = image.writePNG(o.out);
    if (written) {
        // These are the counts after layout, so rows can differ from the number of lines asked
        // for. With chords off the chord row count is printed as 0 and marked.
        std::printf("type %d, %d lyric lines laid out, %d rows, %d chord rows%s\n", o.type, int(view->Lines().size()),
                    view->LineCount(), view->ChordsOn() ? view->ChordRowCount() : 0, view->ChordsOn() ? "" : " (off)");
    } else {
        std::fprintf(stderr, "karrender: %s could not be written\n", o.out);
    }
    ShutdownSongStore();
    return written ? 0 : 1;
}
