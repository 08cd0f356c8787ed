// Output to a MIDI destination: channel remap, velocity scaling, the resets
// and their re-sent tuning, long SysEx in pieces, MIDI clock with Song
// Position Pointer, and the click device.

#include "PassOracle.h"

#include "engine/CueGlobals.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using enginetest::HarnessOutput;
using enginetest::PlaybackHarness;
using enginetest::SentMessage;
// The note timing elsewhere in these tests puts this at tick 3072. A quarter is 192 ticks, so a
// sixteenth is 48 and a 4/4 bar 768.
constexpr int32_t S = kSongStartTick;
constexpr auto BytesOnly = &PlaybackHarness::BytesOnly;
using Lines = std::vector<std::string>;

// Channel messages pass through the remap table, and only note-ons have their velocity scaled: the
// program change on channel 3 leaves on channel 15 with its value 7 untouched.
TEST(MidiOutput, RemapsChannelsAndScalesNoteOnVelocities)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    SongBuilder().noteOn(0, S, 0, 60, 100).noteOn(0, S, 0, 62, 0).program(1, S, 3, 7).noteOn(2, S, 9, 36, 127).build();
    PlayerState& s = *gPlayerState;
    s.channelRemap[0] = 5;
    s.channelRemap[3] = 15;
    // So small a factor turns 100 into 0.4, yet 01 is expected. A velocity rounded down to 0 would
    // make the note-on a note-off, so audible notes keep at least 1.
    gCoreMIDINoteOnVelocityFactor.store(0.004f);
    h.play();
    h.runMs(4);
    // The drum note-on goes first; velocity 0 stays 0; a program change is two bytes.
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"99 24 01", "95 3C 01", "95 3E 00", "CF 07"}));
    // 100 x 2.0 is 200, beyond a data byte's range, so it is held at 127 (7F).
    gCoreMIDINoteOnVelocityFactor.store(2.0f);
    RouteChannelMessage(0x90, 10, 100);
    EXPECT_EQ(BytesOnly(h.take()), Lines{"95 0A 7F"});
    gCoreMIDINoteOnVelocityFactor.store(1.0f);
    s.channelRemap[0] = 0;
    s.channelRemap[3] = 3;
}

TEST(MidiOutput, ASongResetReSendsTheUsersTuningAndMasterVolume)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    SongBuilder().sysEx(0, S, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}).noteOn(0, S, 0, 60, 100).build();
    // At 0 cents no tuning message follows the reset, only the volume. ThreeTrackSong sets 10
    // cents and does get one.
    gPlayerState->masterFineTuneCents = 0;
    gPlayerState->coreMidiMasterVolume = 0.5f;
    h.play();
    h.runMs(4);
    // Half volume is the 14-bit value 8191, sent low seven bits first as 7F 3F. It must come after
    // the reset, which would otherwise undo it, and before the tick's note.
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"F0 41 10 42 12 40 00 7F 00 41 F7", "F0 7F 7F 04 01 7F 3F F7", "90 3C 64"}));
}

TEST(MidiOutput, ALongSysExGoesOutInPiecesOf1024BytesAcrossBlockEdges)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    std::vector<uint8_t> sysex(2500);
    // The remainder keeps each data byte below 0x80, so F0 and F7 at the ends are the only status
    // bytes.
    for (size_t i = 0; i < sysex.size(); ++i) sysex[i] = static_cast<uint8_t>(i % 100);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    // Ten milliseconds reach about three ticks, so the first note and the SysEx go out but the
    // note at S + 100 does not. The four messages are that note and pieces of 1024, 1024 and 452
    // bytes.
    SongBuilder().noteOn(0, S, 0, 1, 1).sysEx(0, S + 1, sysex).noteOn(0, S + 100, 0, 1, 1).build();
    h.play();
    h.runMs(10);
    const auto sent = h.take();
    ASSERT_EQ(sent.size(), 4u);
    std::vector<uint8_t> joined;
    for (size_t i = 1; i < sent.size(); ++i) joined.insert(joined.end(), sent[i].bytes.begin(), sent[i].bytes.end());
    EXPECT_EQ(sent[1].bytes.size(), 1024u);
    EXPECT_EQ(sent[2].bytes.size(), 1024u);
    EXPECT_EQ(joined, sysex);
}

// The pointer can only name whole sixteenths, so a position inside one is rounded up and the first
// clock waits for the remaining ticks. S + 50 gives sixteenth 2 at tick 96, hence a wait of 46;
// one extra sixteenth gives 3 and 94. Before the song start the pointer stays at 0 and the wait
// covers the distance. Position 200 is sent low seven bits first: 72 + 1 x 128, or 48 01.
TEST(MidiClock, SongPositionPointerLeadsTheClockByWhatIsLeftOfTheSixteenth)
{
    struct Case {
        int32_t tick;
        int32_t extra;
        const char* pointer;
        int32_t ticksToFirstClock;
    };
    const Case cases[] = {
        {S + 50, 0, "F2 02 00", 46}, {S + 48, 0, "F2 01 00", 0}, {S + 50, 1, "F2 03 00", 94},
        {S + 48, 1, "F2 02 00", 48}, {S, 0, "F2 00 00", 0},      {S - 768, 0, "F2 00 00", 768},
        {S + 48 * 200, 0, "F2 48 01", 0},
    };
    PlaybackHarness h(HarnessOutput::MidiDestination);
    gPlayerState->clockOut = 1;
    for (const Case& c : cases) {
        SendSongPositionPointer(c.tick, c.extra);
        EXPECT_EQ(BytesOnly(h.take()), Lines{c.pointer}) << c.tick << " + " << c.extra;
        EXPECT_EQ(gPlayerState->ticksToFirstClock, c.ticksToFirstClock) << c.tick << " + " << c.extra;
    }
    RouteSystemMessage(0xF2, 5, 1);
    EXPECT_EQ(BytesOnly(h.take()), Lines{"F2 05 01"});
    gPlayerState->clockOut = 0;
    SendSongPositionPointer(S + 50, 0);
    EXPECT_EQ(h.take().size(), 0u) << "no clock without MIDIClockOut";
}

