/*
 * Checks a settings store that lays values set by the program over registered fallbacks and keeps
 * the set ones in a property list file. The constructor reads the file, the setters change memory,
 * and synchronize writes to disk. Several tests therefore open a second store on the same path to
 * see what was really saved. The rest deals with damaged, unreadable and unwritable files, where
 * the rule is that the user's old data survives. Faults are injected through process-wide read and
 * write functions, which are put back as soon as the faulty step is done.
 */
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

using fnd::UserDefaults;
using fnd::Value;

TEST(UserDefaults, RegisteredValuesShowThroughUntilAValueIsSetAndAgainWhenItIsRemoved)
{
    fndtest::TemporarySandbox sandbox;
    UserDefaults defaults(sandbox.preferences() + "/d.plist");
    defaults.registerDefaults({{"WhenSongEnds", 1}, {"SynthVolume", 0.7}, {"ShowAllFiles", false}});
    // A later registration adds keys and overrides only those it names.
    defaults.registerDefaults({{"TableViewFontSize", 20}, {"ShowAllFiles", true}});
    EXPECT_EQ(defaults.integerForKey("WhenSongEnds"), 1);
    EXPECT_FLOAT_EQ(defaults.floatForKey("SynthVolume"), 0.7f);
    EXPECT_TRUE(defaults.boolForKey("ShowAllFiles"));
    EXPECT_EQ(defaults.integerForKey("TableViewFontSize"), 20);

    // The set value hides the registered 1 without replacing it, so removing the key brings the 1
    // back.
    defaults.setInteger("WhenSongEnds", 4);
    EXPECT_EQ(defaults.integerForKey("WhenSongEnds"), 4);
    defaults.removeObjectForKey("WhenSongEnds");
    EXPECT_EQ(defaults.integerForKey("WhenSongEnds"), 1);

    // Keys in neither domain read as zero, NO and empty.
    EXPECT_EQ(defaults.integerForKey("Unknown"), 0);
    EXPECT_FALSE(defaults.boolForKey("Unknown"));
    EXPECT_EQ(defaults.stringForKey("Unknown"), "");
    EXPECT_TRUE(defaults.dataForKey("Unknown").empty());
    EXPECT_TRUE(defaults.objectForKey("Unknown").isNull());
}

TEST(UserDefaults, TypedGettersCoerceNumbersBooleansAndNumericText)
{
    // One stored value and what the four typed getters must make of it.
    struct Case {
        Value stored;
        int64_t integer;
        bool boolean;
        double real;
        const char* text;
    };
    // Integers are cut towards zero: 2.75 gives 2 and -0.5 gives 0, yet -0.5 is still true because
    // it is not zero. Text is read as far as it is a number, so "42abc" gives 42. "YES" and "true"
    // are true although their number is 0. Data and arrays read as zero, false and empty text.
    const Case cases[] = {
        {Value(7), 7, true, 7.0, "7"},
        {Value(0), 0, false, 0.0, "0"},
        {Value(-3), -3, true, -3.0, "-3"},
        {Value(2.75), 2, true, 2.75, "2.75"},
        {Value(-0.5), 0, true, -0.5, "-0.5"},
        {Value(true), 1, true, 1.0, "1"},
        {Value(false), 0, false, 0.0, "0"},
        {Value("42abc"), 42, true, 42.0, "42abc"},
        {Value("  -12"), -12, true, -12.0, "  -12"},
        {Value("3.9"), 3, true, 3.9, "3.9"},
        {Value("YES"), 0, true, 0.0, "YES"},
        {Value("true"), 0, true, 0.0, "true"},
        {Value("no"), 0, false, 0.0, "no"},
        {Value("007"), 7, true, 7.0, "007"},
        {Value("0"), 0, false, 0.0, "0"},
        {Value(Value::Data{1, 2}), 0, false, 0.0, ""},
        {Value(Value::Array{1}), 0, false, 0.0, ""},
    };
    fndtest::TemporarySandbox sandbox;
    UserDefaults defaults(sandbox.preferences() + "/d.plist");
    for (const Case& c : cases) {
        defaults.setObject("k", c.stored);
        SCOPED_TRACE(::testing::PrintToString(c.stored));
        EXPECT_EQ(defaults.integerForKey("k"), c.integer);
        EXPECT_EQ(defaults.boolForKey("k"), c.boolean);
        EXPECT_DOUBLE_EQ(defaults.doubleForKey("k"), c.real);
        EXPECT_EQ(defaults.stringForKey("k"), c.text);
    }
    defaults.setObject("bytes", Value::Data{1, 2, 3});
    EXPECT_EQ(defaults.dataForKey("bytes"), (Value::Data{1, 2, 3}));
}

