/*
 * Checks how MIDI input becomes engine commands when play-through is off. Packets go in on the
 * test's thread, the input posts the resulting work to the main thread, and callsAfter runs it and
 * returns what the fake engine was asked. Learned messages, transport messages, Song Select and
 * program changes each have their table of cases. The last tests cover the learning screen, a
 * missing song and a missing engine, where commands are diverted or dropped.
 */
#include "engine/midiin/MidiInputFixture.h"

#include "support/foundation/NotificationRecorder.h"

namespace midiin_test {
namespace {

using Calls = std::vector<std::string>;

class RemoteCommands : public MidiInputFixture {
protected:
    // Clears the old calls, feeds the packets and looks at the engine twice: before the main loop
    // runs nothing may have arrived, and afterwards the posted commands have.
    Calls callsAfter(const std::vector<Bytes>& packets)
    {
        engine_.clear();
        receive(packets);
        EXPECT_TRUE(engine_.calls().empty()) << "ran on the receiving thread, not posted to the main thread";
        runMain();
        return engine_.calls();
    }
};

TEST_F(RemoteCommands, EachLearnedCommandAsksTheEngine)
{
    struct Case {
        int action;
        bool playing;
        int32_t whenSongEnds;
        Calls calls;
    };
    // Starting or continuing by remote also asks for the view switch, in this order.
    const Calls pauseContinue = {"pauseContinue", "autoSwitch"};
    // Start does nothing while playing, as pauseContinue would pause the song. Next Song turns
    // into a random choice when gWhenSongEnds is 4; Previous Song does not look at that setting.
    const Case cases[] = {
        {kMidiLearnPauseContinue, false, 0, pauseContinue},
        {kMidiLearnPauseContinue, true, 0, pauseContinue},
        {kMidiLearnStart, false, 0, pauseContinue},
        {kMidiLearnStart, true, 0, {}},
        {kMidiLearnStop, true, 0, {"stop"}},
        {kMidiLearnRewindToStart, false, 0, {"stop"}},
        {kMidiLearnNextSong, false, 0, {"next"}},
        {kMidiLearnNextSong, true, 4, {"random"}},
        {kMidiLearnPreviousSong, false, 4, {"previous"}},
        {kMidiLearnToggleWaitAuto, false, 0, {"toggleWaitAuto"}},
        {kMidiLearnToggleLyricsFiles, false, 0, {"lyrics/files"}},
        {kMidiLearnToggleLyricsPlaylists, false, 0, {"lyrics/playlists"}},
        {kMidiLearnToggleMixerFiles, false, 0, {"mixer/files"}},
        {kMidiLearnToggleMixerPlaylists, false, 0, {"mixer/playlists"}},
    };
    // The whole table is learned at once, each action on its own controller, so a mix-up between
    // entries would show: action 3 answers to B0 23 127 and no other case's message.
    for (int n = 0; n < kMidiLearnActions; ++n) AssignMidiLearnEntry(n, 0xB0, static_cast<uint8_t>(20 + n), 127);
    for (const Case& c : cases) {
        // Both states are set before the message goes in, since the command chosen depends on
        // them.
        engine_.playing = c.playing;
        gWhenSongEnds = c.whenSongEnds;
        EXPECT_EQ(callsAfter({{0xB0, static_cast<uint8_t>(20 + c.action), 127}}), c.calls)
            << MidiLearnActionName(c.action) << (c.playing ? " while playing" : " while stopped");
    }
}

TEST_F(RemoteCommands, TransportAndSongSelectMessages)
{
    struct Case {
        const char* what;
        bool playing;
        Bytes packet;
        Calls calls;
    };
    // Song Select needs a data byte after it. In F3 FC the second byte is a status, so no song is
    // chosen and FC acts as Stop by itself; in the same way 90 60 FC drops the unfinished note and
    // still stops.
    const Case cases[] = {
        {"Start", false, {0xFA}, {"pauseContinue", "autoSwitch"}},
        {"Start while playing", true, {0xFA}, {}},
        {"Continue", true, {0xFB}, {"pauseContinue", "autoSwitch"}},
        {"Stop", true, {0xFC}, {"stop"}},
        {"Song Select", false, {0xF3, 7}, {"select 7"}},
        {"Song Select while playing", true, {0xF3, 7}, {}},
        {"Song Select without its number", false, {0xF3}, {}},
        {"Song Select with a status for a number", false, {0xF3, 0xFC}, {"stop"}},
        {"clock and sensing", false, {0xF8, 0xFE, 0xF6}, {}},
        {"a SysEx holding no command", false, {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7}, {}},
        {"Stop after a cut-short note", false, {0x90, 60, 0xFC}, {"stop"}},
    };
    for (const Case& c : cases) {
        engine_.playing = c.playing;
        EXPECT_EQ(callsAfter({c.packet}), c.calls) << c.what;
    }
}

TEST_F(RemoteCommands, ProgramChangeChoosesASongOnlyWhileStopped)
{
    struct Case {
        uint8_t onOff;
        int32_t channel;
        bool playing;
        Calls calls;
    };
    // The message is C5 9, so its channel index is 5. A setting of 16 or 5 lets it through and 4
    // does not; playing or the switch at 0 blocks it even on a matching channel.
    const Case cases[] = {
        {1, 16, false, {"select 9"}},
        {1, 16, true, {}},
        {1, 5, false, {"select 9"}},  // channel 6 (counted from 1) is 5
        {1, 4, false, {}},
        {0, 16, false, {}},
    };
    for (const Case& c : cases) {
        gMidiInputProgramMessagesOnOff = c.onOff;
        gMidiInputProgramMessagesMIDIChannel = c.channel;
        engine_.playing = c.playing;
        EXPECT_EQ(callsAfter({{0xC5, 9}}), c.calls) << int(c.onOff) << " " << c.channel << " " << c.playing;
    }
    // A learned program change is a command, not a song choice.
    gMidiInputProgramMessagesOnOff = 1;
    gMidiInputProgramMessagesMIDIChannel = 16;
    engine_.playing = false;
    // A program change has no second data byte, so 0 is stored in its place. A single "next" shows
    // that the learned command replaces "select 9" and is not added to it.
    AssignMidiLearnEntry(kMidiLearnNextSong, 0xC5, 9, 0);
    EXPECT_EQ(callsAfter({{0xC5, 9}}), Calls{"next"});
}

TEST_F(RemoteCommands, WhileLearningMessagesGoToTheLearningScreen)
{
    fndtest::NotificationRecorder recorder(kMidiLearnNotification);
    gMidiLearnModeActive = 1;
    gSongLoaded = false; // the learning screen listens with no song loaded too
    AssignMidiLearnEntry(kMidiLearnStop, 0xB0, 64, 127);
    gMidiInputProgramMessagesOnOff = 1;

    // The single stop comes from FC. If B0 64 127 still fired its learned command there would be
    // two, and C3 12 acting as a song choice would add "select 12".
    EXPECT_EQ(callsAfter({{0xB0, 64, 127, 0xC3, 12}, {0xFC}}), Calls{"stop"}); // system messages still act
    const auto received = recorder.received();
    ASSERT_EQ(received.size(), 2u);
    // Reads the three numbers of a notification; at() throws if a key is absent, which fails the
    // test.
    const auto values = [](const fnd::Notification& n) {
        const fnd::Value::Dictionary& d = *n.userInfo.asDictionary();
        return std::vector<int64_t>{*d.at("status").asInteger(), *d.at("byte1").asInteger(), *d.at("byte2").asInteger()};
    };
    EXPECT_EQ(values(received[0].notification), (std::vector<int64_t>{0xB0, 64, 127}));
    // The byte a program change lacks is reported as 0.
    EXPECT_EQ(values(received[1].notification), (std::vector<int64_t>{0xC3, 12, 0}));
}

TEST_F(RemoteCommands, WithoutASongOrTheLearningScreenInputOnlyCountsAsActivity)
{
    fndtest::NotificationRecorder recorder(kMidiLearnNotification);
    // Learning mode is still off from SetUp, so neither the engine nor the learning screen has a
    // use for the input.
    gSongLoaded = false;
    AssignMidiLearnEntry(kMidiLearnStop, 0xB0, 64, 127);
    EXPECT_EQ(callsAfter({{0xB0, 64, 127}, {0xFA}}), Calls{});
    EXPECT_TRUE(engine_.received);
    EXPECT_EQ(recorder.count(), 0u);
}

TEST_F(RemoteCommands, WithoutAnEngineCommandsAreDropped)
{
    input_.setEngine(nullptr);
    AssignMidiLearnEntry(kMidiLearnStop, 0xB0, 64, 127);
    gMidiInputProgramMessagesOnOff = 1;
    // Takes in a learned message, Start, Stop, Song Select and a program change with its switch
    // on, so each way to a command meets the absent engine. Even the activity flag stays false, as
    // there is no engine to tell.
    EXPECT_EQ(callsAfter({{0xB0, 64, 127}, {0xFA, 0xFC, 0xF3, 1, 0xC0, 1}}), Calls{});
    EXPECT_FALSE(engine_.received);
}

} // namespace
} // namespace midiin_test
