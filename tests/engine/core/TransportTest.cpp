// Transport on the main thread: cue fractions, the count-in set-up, stop
// and pause/continue.

#include "engine/EngineAlerts.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using enginetest::PlaybackHarness;
constexpr int32_t S = kSongStartTick;

TEST(CueFraction, MapsTheSongOrTheLoopRangeToTicks)
{
    PlaybackHarness h;
    SongBuilder().timeSignature(S, 4, 4).noteOn(0, S + 6000, 0, 1, 1).build();
    PlayerState& s = *gPlayerState;
    // The song runs from tick 3072 (S) to 9216, eight 4/4 bars of 768 ticks. Half of that length,
    // 3072, added to the start gives the 6144 expected below.
    s.songEnd = 9216;
    struct Case {
        bool loop;
        double fraction;
        bool snap;
        int32_t tick;
    };
    // Snapping goes to a bar line: 0.3 falls about 1843 ticks after S and lands on S + 1536, the
    // end of the second bar. Negative fractions and NaN give the start. A huge fraction is held at
    // kMaxSongTick, not at the song's end, so the conversion to an integer cannot overflow.
    const Case cases[] = {
        {false, 1.0, false, 9216}, {false, 0.0, false, S},   {false, -0.5, false, S},  {false, 0.5, false, 6144},
        {false, 0.3, true, 4608},  {true, 1.0, false, 5000}, {true, 0.5, false, 4500}, {true, 0.0, false, 4000},
        {false, std::numeric_limits<double>::quiet_NaN(), false, S}, {false, 1e300, false, kMaxSongTick},
    };
    for (const Case& c : cases) {
        s.loopOn = c.loop ? 1 : 0;
        // The loop bounds are set for the cases without a loop too, which shows that they are
        // ignored while loopOn is 0.
        s.loopStart = 4000;
        s.loopEnd = 5000;
        EXPECT_EQ(CueFractionToTick(c.fraction, c.snap), c.tick) << c.fraction << (c.loop ? " loop" : "");
    }
    s.loopOn = 0;
    // The way back, over the song's range: 3072 of 6144 ticks is 0.5, and places outside the range
    // are held at 0 and 1.
    EXPECT_DOUBLE_EQ(TickToCueFraction(6144), 0.5);
    EXPECT_DOUBLE_EQ(TickToCueFraction(100), 0.0);
    EXPECT_DOUBLE_EQ(TickToCueFraction(20000), 1.0);
    s.songEnd = S;
    EXPECT_DOUBLE_EQ(TickToCueFraction(S + 1), 1.0) << "an empty range divides by 1";
    EXPECT_DOUBLE_EQ(TickToCueFraction(S), 0.0);
}

TEST(Transport, StopPressedTwiceRewindsToTheStart)
{
    PlaybackHarness h;
    SongBuilder().note(0, S, 1000, 0, 60, 100).build();
    SequencerPlay();
    h.play();
    h.runMs(300);
    SequencerStop();
    EXPECT_EQ(gPlayerState->stopped.load(), 1);
    // Copied before the second stop, which overwrites the position. The first stop only halts, the
    // second finds the player stopped and rewinds.
    const int32_t stoppedAt = gPlayerState->nextTick;
    EXPECT_GT(stoppedAt, S);
    SequencerStop();
    EXPECT_EQ(gPlayerState->nextTick, S);
}

TEST(Transport, PauseAndContinueResumesWhereItStoppedAndEndsTheNotes)
{
    PlaybackHarness h;
    // The note lasts 1000 ticks, about 2.6 s, so it is still sounding when the pause comes after
    // 300 ms.
    SongBuilder().note(0, S, 1000, 0, 60, 100).program(0, S, 0, 9).build();
    SequencerPauseContinue();
    h.play();
    h.runMs(300);
    // Throws away what playing has sent, so the next take holds the pause's messages alone.
    h.take();
    SequencerPauseContinue();
    const int32_t pausedAt = gPlayerState->nextTick;
    EXPECT_EQ(gPlayerState->stopped.load(), 1);
    const auto sent = h.take();
    ASSERT_EQ(sent.size(), 1u);
    // A note off for key 60 on channel 0 with release velocity 64; without it the note would hang
    // through the pause.
    EXPECT_EQ(sent[0].bytes, (std::vector<uint8_t>{0x80, 60, 64}));
    SequencerPauseContinue();
    EXPECT_EQ(gPlayerState->nextTick, pausedAt);
    EXPECT_EQ(gPlayerState->stopped.load(), 0);
}

