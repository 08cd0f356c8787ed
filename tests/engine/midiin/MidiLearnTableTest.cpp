/*
 * Checks the table that turns a learned MIDI message into an action number: assigning, looking up,
 * clearing, and the trip through user defaults. A lookup gives the entry's number, or -1 when
 * nothing matches, and one message belongs to at most one entry. The flag for the second data byte
 * decides what counts as the same message, both in lookups and when an assignment takes a message
 * from another entry. The table is global, so the fixture resets it around each test.
 */
#include "engine/MidiLearnTable.h"

#include "platform/foundation/UserDefaults.h"
#include "support/foundation/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Message = std::array<uint8_t, 3>;

// The result of the getter is ignored on purpose: an entry that is not set reads as three zeros.
Message EntryOf(int n)
{
    Message m{};
    GetMidiLearnEntry(n, m[0], m[1], m[2]);
    return m;
}

class LearnTable : public ::testing::Test {
protected:
    // Resets the flag for the second data byte as well as the entries, so neither carries over
    // between tests.
    void SetUp() override { InitMidiLearnTable(); }
    void TearDown() override { InitMidiLearnTable(); }
};

TEST_F(LearnTable, LookupComparesTheSecondDataByteOnlyWhenAskedAndOnlyForThreeByteMessages)
{
    struct Case {
        Message learned;
        bool check;
        Message incoming;
        int32_t action;
    };
    const Case cases[] = {
        {{0xB0, 64, 127}, false, {0xB0, 64, 0}, 4},    // pedal up fires what pedal down learned
        {{0xB0, 64, 127}, true, {0xB0, 64, 0}, -1},
        {{0xB0, 64, 127}, true, {0xB0, 64, 127}, 4},
        {{0xB0, 64, 127}, false, {0xB1, 64, 127}, -1}, // another channel
        {{0xB0, 64, 127}, false, {0xB0, 65, 127}, -1},
        {{0xC3, 10, 0}, true, {0xC3, 10, 55}, 4},      // program change: no second byte to compare
        {{0xD3, 40, 0}, true, {0xD3, 40, 9}, 4},       // channel pressure likewise
        {{0xE0, 0, 64}, true, {0xE0, 0, 65}, -1},      // pitch bend has one
        {{0x90, 60, 100}, false, {0, 0, 0}, -1},       // status 0 never matches, though empty entries are zeros
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table, and the flag is set before the message is learned,
        // because assigning compares messages under the flag too.
        InitMidiLearnTable();
        SetMidiLearnCheckSecondDataByte(c.check);
        AssignMidiLearnEntry(4, c.learned[0], c.learned[1], c.learned[2]);
        EXPECT_EQ(FindMidiLearnAction(c.incoming[0], c.incoming[1], c.incoming[2]), c.action)
            << std::hex << int(c.learned[0]) << " " << int(c.learned[1]) << " " << int(c.learned[2]) << " check " << c.check
            << " incoming " << int(c.incoming[0]) << " " << int(c.incoming[1]) << " " << int(c.incoming[2]);
    }
}

