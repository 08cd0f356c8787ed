// The program's command line: the home, the device, the files (made
// absolute, since they may be handed to another program), and clear errors.

#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Words = std::vector<std::string>;

// Runs the parser as if started in `/work`, the folder that relative paths in the expected results
// are joined to. The words are taken by value, so the program's name can be put in front without
// changing the caller's case.
std::optional<OrvantaCommandLine> Parse(Words words, std::string& error)
{
    words.insert(words.begin(), "orvanta");
    std::vector<const char*> argv;
    // The pointers lead into the strings of `words`, so they are collected after the insert, which
    // may move those strings, and hold only while `words` lives.
    for (auto& w : words) argv.push_back(w.c_str());
    return ParseOrvantaCommandLine(static_cast<int>(argv.size()), argv.data(), "/work", error);
}

TEST(CommandLineTest, FilesAndOptionsAreSortedOut)
{
    // `toolkit` lists what is passed on: `--home` is dropped, `--device=iphone6` becomes two
    // words, and the `--png` path is made absolute like the files. After `--`, even `--odd.mid`
    // and `-` are files.
    struct Case {
        Words words;
        std::optional<std::string> home;
        Words files;
        Words toolkit;  // after the program's name
    } cases[] = {
        {{}, std::nullopt, {}, {}},
        {{"--home", "h", "a.mid", "/songs/b.kar"}, "/work/h", {"/work/a.mid", "/songs/b.kar"}, {"/work/a.mid", "/songs/b.kar"}},
        {{"--home=/data/o", "x.mid"}, "/data/o", {"/work/x.mid"}, {"/work/x.mid"}},
        {{"--device", "iphone5", "s.mid"}, std::nullopt, {"/work/s.mid"}, {"--device", "iphone5", "/work/s.mid"}},
        {{"--device=iphone6"}, std::nullopt, {}, {"--device", "iphone6"}},
        {{"--png", "shots"}, std::nullopt, {}, {"--png", "/work/shots"}},
        {{"--", "--odd.mid", "-"}, std::nullopt, {"/work/--odd.mid", "/work/-"}, {"/work/--odd.mid", "/work/-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        std::string error;
        auto line = Parse(c.words, error);
        // An assertion, since the checks below dereference the result; a failure here ends the
        // whole test, not just this case.
        ASSERT_TRUE(line) << error;
        EXPECT_EQ(line->home, c.home);
        EXPECT_EQ(line->files, c.files);
        // Skips the first argument, the program's name, which the table leaves out.
        Words toolkit(line->toolkitArguments.begin() + 1, line->toolkitArguments.end());
        EXPECT_EQ(toolkit, c.toolkit);
        EXPECT_FALSE(line->showHelp);
        EXPECT_FALSE(line->externalDisplay);
    }
    std::string error;
    // Covers both spellings, a separate word and `=`, with display 0 as a valid choice of its own.
    EXPECT_EQ(Parse({"--external-display", "1", "a.mid"}, error)->externalDisplay, 1);
    EXPECT_EQ(Parse({"--external-display=0"}, error)->externalDisplay, 0) << "the desk's own display, when asked for";
}

// Compares whole messages, so a change of wording in the parser has to be made here too. An empty
// `--home=` is refused like a missing value, and `2x` must fail although it starts with a digit.
TEST(CommandLineTest, MistakesAreNamed)
{
    struct Case {
        Words words;
        const char* error;
    } cases[] = {
        {{"--home"}, "--home needs a folder"},
        {{"--home="}, "--home needs a folder"},
        {{"--device", "tablet"}, "unknown device \"tablet\" (ipad, iphone, iphone5 or iphone6)"},
        {{"--device"}, "unknown device \"\" (ipad, iphone, iphone5 or iphone6)"},
        {{"--volume", "3"}, "unknown option \"--volume\"; to open a file of that name, write \"-- --volume\" or \"./--volume\""},
        // A file whose name starts with "-" is taken for an option: the error says how to pass it.
        {{"-rf.mid"}, "unknown option \"-rf.mid\"; to open a file of that name, write \"-- -rf.mid\" or \"./-rf.mid\""},
        {{"--png"}, "--png needs a value"},
        {{"--external-display"}, "--external-display needs a display number (0, 1, ...)"},
        {{"--external-display", "second"}, "--external-display needs a display number (0, 1, ...)"},
        {{"--external-display=-1"}, "--external-display needs a display number (0, 1, ...)"},
        {{"--external-display", "2x"}, "--external-display needs a display number (0, 1, ...)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        // Fresh for each case, so a message left by an earlier one can't satisfy the comparison.
        std::string error;
        EXPECT_FALSE(Parse(c.words, error));
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    // Asking for help or the version is a successful parse with a flag set, not an error.
    EXPECT_TRUE(Parse({"-h"}, error)->showHelp);
    EXPECT_TRUE(Parse({"--version"}, error)->showVersion);
    EXPECT_NE(OrvantaUsage().find("usage: orvanta [--home DIR]"), std::string::npos);
}

} // namespace
