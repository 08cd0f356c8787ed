// smfdump FILE...: loads each file with the song model's reader (quiet, its
// messages printed) and prints what was stored. Exit 0 when every file loaded,
// 1 when some were refused, 2 on a usage error.

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SongDump.h"
#include "SongTexts.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"

namespace {

// Filled by the option table's apply functions, except for the files. An empty resave or an unset
// characterSet means that step is skipped.
struct Options {
    bool scan = false;
    bool events = false;
    std::string resave;
    std::optional<int> characterSet;
    bool badCharacterSet = false;
    std::vector<std::string> files;
};

// One row per option; an option that takes a value gets the next argument.
struct OptionInfo {
    const char* name;
    bool takesValue;
    std::function<void(Options&, const std::string&)> apply;
    const char* help;
};

const std::vector<OptionInfo>& OptionTable()
{
    // Built once on first use and kept for the whole run, so the row pointer held by
    // ParseArguments stays valid.
    static const std::vector<OptionInfo> table = {
        {"--scan", false, [](Options& o, const std::string&) { o.scan = true; },
         "print the quick scan (name, tempo, key) instead of loading"},
        {"--events", false, [](Options& o, const std::string&) { o.events = true; }, "list every stored cell"},
        {"--resave", true, [](Options& o, const std::string& v) { o.resave = v; },
         "save the loaded song to VALUE with the writer and report"},
        {"--text", true,
         [](Options& o, const std::string& v) {
             o.characterSet = ParseCharacterSet(v);
             // apply returns nothing, so failure is kept in this flag and checked after parsing.
             // The last --text wins: a valid one clears the flag set by an earlier bad one.
             o.badCharacterSet = !o.characterSet;
         },
         "show the names and texts converted from character set VALUE (0-15 or its name)"},
    };
    return table;
}

void PrintUsage(FILE* out)
{
    std::fprintf(out, "usage: smfdump [options] FILE...\n");
    for (const OptionInfo& option : OptionTable())
        std::fprintf(out, "  %s%s  %s\n", option.name, option.takesValue ? " VALUE" : "", option.help);
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        // The empty test comes before the first character is read. A lone - counts as an option
        // and is rejected as unknown, while after -- even names with a leading dash are files.
        if (optionsEnded || argument.empty() || argument[0] != '-') {
            options.files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        const OptionInfo* found = nullptr;
        for (const OptionInfo& option : OptionTable())
            if (argument == option.name) found = &option;
        if (!found) {
            std::fprintf(stderr, "smfdump: unknown option %s\n", argument.c_str());
            return false;
        }
        std::string value;
        if (found->takesValue) {
            // The next argument is taken whatever it looks like, so --resave --events saves to a
            // file called --events and does not turn on the listing.
            if (++i >= argc) {
                std::fprintf(stderr, "smfdump: %s needs a value\n", found->name);
                return false;
            }
            value = argv[i];
        }
        found->apply(options, value);
    }
    if (options.badCharacterSet) std::fprintf(stderr, "smfdump: unknown character set\n");
    // With no files this returns false without a message of its own; the usage text printed by
    // main is the only answer.
    return !options.files.empty() && !options.badCharacterSet;
}

// Keeps the load's messages for the result line.
class MessageCollector : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string& text) override
    {
        // Two alerts A and B are joined as A | B, which keeps them within the single result line.
        if (!messages.empty()) messages += " | ";
        messages += text;
    }
    std::string messages;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        PrintUsage(stderr);
        return 2;
    }
    if (options.scan) {
        bool all = true;
        // PrintScan stands to the left of && so that the remaining files are still scanned after
        // one fails.
        for (const std::string& path : options.files) all = PrintScan(stdout, path) && all;
        return all ? 0 : 1;
    }
    // Reached only without --scan, which returns above and so leaves the other options without
    // effect.
    if (!InitSongStore()) {
        std::fprintf(stderr, "smfdump: the song store could not be set up\n");
        return 2;
    }
    // The division the file was written in is kept where a save would use it.
    gSaveFileInOriginalTimeBase = true;
    MessageCollector collector;
    SetSongAlertSink(&collector);
    bool all = true;
    for (const std::string& path : options.files) {
        collector.messages.clear();
        // Both globals are reset before each load so that values from the previous file cannot
        // appear in this one's summary.
        gLoadedFileFormat = -1;
        gSaveDivision = 0;
        bool loaded = PLoadMIDI(nullptr, path.c_str(), true, false);
        all = all && loaded;
        PrintSongSummary(stdout, path, loaded, collector.messages);
        if (options.events) PrintSongEvents(stdout);
        if (loaded && options.characterSet) PrintSongTexts(stdout, *options.characterSet);
        // Needs a successful load, and runs even when an earlier file failed because the call
        // comes before && all.
        if (loaded && !options.resave.empty()) all = ResaveSong(stdout, options.resave) && all;
        std::fflush(stdout);
    }
    // The sink is a local object of main, so it is unregistered before it goes out of scope. The
    // song is reset while the store still exists.
    SetSongAlertSink(nullptr);
    ResetSong();
    ShutdownSongStore();
    return all ? 0 : 1;
}
