// Every text the code looks up in the localisation table, and every help
// page it opens, is among the program's resources: the keys are found in the
// code itself, so the screens that come later are covered as they add theirs.
//
// How a key is found: a string literal inside the parentheses of a call whose
// name holds "Localized" (fnd::Localized, LocalizedRows, fnd::LocalizedKey for
// a key written in one place and looked up in another). A help page: a
// literal inside the parentheses of a WebViewController's construction or of
// a help row of the option screens (HelpRow).

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "widgets/HelpPageText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The source with its comments blanked out, literals kept.
std::string WithoutComments(const std::string& s)
{
    std::string out = s;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"' || s[i] == '\'') {
            const char quote = s[i];
            for (++i; i < s.size() && s[i] != quote; ++i)
                if (s[i] == '\\') ++i;
        } else if (s.compare(i, 2, "//") == 0) {
            for (; i < s.size() && s[i] != '\n'; ++i) out[i] = ' ';
        } else if (s.compare(i, 2, "/*") == 0) {
            const size_t end = s.find("*/", i + 2);
            const size_t stop = end == std::string::npos ? s.size() : end + 2;
            for (; i < stop; ++i)
                if (out[i] != '\n') out[i] = ' ';
            --i;
        }
    }
    return out;
}

// The literals between the parenthesis at `open` and its partner, decoded;
// literals written next to each other are one.
std::vector<std::string> LiteralsInCall(const std::string& s, size_t open)
{
    std::vector<std::string> found;
    int depth = 0;
    bool joinNext = false;
    for (size_t i = open; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) break;
        if (c == '\'') {
            i += s[i + 1] == '\\' ? 3 : 2;
            continue;
        }
        if (c != '"') {
            if (!std::isspace(static_cast<unsigned char>(c))) joinNext = false;
            continue;
        }
        std::string text;
        for (++i; i < s.size() && s[i] != '"'; ++i) {
            if (s[i] != '\\') {
                text += s[i];
                continue;
            }
            const char e = s[++i];
            text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
        }
        if (joinNext) found.back() += text;
        else found.push_back(text);
        joinNext = true;
    }
    return found;
}

struct CodeUse {
    std::string file;
    std::string text;
};

// Every literal handed to a call whose name matches `callee`.
std::vector<CodeUse> FindInCode(const std::regex& callee)
{
    std::vector<CodeUse> uses;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ORV_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string code = WithoutComments(Read(entry.path()));
        for (std::sregex_iterator m(code.begin(), code.end(), callee), end; m != end; ++m) {
            const size_t open = static_cast<size_t>(m->position() + m->length() - 1);
            for (auto& text : LiteralsInCall(code, open))
                uses.push_back({fs::relative(entry.path(), ORV_SOURCE_DIR).string(), std::move(text)});
        }
    }
    return uses;
}

fnd::Value::Dictionary Table()
{
    const auto path = fnd::Bundle::main().pathForResource("Localizable", "plist");
    if (!path) return {};
    auto value = fnd::ReadPropertyListFile(*path);
    return value && value->asDictionary() ? *value->asDictionary() : fnd::Value::Dictionary{};
}

// The printf-style directives of a text, in order.
std::vector<std::string> Directives(const std::string& text)
{
    static const std::regex directive("%(%|@|[-+ 0#]*[0-9]*(\\.[0-9]+)?(l|ll|h|z)?[diouxXfeEgGcs])");
    std::vector<std::string> out;
    for (std::sregex_iterator m(text.begin(), text.end(), directive), end; m != end; ++m) out.push_back(m->str());
    return out;
}

TEST(ResourcesTest, EveryLocalisedKeyOfTheCodeHasItsText)
{
    const auto table = Table();
    ASSERT_FALSE(table.empty()) << "resources/Localizable.plist is missing or damaged";
    const auto uses = FindInCode(std::regex("\\b[A-Za-z_]*Localized[A-Za-z_]*\\s*\\("));
    ASSERT_GT(uses.size(), 50u) << "the search finds the keys";
    std::set<std::string> missing;
    for (const CodeUse& use : uses) {
        auto it = table.find(use.text);
        if (it == table.end()) {
            missing.insert(use.file + ": \"" + use.text + "\"");
            continue;
        }
        const std::string* text = it->second.asString();
        ASSERT_NE(text, nullptr) << use.text;
        EXPECT_FALSE(text->empty()) << use.text;
        EXPECT_EQ(Directives(*text), Directives(use.text)) << "the text keeps the key's placeholders: " << use.text;
    }
    for (const auto& m : missing) ADD_FAILURE() << "no text for " << m;
}