TEST_F(LearnTable, OneMessageFiresOneCommand)
{
    AssignMidiLearnEntry(0, 0xB0, 64, 127);
    // The same message learned for entry 3 is taken away from entry 0, so it cannot fire two
    // commands.
    AssignMidiLearnEntry(3, 0xB0, 64, 127);
    EXPECT_FALSE(IsMidiLearnEntrySet(0));
    EXPECT_EQ(EntryOf(3), (Message{0xB0, 64, 127}));
    EXPECT_EQ(FindMidiLearnAction(0xB0, 64, 127), 3);

    // Without the check the pedal's release is the same message as its press.
    AssignMidiLearnEntry(5, 0xB0, 64, 0);
    // B0 64 0 and B0 64 127 differ just in the byte that is not compared, so entry 5 takes the
    // pedal from entry 3 and also answers to the press.
    EXPECT_FALSE(IsMidiLearnEntrySet(3));
    EXPECT_EQ(FindMidiLearnAction(0xB0, 64, 127), 5);

    // With it they are two messages; learning one again keeps the other.
    SetMidiLearnCheckSecondDataByte(true);
    // Entry 3 learns the press while 5 keeps the release. The second, identical call shows that an
    // entry does not lose its message to itself.
    AssignMidiLearnEntry(3, 0xB0, 64, 127);
    AssignMidiLearnEntry(3, 0xB0, 64, 127);
    EXPECT_EQ(FindMidiLearnAction(0xB0, 64, 127), 3);
    EXPECT_EQ(FindMidiLearnAction(0xB0, 64, 0), 5);

    ClearMidiLearnEntry(5);
    EXPECT_FALSE(IsMidiLearnEntrySet(5));
    EXPECT_TRUE(IsMidiLearnEntrySet(3));
    ClearMidiLearnTable();
    EXPECT_FALSE(IsMidiLearnEntrySet(3));
    EXPECT_TRUE(MidiLearnCheckSecondDataByte()); // the flag is a setting, not an entry
    InitMidiLearnTable();
    EXPECT_FALSE(MidiLearnCheckSecondDataByte());
    // After a reset each entry's action equals its index.
    for (int n = 0; n < kMidiLearnActions; ++n) EXPECT_EQ(gMidiLearnTable.entries[n].action, n);
}

TEST_F(LearnTable, EntryNumbersOutsideTheTableAreRefused)
{
    // Just below the table, the first number past its end, and one far beyond.
    for (int n : {-1, kMidiLearnActions, 1000}) {
        AssignMidiLearnEntry(n, 0x90, 1, 2);
        ClearMidiLearnEntry(n);
        EXPECT_FALSE(IsMidiLearnEntrySet(n));
        // Starts at ones so that the zeros below prove that a refused read still clears its
        // outputs.
        Message m{1, 1, 1};
        EXPECT_FALSE(GetMidiLearnEntry(n, m[0], m[1], m[2]));
        EXPECT_EQ(m, (Message{0, 0, 0}));
        EXPECT_STREQ(MidiLearnActionName(n), "");
    }
    // The refused assignments must not have landed in some other entry.
    EXPECT_EQ(FindMidiLearnAction(0x90, 1, 2), -1);
    EXPECT_STREQ(MidiLearnActionName(kMidiLearnPauseContinue), "Pause/Continue");
    EXPECT_STREQ(MidiLearnActionName(kMidiLearnToggleMixerPlaylists), "Toggle Mixer/Playlists View");
}

// Adds a preferences file in a temporary sandbox. path_ is built from sandbox_ and so has to be
// declared after it.
class LearnTableSettings : public LearnTable {
protected:
    fndtest::TemporarySandbox sandbox_;
    std::string path_ = sandbox_.preferences() + "/learn.plist";
};

TEST_F(LearnTableSettings, EntriesAndFlagSurviveARestart)
{
    AssignMidiLearnEntry(0, 0xB0, 64, 127);
    AssignMidiLearnEntry(10, 0xC9, 5, 0);
    SetMidiLearnCheckSecondDataByte(true);
    {
        // The block ends the first defaults object before the file is opened again, so the values
        // have to come back from what synchronize wrote.
        fnd::UserDefaults defaults(path_);
        SaveMidiLearnTable(defaults);
        EXPECT_EQ(defaults.dataForKey("MidiInputCmd3"), (fnd::Value::Data{0, 0, 0})); // empty entries too
        ASSERT_TRUE(defaults.synchronize());
    }
    // Empties the table as a fresh start would; otherwise the checks would pass on entries still
    // in memory.
    InitMidiLearnTable();
    fnd::UserDefaults reopened(path_);
    LoadMidiLearnTable(reopened);
    EXPECT_TRUE(MidiLearnCheckSecondDataByte());
    EXPECT_EQ(EntryOf(0), (Message{0xB0, 64, 127}));
    EXPECT_EQ(EntryOf(10), (Message{0xC9, 5, 0}));
    for (int n = 1; n < 10; ++n) EXPECT_FALSE(IsMidiLearnEntrySet(n)) << n;
}

