#pragma once
// The program's command line:
//   orvanta [--home DIR] [--device ipad|iphone|iphone5|iphone6] [--external-display N] [FILE...]
// Files become absolute paths (they may be handed to a program already
// running elsewhere); `--` ends the options. The toolkit's own options
// (--device, --system-version, --png DIR for a headless picture, --scale S
// for the picture's pixels per point) are passed on to it with the files.

#include <optional>
#include <string>
#include <vector>

struct OrvantaCommandLine {
    std::optional<std::string> home;          // absolute
    std::vector<std::string> files;           // absolute
    std::vector<std::string> toolkitArguments; // the program's name first, then options and files
    // The machine's display (numbered from 0 as SDL numbers them) that shows the lyrics.
    std::optional<int> externalDisplay;
    bool showHelp = false;
    bool showVersion = false;
};

// nullopt with `error` set for an unknown option or a missing value.
std::optional<OrvantaCommandLine> ParseOrvantaCommandLine(int argc, const char* const* argv, const std::string& workingFolder,
                                                         std::string& error);
std::string OrvantaUsage();