TEST(ResourcesTest, ExplanationKeysReadAsSentences)
{
    // Lower-case keys with underscores stand for longer texts the table alone holds.
    static const std::regex explanationKey("[a-z0-9]+(_[a-z0-9]+)+");
    for (const auto& [key, value] : Table()) {
        if (!std::regex_match(key, explanationKey)) continue;
        const std::string* text = value.asString();
        ASSERT_NE(text, nullptr) << key;
        EXPECT_NE(*text, key);
        EXPECT_EQ(text->find('_'), std::string::npos) << key << ": " << *text;
        EXPECT_TRUE(text->back() == '.' || text->back() == '!') << key << ": " << *text;
    }
}

TEST(ResourcesTest, NoTextNamesAnotherPlatformsPartsOrDevices)
{
    // The program runs on the Linux desktop: its MIDI ports are the ALSA
    // sequencer's, and the screen layouts are a phone's or a tablet's size.
    static const std::regex otherPlatform("\\b(Core ?MIDI|iOS|iPhone|iPad|iPod|iTunes|App Store)\\b");
    for (const auto& [key, value] : Table())
        if (const std::string* text = value.asString())
            EXPECT_FALSE(std::regex_search(*text, otherPlatform)) << key << ": " << *text;
    for (const auto& entry : fs::directory_iterator(fs::path(ORV_SOURCE_DIR) / "resources")) {
        if (entry.path().extension() != ".htm") continue;
        for (const auto& block : ParseHelpPage(Read(entry.path())))
            EXPECT_FALSE(std::regex_search(block.text, otherPlatform)) << entry.path().filename() << ": " << block.text;
    }
}

TEST(ResourcesTest, EveryHelpPageTheCodeOpensExistsAndItsLinksLeadSomewhere)
{
    const auto opened = FindInCode(std::regex("\\b(WebViewController\\s*>?|HelpRow)\\s*\\("));
    std::set<std::string> pages;
    for (const CodeUse& use : opened) {
        EXPECT_TRUE(fnd::Bundle::main().pathForResource(use.text, "htm")) << use.file << " opens \"" << use.text << "\"";
        pages.insert(use.text);
    }
    EXPECT_TRUE(pages.count("ORV_iOS_Help"));
    // Every page of the resources reads as a page, and its links to other pages lead to one.
    for (const auto& entry : fs::directory_iterator(fs::path(ORV_SOURCE_DIR) / "resources")) {
        if (entry.path().extension() != ".htm") continue;
        SCOPED_TRACE(entry.path().filename().string());
        const auto blocks = ParseHelpPage(Read(entry.path()));
        ASSERT_FALSE(blocks.empty());
        EXPECT_EQ(blocks.front().headingLevel, 1);
        for (const auto& block : blocks)
            for (const auto& link : block.links) {
                if (link.href.find(':') != std::string::npos) continue;
                EXPECT_TRUE(fs::exists(entry.path().parent_path() / link.href.substr(0, link.href.find('#')))) << link.href;
            }
    }
}

// The help on ending the program names the ways that ask about unsaved
// edits (closing the window, Ctrl+Q) in the words the program asks in; the
// terminal's Ctrl+C ends it without asking, so it is not offered.
TEST(ResourcesTest, TheHelpOnEndingNamesTheWaysThatAskAboutUnsavedEdits)
{
    const auto blocks = ParseHelpPage(Read(fs::path(ORV_SOURCE_DIR) / "resources/ORV_iOS_Help.htm"));
    const auto heading = std::find_if(blocks.begin(), blocks.end(), [](const HelpBlock& b) { return b.text == "Ending Orvanta"; });
    ASSERT_NE(heading, blocks.end());
    ASSERT_NE(heading + 1, blocks.end());
    const std::string& text = (heading + 1)->text;
    for (const char* named : {"Close the window", "Ctrl+Q", "\"Save edits?\"", "\"Save Edited File\"", "\"Ask First\"", "\"Always\"",
                              "\"Never\""})
        EXPECT_NE(text.find(named), std::string::npos) << named << " in: " << text;
    EXPECT_EQ(text.find("Ctrl+C"), std::string::npos) << text;
}

} // namespace