TEST(MidiClock, StartThenTwentyFourClocksPerQuarterThenStopWithThePosition)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    // The far note keeps the song from ending before the measured bar is over.
    SongBuilder().noteOn(0, S + 2000, 0, 1, 1).build();
    gPlayerState->clockOut = 1;
    // Called before the first pass, so that Start precedes the clock of the opening tick.
    SequencerPlay();
    h.play();
    while (gPlayerState->nextTick <= S + 768) h.runMs(2);
    SequencerStop();
    const Lines sent = BytesOnly(h.take());
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "FA");
    int clocks = 0;
    for (const std::string& m : sent) clocks += m == "F8";
    EXPECT_EQ(clocks, 97) << "one bar of 4/4 and its closing downbeat: 768 / 8 + 1";
    EXPECT_EQ(sent[sent.size() - 2], "FC");
    // The loop leaves just after tick 768, which is sixteenth 16, so rounding up gives 17, or 11
    // in hex.
    EXPECT_EQ(sent.back(), "F2 11 00") << "where it stopped, rounded up to the next sixteenth";
    gPlayerState->clockOut = 0;
}

TEST(MidiClock, APendingLocateSendsThePositionThenMovesThere)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    SongBuilder().controller(0, S + 10, 0, 7, 99).noteOn(0, S + 2000, 0, 1, 1).build();
    gPlayerState->clockOut = 1;
    gCuePosition = S + 480;
    gLocatePending = true;
    ApplyPendingLocateWithClock(true, false);
    EXPECT_TRUE(gLocatePending.load()) << "not while the slider is held";
    ApplyPendingLocateWithClock(false, false);
    EXPECT_FALSE(gLocatePending.load());
    EXPECT_EQ(gPlayerState->nextTick, S + 480);
    h.runMs(2);
    // Tick 480 is sixteenth 10 (0A), with no extra lead while stopped. The volume set at S + 10
    // lies before the target and is sent as well, so the receiver has the state that playing up to
    // there would have left.
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"F2 0A 00", "B0 07 63"}));
    gPlayerState->clockOut = 0;
}

TEST(MidiClock, APendingLocateWhilePlayingLeadsBySixteenthAndPlaysOn)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    SongBuilder().noteOn(0, S + 490, 0, 64, 100).noteOn(0, S + 2000, 0, 1, 1).build();
    gPlayerState->clockOut = 1;
    h.play();
    h.runMs(20);
    // Drops the clocks sent so far, leaving only what the locate causes.
    h.take();
    gCuePosition = S + 480;
    gLocatePending = true;
    ApplyPendingLocateWithClock(false, false);
    EXPECT_EQ(gPlayerState->stopped.load(), 0) << "playback resumes";
    EXPECT_EQ(gPlayerState->ticksToFirstClock, 48);
    EXPECT_EQ(BytesOnly(h.take()), Lines{"F2 0B 00"}) << "position 10, one sixteenth ahead";
    // Twenty passes cover about 15 ticks: enough for the note 10 ticks after the target, too few
    // for the first clock 48 ticks after it.
    h.runMs(40);
    const Lines sent = BytesOnly(h.take());
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "90 40 64") << "no clock before the pointer's sixteenth";
    gPlayerState->clockOut = 0;
}

TEST(MetronomeClick, TheClickDeviceGetsClicksWhateverTheSongsOutput)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    SongBuilder().noteOn(0, S + 200, 0, 1, 1).build();
    gWhatMidiManager.store(kOutputSynth);
    gWhatClickOutputUnit.store(2);
    gSelectedCoreMidiClickDevice.store(h.destinationIndex());
    gCoreMidiClickChannel.store(4);
    gWhenToPlayClick.store(3);
    ApplyClickSettings();
    UpdateClickChannel();
    h.play();
    // About 38 ticks go by, so only the first beat clicks; the next is 192 ticks in. The click is
    // ended by a note-on with velocity 0.
    h.runMs(100);
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"94 43 7F", "94 43 00"}));
    gWhatClickOutputUnit.store(0);
    gSelectedCoreMidiClickDevice.store(-1);
    gWhenToPlayClick.store(0);
    // The restored globals are applied by the same two calls that put the test's values into
    // effect.
    ApplyClickSettings();
    UpdateClickChannel();
}

} // namespace