TEST_F(LearnTableSettings, ValuesTheLearningScreenCannotStoreAreIgnored)
{
    fnd::UserDefaults defaults(path_);
    // Entries 0 to 5 each break one rule: two bytes, four bytes, a string, a number, a status that
    // is no channel message, and a data byte above 127. The number 0xB0407F spells the right three
    // bytes but has the wrong type. Entry 6 is valid and empty, and entry 7 shows that loading
    // goes on after the bad ones.
    defaults.setObject("MidiInputCmd0", fnd::Value(fnd::Value::Data{0xB0, 64}));
    defaults.setObject("MidiInputCmd1", fnd::Value(fnd::Value::Data{0xB0, 64, 127, 0}));
    defaults.setObject("MidiInputCmd2", fnd::Value("B0 40 7F"));
    defaults.setObject("MidiInputCmd3", fnd::Value(0xB0407F));
    defaults.setObject("MidiInputCmd4", fnd::Value(fnd::Value::Data{0xF0, 1, 2}));  // not a channel message
    defaults.setObject("MidiInputCmd5", fnd::Value(fnd::Value::Data{0x90, 0x80, 2})); // a status where data belongs
    defaults.setObject("MidiInputCmd6", fnd::Value(fnd::Value::Data{0, 0, 0}));       // empty, as saved
    defaults.setObject("MidiInputCmd7", fnd::Value(fnd::Value::Data{0x91, 60, 1}));
    defaults.setObject("MidiInputCheckSecondDataByte", fnd::Value("YES"));

    // Captures just the load, so the log searched below holds nothing from the setup.
    testing::internal::CaptureStderr();
    LoadMidiLearnTable(defaults);
    const std::string log = testing::internal::GetCapturedStderr();

    for (int n = 0; n <= 6; ++n) EXPECT_FALSE(IsMidiLearnEntrySet(n)) << n;
    EXPECT_EQ(EntryOf(7), (Message{0x91, 60, 1}));
    // The text "YES" is accepted as true for the flag.
    EXPECT_TRUE(MidiLearnCheckSecondDataByte());
    // The closing quote belongs to the search: without it, MidiInputCmd1 would also be found
    // inside MidiInputCmd10. Entry 6 must leave no line, as empty is a normal saved value.
    for (int n = 0; n <= 5; ++n) EXPECT_NE(log.find("\"MidiInputCmd" + std::to_string(n) + "\""), std::string::npos) << log;
    EXPECT_EQ(log.find("MidiInputCmd6"), std::string::npos);
}

TEST_F(LearnTableSettings, AbsentEntriesKeepTheirMessageAndDuplicatesKeepTheLast)
{
    AssignMidiLearnEntry(2, 0x90, 60, 100);
    fnd::UserDefaults defaults(path_);
    defaults.setObject("MidiInputCmd4", fnd::Value(fnd::Value::Data{0xB0, 1, 0}));
    defaults.setObject("MidiInputCmd9", fnd::Value(fnd::Value::Data{0xB0, 1, 0}));
    // Nothing is stored for entry 2, so loading leaves it alone. Entries 4 and 9 hold the same
    // message and 9 is the one that keeps it, as if both had been learned in rising order.
    LoadMidiLearnTable(defaults);
    EXPECT_EQ(EntryOf(2), (Message{0x90, 60, 100}));
    EXPECT_FALSE(IsMidiLearnEntrySet(4));
    EXPECT_EQ(FindMidiLearnAction(0xB0, 1, 0), 9);
}

} // namespace