// Stopped, the sequencer may sleep for long (at the slow period of an
// inactive program, or with the timer thread stopped in the background):
// play and continue still start at the position shown, each note in its time
// from there, none skipped and none sent early.
TEST(Transport, PlaybackStartsWhereItStandsHoweverLongTheSequencerSleptBefore)
{
    struct Case {
        const char* name;
        bool fromPause;
        int64_t asleepMs;
    };
    const Case cases[] = {{"play", false, 150}, {"play", false, 8000}, {"continue", true, 150}, {"continue", true, 8000}};
    // About 2.6 ms, so a quarter of 192 ticks lasts 500 ms and the notes below, 8 ticks apart,
    // come about every 21 ms.
    constexpr double kMsPerTick = 2.0 * 4096 / 3145; // 120 BPM
    for (const Case& c : cases) {
        const std::string what = std::string(c.name) + " after " + std::to_string(c.asleepMs) + " ms";
        PlaybackHarness h;
        // A note every 8 ticks whose number tells its tick.
        SongBuilder b;
        // 120 notes cover 960 ticks, about 2.5 s, more than the test plays, and k stays within the
        // 127 a MIDI key can hold.
        for (int k = 0; k < 120; ++k) b.note(0, S + 8 * k, 4, 0, k, 100);
        b.build();
        if (c.fromPause) {
            SequencerPlay();
            h.runMs(300, 5);
            SequencerPauseContinue();
        }
        // Read before the sleep: this is the position shown, from which playback has to start.
        const int32_t from = gPlayerState->nextTick;
        h.take();
        h.sleepMs(c.asleepMs);
        // Taken after the sleep, so the times below count from the moment playback is asked for.
        const int64_t startMs = h.elapsedMs();
        c.fromPause ? SequencerPauseContinue() : SequencerPlay();
        h.runMs(200, 5);

        std::vector<int> notes;
        double worstMs = 0; // the sending time furthest from its note's time
        for (const auto& m : h.take()) {
            if (m.bytes[0] != 0x90 || m.bytes[2] == 0) continue;
            notes.push_back(m.bytes[1]);
            // The sending time less the due time, positive when late. Started at S + 115, note 15
            // at S + 120 is due 5 ticks or about 13 ms after the start.
            const double offMs = static_cast<double>(m.ms - startMs) - (S + 8 * m.bytes[1] - from) * kMsPerTick;
            // Compares sizes but keeps the sign, so the failure message tells late from early.
            if (std::abs(offMs) > std::abs(worstMs)) worstMs = offMs;
        }
        // An ASSERT, because front() below needs at least one note.
        ASSERT_FALSE(notes.empty()) << what;
        EXPECT_LE(std::abs(worstMs), 7.0) << what << ": a note was sent " << worstMs << " ms from its time";
        // Rounds up to the next note: from S + 115, 122 / 8 gives note 15. A note exactly at the
        // position counts, as 7 / 8 gives note 0 from S.
        EXPECT_EQ(notes.front(), (from - S + 7) / 8) << what << ": the first note after the position";
        for (size_t i = 1; i < notes.size(); ++i) EXPECT_EQ(notes[i], notes[i - 1] + 1) << what << ": none skipped";
    }
}

TEST(Transport, SongModifiedFlag)
{
    SetSongModified(1);
    EXPECT_EQ(IsSongModified(), 1);
    // The flag outlives the test, so it is left at 0.
    SetSongModified(0);
    EXPECT_EQ(IsSongModified(), 0);
}

TEST(EngineAlerts, GoThroughTheSongModelsAlertSink)
{
    // The recorded list is shared with other tests, so it is emptied before and after.
    ClearRecordedSongAlerts();
    ShowInfoAlertFromCString("Can't initialize program!");
    // The recording sink asks nobody; the question comes back answered with 1.
    EXPECT_EQ(ShowQuestionAlertFromCString("Save edits?"), 1);
    EXPECT_EQ(RecordedSongAlerts(), (std::vector<std::string>{"Can't initialize program!", "Save edits?"}));
    ClearRecordedSongAlerts();
}

} // namespace
