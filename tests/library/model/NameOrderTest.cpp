// The order of names in the file and playlist lists: case folded for every
// letter, base letters before accents, the same whatever the locale.

#include "library/LibraryPaths.h"
#include "library/ORVFilesDataModel.h"

#include "platform/foundation/FileManager.h"
#include "support/foundation/TemporarySandbox.h"
#include "ListSettingsScope.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

TEST(NameOrder, LettersFoldTheirCaseAndAccentsOnlyBreakTies)
{
    struct Case {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"apple", "Banana", -1},
        {"\xC3\x89lan", "\xC3\xA9lan", -1},                  // Élan, élan: equal but for case, bytes decide
        {"\xC3\xA9lan", "Ezra", -1},                        // élan before Ezra: e-l before e-z
        {"\xC3\x89lan", "eagle", 1},
        {"Cafe", "Caf\xC3\xA9", -1},                        // Café after Cafe: the accent breaks the tie
        {"Caf\xC3\xA9", "Cafz", -1},                        // and before Cafz: its base letter is e
        {"Cafe\xCC\x81", "Caf\xC3\xA9", -1},                // é decomposed or not: the same letters, bytes decide
        {"STRASSE", "Stra\xC3\x9F" "e", -1},                // ß folds to ss
        {"\xC3\x85ngstr\xC3\xB6m", "angstrom", 1},          // Ångström after angstrom, before angstroms
        {"\xC3\x85ngstr\xC3\xB6m", "angstroms", -1},
        {"Caf\xE9", "Cafz", 1},                             // no UTF-8: its bytes, ASCII folded
        {"same", "same", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareNamesCaseInsensitive(c.a, c.b), c.order) << c.a << " / " << c.b;
        EXPECT_EQ(CompareNamesCaseInsensitive(c.b, c.a), -c.order) << c.b << " / " << c.a;
    }
}

TEST(NameOrder, TheLocaleDoesNotChangeIt)
{
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* locales[] = {"C", "C.UTF-8", "POSIX"};
    for (const char* locale : locales) {
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        EXPECT_EQ(CompareNamesCaseInsensitive("\xC3\xA9lan", "Ezra"), -1);
        EXPECT_EQ(CompareNamesCaseInsensitive("Caf\xC3\xA9", "Cafz"), -1);
    }
    std::setlocale(LC_ALL, before.c_str());
}

// Accented initials stay under "#", sorted with their plain letters.
TEST(NameOrder, AccentedNamesSortBesideTheirPlainSpellingsUnderHash)
{
    fndtest::TemporarySandbox sandbox;
    ListSettingsScope settings;
    for (const char* name : {"\xC3\x89zra.mid", "\xC3\xA9lan.mid", "\xC3\x89lan.mid", "_x.mid"}) {
        ASSERT_FALSE(sandbox.writeFile(std::string("Documents/") + name, "MThd").empty());
    }
    ListSettingsScope::set("ShowAllFiles", 1);
    auto model = ORVFilesDataModel::initWithPath(sandbox.documents());
    std::vector<std::string> names;
    for (const auto& entry : *model->objectForKey("#")) names.push_back(entry->fileName());
    EXPECT_EQ(names, (std::vector<std::string>{"_x.mid", "\xC3\x89lan.mid", "\xC3\xA9lan.mid", "\xC3\x89zra.mid"}));
}

}  // namespace