TEST(UserDefaults, SavedValuesSurviveARestartOfTheStore)
{
    fndtest::TemporarySandbox sandbox;
    // Mostly zero bytes, so a store that treated the data as text ending at the first zero would
    // lose the one at index 9.
    Value::Data drums(16, 0);
    drums[9] = 1;
    {
        UserDefaults& defaults = UserDefaults::standard();
        EXPECT_EQ(defaults.path(), sandbox.preferences() + "/org.orvanta.Orvanta.plist");
        defaults.setInteger("CharacterEncoding", 5);
        defaults.setFloat("CoreMIDINoteOnVelocityFactor", 0.7f);
        defaults.setBool("AutoDetectChords", true);
        defaults.setObject("DrumChannels", drums);
        ASSERT_TRUE(defaults.synchronize());
    }
    // Drops the shared store, so the next standard() has to read the file. The block above ends
    // first, which leaves no reference to the old store in scope.
    UserDefaults::resetStandard();
    UserDefaults& again = UserDefaults::standard();
    // The registered values differ from the saved ones, 0 against 5 and false against true, so a
    // fallback cannot pass for a value read from the file.
    again.registerDefaults({{"CharacterEncoding", 0}, {"AutoDetectChords", false}});
    EXPECT_EQ(again.integerForKey("CharacterEncoding"), 5);
    // Compared exactly: the float must come through the file without losing a bit.
    EXPECT_EQ(again.floatForKey("CoreMIDINoteOnVelocityFactor"), 0.7f);
    EXPECT_TRUE(again.boolForKey("AutoDetectChords"));
    EXPECT_EQ(again.dataForKey("DrumChannels"), drums);
}

TEST(UserDefaults, ACorruptFileIsKeptAsideAndTheRegisteredValuesStand)
{
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.preferences() + "/d.plist";
    // The first text breaks off in the middle; the second is complete but holds an array where a
    // dictionary is needed.
    const std::string damage[] = {"<plist><dict><key>WhenSongEnds</key><integer>3", "<plist><array/></plist>"};
    // The name for the second round carries a number because the first ".corrupt" file is still
    // there.
    std::string aside[] = {path + ".corrupt", path + ".corrupt-1"};
    for (int i = 0; i < 2; ++i) {
        sandbox.writeFile("Library/Preferences/d.plist", damage[i]);
        UserDefaults defaults(path);
        defaults.registerDefaults({{"WhenSongEnds", 1}});
        EXPECT_EQ(defaults.integerForKey("WhenSongEnds"), 1);
        std::string kept;
        ASSERT_TRUE(fnd::ReadWholeFile(aside[i], kept)) << aside[i];
        EXPECT_EQ(kept, damage[i]);
        // Saving afterwards writes a fresh file and leaves the damaged one alone.
        defaults.setInteger("WhenSongEnds", 2);
        ASSERT_TRUE(defaults.synchronize());
        // A new store reads the path again, so the 2 comes from the disk and not from the memory
        // of the first.
        EXPECT_EQ(UserDefaults(path).integerForKey("WhenSongEnds"), 2);
        fnd::FileManager::removeItem(path);
    }
    // The second damaged file did not replace the first one kept aside.
    std::string first;
    ASSERT_TRUE(fnd::ReadWholeFile(aside[0], first));
    EXPECT_EQ(first, damage[0]);
}

// A hand edit that leaves one value unreadable (an integer wider than 64
// bits, bad base64 deep in an array) costs that key, not the whole file.
TEST(UserDefaults, AValueThatCannotBeReadCostsOnlyItsOwnKey)
{
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.preferences() + "/d.plist";
    sandbox.writeFile("Library/Preferences/d.plist",
                      "<plist><dict>"
                      "<key>CharacterEncoding</key><integer>123456789012345678901234567890</integer>"
                      "<key>Lists</key><array><string>a</string><data>%%%</data></array>"
                      "<key>WhenSongEnds</key><integer>3</integer>"
                      "</dict></plist>");
    // The capture surrounds the constructor, since the file is read and its faults reported there.
    testing::internal::CaptureStderr();
    UserDefaults defaults(path);
    const std::string said = testing::internal::GetCapturedStderr();
    defaults.registerDefaults({{"CharacterEncoding", 7}, {"WhenSongEnds", 1}});
    EXPECT_EQ(defaults.integerForKey("WhenSongEnds"), 3);
    // The unreadable integer leaves the key unset, so the registered 7 shows through.
    EXPECT_EQ(defaults.integerForKey("CharacterEncoding"), 7);
    // One bad item drops the whole array rather than leaving a shortened list.
    EXPECT_TRUE(defaults.objectForKey("Lists").isNull());
    EXPECT_NE(said.find("\"CharacterEncoding\""), std::string::npos) << said;
    EXPECT_NE(said.find("123456789012345678901234567890"), std::string::npos) << "the value is told, not lost" << said;
    EXPECT_NE(said.find("\"Lists\""), std::string::npos) << said;
    EXPECT_FALSE(fnd::FileManager::fileExists(path + ".corrupt"));

    // Damage to the dictionary itself still sets the whole file aside.
    sandbox.writeFile("Library/Preferences/d.plist", "<plist><dict><key>A</key><key>B</key><integer>1</integer></dict></plist>");
    testing::internal::CaptureStderr();
    // Key A is followed by another key instead of a value, so the pairing of keys and values is
    // lost and not even B is kept.
    UserDefaults damaged(path);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(damaged.objectForKey("B").isNull());
    EXPECT_TRUE(fnd::FileManager::fileExists(path + ".corrupt"));
}

