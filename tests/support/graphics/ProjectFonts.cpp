// Compiled into every test program that measures or draws text: makes the
// project's fontconfig file the configuration before fontconfig first starts,
// unless the environment already names one.

#include <cstdlib>

namespace {

const bool kProjectFontsInstalled = [] {
    setenv("FONTCONFIG_FILE", ORV_SOURCE_DIR "/resources/fonts/fonts.conf", 0);
    return true;
}();

} // namespace

// Fontconfig keeps the patterns of every font it matched until the process
// ends and pango never asks it to let go: not a leak of ours, and the only
// one the leak checker would see in a text test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// Fontconfig's start-up thread (pango's "FcInit") fills its cache through
// mmap, which the race detector cannot see as ordered before pango reads it:
// not a race of ours.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libfontconfig.so.1\n";
}
