/*
 * Sorts the words of argv, in one pass from left to right, into files, the program's own settings
 * and arguments for the toolkit, and stops at the first error. TakeValue moves the loop's index
 * past a value that stands in a word of its own, so the loop never sees that value as a file.
 * Relative paths are joined to the working folder the caller gives.
 */
#include "app/CommandLine.h"

#include "platform/foundation/FileManager.h"
#include "platform/ui/Device.h"

#include <charconv>
#include <string_view>

namespace {

std::string Absolute(const std::string& path, const std::string& workingFolder)
{
    if (!path.empty() && path.front() == '/') return path;
    return fnd::AppendingPathComponent(workingFolder, path);
}

// "--name value" or "--name=value"; false when `word` is not the option.
bool TakeValue(std::string_view name, int argc, const char* const* argv, int& i, std::optional<std::string>& value)
{
    const std::string_view word = argv[i];
    if (word == name) {
        // A missing value still counts as a match, with an empty string, so that the caller can
        // tell it from another option. The next word is taken whatever it begins with.
        value = i + 1 < argc ? std::string(argv[++i]) : std::string();
        return true;
    }
    // The "=" must follow the name directly: "--homes=x" is not "--home". The size test comes
    // first, as it keeps the index inside the word.
    if (word.size() > name.size() && word.substr(0, name.size()) == name && word[name.size()] == '=') {
        value = std::string(word.substr(name.size() + 1));
        return true;
    }
    return false;
}

} // namespace

std::string OrvantaUsage()
{
    return "usage: orvanta [--home DIR] [--device ipad|iphone|iphone5|iphone6] [--external-display N] [FILE...]\n"
           "  Plays MIDI and karaoke files. Each FILE is copied into the Documents\n"
           "  folder of the home (default $ORVANTA_HOME, else $XDG_DATA_HOME/orvanta,\n"
           "  else ~/.local/share/orvanta); the file itself is left as it is. When\n"
           "  Orvanta already runs on that home, the files are handed to it.\n"
           "  --external-display N shows the lyrics full screen on display N (the\n"
           "  machine's displays counted from 0), whenever it is connected.\n";
}

std::optional<OrvantaCommandLine> ParseOrvantaCommandLine(int argc, const char* const* argv, const std::string& workingFolder,
                                                         std::string& error)
{
    OrvantaCommandLine line;
    line.toolkitArguments.push_back(argc > 0 ? argv[0] : "orvanta");
    bool optionsEnded = false;
    auto fail = [&error](std::string why) {
        error = std::move(why);
        return std::nullopt;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // The test for an empty word has to come before front(), which needs a character. A lone
        // "-" counts as a file.
        if (optionsEnded || word.empty() || word.front() != '-' || word == "-") {
            line.files.push_back(Absolute(word, workingFolder));
            continue;
        }
        std::optional<std::string> value;
        if (word == "--") {
            optionsEnded = true;
        } else if (word == "--help" || word == "-h") {
            line.showHelp = true;
        } else if (word == "--version") {
            line.showVersion = true;
        } else if (TakeValue("--home", argc, argv, i, value)) {
            // Refused before Absolute would join the empty text to the working folder and hide the
            // mistake.
            if (value->empty()) return fail("--home needs a folder");
            line.home = Absolute(*value, workingFolder);
        } else if (TakeValue("--device", argc, argv, i, value)) {
            if (!ui::Device::profileNamed(*value))
                return fail("unknown device \"" + *value + "\" (ipad, iphone, iphone5 or iphone6)");
            line.toolkitArguments.insert(line.toolkitArguments.end(), {"--device", *value});
        } else if (TakeValue("--external-display", argc, argv, i, value)) {
            int display = -1;
            const char* end = value->data() + value->size();
            const auto [last, failed] = std::from_chars(value->data(), end, display);
            // The number must fill the whole value: "1x" stops short of the end, "-1" parses but
            // is below 0, and one too large for an int sets the error code.
            if (value->empty() || failed != std::errc() || last != end || display < 0)
                return fail("--external-display needs a display number (0, 1, ...)");
            line.externalDisplay = display;
        } else if (TakeValue("--system-version", argc, argv, i, value) || TakeValue("--png", argc, argv, i, value) ||
                   TakeValue("--scale", argc, argv, i, value)) {
            if (value->empty()) return fail(word + " needs a value");
            // `word` is a copy of the option as typed, even after the index has moved on.
            // "--scale=2" is passed on as "--scale" and "2"; without "=" the whole word is the
            // name.
            const std::string name = word.substr(0, word.find('='));
            line.toolkitArguments.insert(line.toolkitArguments.end(),
                                         {name, name == "--png" ? Absolute(*value, workingFolder) : *value});
        } else {
            // Most often a file whose name starts with "-": say how to pass one.
            return fail("unknown option \"" + word + "\"; to open a file of that name, write \"-- " + word + "\" or \"./" +
                        word + "\"");
        }
    }
    // Added after the loop so that files follow every option: in /m, "a.mid --device ipad" becomes
    // "--device ipad /m/a.mid".
    line.toolkitArguments.insert(line.toolkitArguments.end(), line.files.begin(), line.files.end());
    return line;
}