// What changes is announced, so that a store of the settings can save it;
// setting what a key holds already is no change.
TEST(UserDefaults, OnlyARealChangeIsAnnouncedAndDirtiesTheFile)
{
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.preferences() + "/d.plist";
    UserDefaults defaults(path);
    // Created before the first change, so that change is counted too.
    fndtest::NotificationRecorder changes(fnd::kUserDefaultsDidChangeNotification);
    defaults.setInteger("Volume", 1);
    defaults.setInteger("Volume", 1);
    defaults.removeObjectForKey("Absent");
    // Of the three calls only the first counts: the second sets the 1 already held, and the third
    // removes a key that is not there.
    ASSERT_EQ(changes.count(), 1u);
    // The notice carries the address of the store that changed, which lets a listener tell stores
    // apart.
    EXPECT_EQ(changes.received()[0].notification.object, &defaults);
    ASSERT_TRUE(defaults.synchronize());

    // With the file gone, a write would show by bringing it back. Setting the same 1 leaves the
    // store unchanged, so synchronize succeeds without writing.
    fnd::FileManager::removeItem(path);
    defaults.setInteger("Volume", 1);
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_FALSE(fnd::FileManager::fileExists(path)) << "nothing changed: nothing written";
    // Removing a key that holds a value is a change, the second one counted.
    defaults.removeObjectForKey("Volume");
    EXPECT_EQ(changes.count(), 2u);
}

TEST(UserDefaults, AFailedSynchronizeKeepsTheOldFileAndTriesAgainNextTime)
{
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.preferences() + "/d.plist";
    UserDefaults defaults(path);
    defaults.setInteger("Volume", 1);
    ASSERT_TRUE(defaults.synchronize());
    defaults.setInteger("Volume", 2);
    // The replacement serves the whole process, so it is taken out again before the checks that
    // follow.
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    EXPECT_FALSE(defaults.synchronize());
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_NE(defaults.lastError().find("No space left"), std::string::npos) << defaults.lastError();
    // The failed save left the earlier file whole: it still says 1, while the store in memory
    // holds 2.
    EXPECT_EQ(UserDefaults(path).integerForKey("Volume"), 1);
    // No setter is called in between, so this writes only because the failed save left the change
    // marked as unsaved.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(UserDefaults(path).integerForKey("Volume"), 2);
}

// A preferences file that is there but cannot be read may hold every setting
// the user made: it stays as it is, the values of the run live in memory,
// and saving refuses, said once when the file is opened.
TEST(UserDefaults, AFileThatCannotBeReadIsNeverWrittenOver)
{
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.preferences() + "/d.plist";
    {
        // Puts a good file with the value 4 in place, so there is something to lose.
        UserDefaults stored(path);
        stored.setInteger("WhenSongEnds", 4);
        ASSERT_TRUE(stored.synchronize());
    }
    std::string before;
    ASSERT_TRUE(fnd::ReadWholeFile(path, before));

    testing::internal::CaptureStderr();
    // Reading fails only while the store is opened. The two refusals below come after reading
    // works again, so they rest on what the store remembers from its opening.
    fnd::SetReadFunctionForTesting(&fndtest::FailingRead);
    UserDefaults defaults(path);
    fnd::SetReadFunctionForTesting(nullptr);
    defaults.registerDefaults({{"WhenSongEnds", 1}});
    // The registered 1 and not the 4 on disk, since nothing could be loaded.
    EXPECT_EQ(defaults.integerForKey("WhenSongEnds"), 1);
    defaults.setInteger("SynthVolume", 5);
    EXPECT_EQ(defaults.integerForKey("SynthVolume"), 5) << "the run goes on with its values in memory";
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_FALSE(defaults.synchronize());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(defaults.lastError().find("Input/output error"), std::string::npos) << defaults.lastError();
    // One line break in the captured text means one message, though opening failed and two saves
    // were refused.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;

    std::string after;
    ASSERT_TRUE(fnd::ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
    // Being unreadable is not the same as being damaged, so the file is not moved aside either.
    EXPECT_FALSE(fnd::FileManager::fileExists(path + ".corrupt"));
}
