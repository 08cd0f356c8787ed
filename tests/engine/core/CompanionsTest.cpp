// Loop rewind, the tempo limit, controller chase after a locate and the
// metronome click with its count-in.

#include "PassOracle.h"

#include "engine/ControllerCache.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"
#include "engine/Transport.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using enginetest::PlaybackHarness;
using enginetest::SentMessage;
constexpr auto BytesOnly = &PlaybackHarness::BytesOnly;
constexpr int32_t S = kSongStartTick;
using Lines = std::vector<std::string>;


// Needs the song built first. The loop fields must be set before the closing locate, which goes to
// the tick the player already stands at.
void SetLoop(int32_t start, int32_t end)
{
    PlayerState& s = *gPlayerState;
    s.loopStart = start;
    s.loopEnd = end;
    s.loopOn = 1;
    s.stopAtSongEnd = 0;
    LocateSong(s.nextTick, 1); // the loop-start snapshot is taken by a locate
}

// The 192-tick loop lasts 500 ms, so 1100 ms holds two rewinds and the start of a third round. The
// key is struck without a release and the pedal stays down, so each rewind must lift the pedal (B0
// 40 00) and end the note (80 3C 40) before the loop's events come again. The note at S + 2000
// keeps the song's end beyond the loop.
TEST(LoopRewind, JumpsBackAtTheLoopEndEndingWhatSoundsAndPlaysTheLoopAgain)
{
    PlaybackHarness h;
    SongBuilder().noteOn(0, S, 0, 60, 100).controller(0, S, 0, 64, 127).noteOn(0, S + 2000, 0, 1, 1).build();
    SetLoop(S, S + 192);
    h.take();
    h.play();
    h.runMs(1100); // twice round the 500 ms loop
    const Lines sent = BytesOnly(h.take());
    EXPECT_EQ(sent, (Lines{"90 3C 64", "B0 40 7F", "B0 40 00", "80 3C 40", "90 3C 64", "B0 40 7F", "B0 40 00", "80 3C 40",
                           "90 3C 64", "B0 40 7F"}));
    EXPECT_EQ(gPlayerState->songEnded, 0);
}

// 100 ticks is under the 192 of a quarter note, so the loop end is passed over: the note sounds
// once and the song runs to its end, 2000 ms in, which the 2200 ms cover.
TEST(LoopRewind, ALoopShorterThanAQuarterNoteIsNeverRepeated)
{
    PlaybackHarness h;
    SongBuilder().note(0, S, 10, 0, 60, 100).build(); // ends at S + 768
    SetLoop(S, S + 100);
    h.take();
    h.play();
    h.runMs(2200);
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"90 3C 64", "90 3C 00"}));
    EXPECT_EQ(gPlayerState->songEnded, 1);
}

TEST(TempoLimits, TheWalkerTheLocateAndThePickerShareOneLimitAndTheRateNeverStops)
{
    struct Case {
        int32_t tempo;
        int16_t percent;
        int32_t effective;
    };
    // Tempos are in hundredths of a BPM, held from 1 to 99999. The change loses its fraction
    // toward zero before it is added: 12345 at -33 changes by -4073.85, taken as -4073, which
    // gives 8272. 95000 at +10 would be 104500 and stops at 99999.
    const Case cases[] = {
        {12000, 0, 12000}, {12000, 50, 18000}, {12000, -50, 6000}, {99999, 10, 99999},
        {95000, 10, 99999}, {100, -99, 1},     {12345, -33, 8272},  {100, -100, 1},
    };
    PlaybackHarness h;
    for (const Case& c : cases) {
        gPlayerState->tempoChangePercent = c.percent;
        EXPECT_EQ(EffectiveTempo(c.tempo, c.percent), c.effective) << c.tempo << " " << c.percent;
        EXPECT_EQ(ApplyTempoChangePercent(c.tempo), c.effective);
        EXPECT_GE(gPlayerState->rate.load(), 1u) << "a slow song still moves on";
    }
    gPlayerState->tempoChangePercent = 0;

    // A 999.99 BPM tempo cell at +10 %: played and located to, the same rate.
    SongBuilder().tempo(S, 12000).tempo(S + 10, 99999).note(0, S, 5000, 0, 60, 100).build();
    gPlayerState->tempoChangePercent = 10;
    h.play();
    // At +10 % the 120 BPM start runs at 132, about 2.4 ms a tick, so the cell at S + 10 is
    // reached after some 24 ms, inside these 30.
    h.runMs(30);
    const uint32_t played = gPlayerState->rate;
    LocateSong(S + 20, 0);
    EXPECT_EQ(gPlayerState->rate.load(), played);
    gPlayerState->tempoChangePercent = 0;
}

// The later of two values wins, so controller 7 goes out as 100 (64 hex), not 90. The order is not
// the song's: bank, program, controllers 7, 91, 1, 11, 93, then the bend, with channel 0 finished
// before channel 1. Bend 0x2100 splits into seven-bit halves, low 00 and high 42.
TEST(ControllerChase, ALocateSendsTheLastValueOfEachControllerBeforeItInBankProgramMixOrder)
{
    PlaybackHarness h;
    SongBuilder()
        .controller(0, S, 0, 7, 90)
        .program(0, S, 0, 5)
        .controller(0, S, 0, 0, 1)
        .controller(0, S + 5, 0, 7, 100)
        .controller(0, S + 6, 0, 10, 30)
        .pitchBend(0, S + 7, 0, 0x2100)
        .controller(0, S + 8, 0, 64, 127) // not chased
        .controller(0, S + 9, 0, 1, 12)
        .controller(0, S + 10, 0, 11, 70)
        .controller(0, S + 11, 0, 91, 40)
        .controller(0, S + 12, 0, 93, 20)
        .controller(0, S + 13, 0, 32, 3)
        .controller(0, S + 400, 0, 7, 1) // after the target: not chased
        .controller(1, S + 3, 1, 7, 50)
        .noteOn(1, S + 2000, 1, 1, 1)
        .build();
    h.take();
    ClearControllerCache();
    CacheControllerValue(0xB0, 10, 30); // already sent: not sent again
    LocateSong(S + 200, 1);
    h.runMs(2); // the next wake sends the chased values, playing or not
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"B0 00 01", "B0 20 03", "C0 05 00", "B0 07 64", "B0 5B 28", "B0 01 0C", "B0 0B 46",
                                          "B0 5D 14", "E0 00 42", "B1 07 32"}));
    h.runMs(10);
    EXPECT_EQ(h.take().size(), 0u) << "a chase is sent once";
}

// The 3/4 bar is 3 x 192 = 576 ticks. Beat clicks are 40 softer than the bar click: 127 - 40 = 87,
// 57 in hex.
TEST(MetronomeClick, ACountInBarClicksBarAndBeatNotesBeforeTheSong)
{
    PlaybackHarness h;
    gWhereToStart = 2;
    gWhenToPlayClick.store(1); // first bar only: with a count-in, the count-in bar
    ApplyClickSettings();
    SongBuilder().timeSignature(S, 3, 4).noteOn(0, S, 0, 60, 100).noteOn(0, S + 1500, 0, 1, 1).build();
    h.take();
    SequencerPauseContinue();
    EXPECT_EQ(gPlayerState->nextTick, S - 576);
    EXPECT_EQ(gPlayerState->countInTicks, 576);
    h.play();
    h.runMs(2400);
    const auto sent = h.take();
    // The count-in volume, then three clicks of 24 ticks, then the song.
    EXPECT_EQ(BytesOnly(sent), (Lines{"B9 07 7F", "99 43 7F", "99 43 00", "99 44 57", "99 44 00", "99 44 57", "99 44 00",
                                      "90 3C 64"}));
    ASSERT_EQ(sent.size(), 8u);
    // Times from the start of the count-in bar (tick S - 576): each click
    // at its beat, each ended in the pass of its 24th tick.
    auto at = [](int32_t ticksIn) { return enginetest::WakeMsOfTick(S + ticksIn); };
    // A click's 24th tick is number 23 counted from 0, hence 192 + 23 for the end of the second.
    // Entry 0 only holds the place of the volume message, whose time is not compared.
    const int64_t expectedMs[] = {0, at(0), at(23), at(192), at(192 + 23), at(384), at(384 + 23), at(576)};
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i].ms, expectedMs[i]) << "message " << i;
    gWhereToStart = 0;
    gWhenToPlayClick.store(0);
    ApplyClickSettings();
}

TEST(MetronomeClick, ClickModesChooseTheBarsThatClick)
{
    struct Case {
        int32_t when; // WhenToPlayClick
        int expectedClicks; // note-ons over the first three 4/4 bars without count-in
    };
    const Case cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}};
    for (const Case& c : cases) {
        PlaybackHarness h;
        // The lone note stands ten ticks past the third bar, so the song is still running when the
        // loop below reaches S + 2304.
        SongBuilder().noteOn(0, S + 3 * 768 + 10, 0, 1, 1).build();
        gWhenToPlayClick.store(c.when);
        ApplyClickSettings();
        gPlayerState->clickVelocity = 30; // beat clicks: 30 - 40 held at 1
        h.play();
        while (gPlayerState->nextTick < S + 3 * 768) h.runMs(2);
        int clicks = 0;
        for (const SentMessage& m : h.take()) {
            if (m.bytes[0] != 0x99 || m.bytes[2] == 0) continue;
            ++clicks;
            EXPECT_EQ(m.bytes[2], m.bytes[1] == 67 ? 30 : 1);
        }
        EXPECT_EQ(clicks, c.expectedClicks) << "WhenToPlayClick " << c.when;
        gWhenToPlayClick.store(0);
        ApplyClickSettings();
    }
}

TEST(MetronomeClick, AllNotesOffEndsASoundingClickOnce)
{
    PlaybackHarness h;
    gWhenToPlayClick.store(3);
    ApplyClickSettings();
    SongBuilder().noteOn(0, S + 200, 0, 1, 1).build();
    h.play();
    h.runMs(6);
    EXPECT_EQ(BytesOnly(h.take()), Lines{"99 43 7F"});
    RequestAllNotesOff();
    EXPECT_EQ(BytesOnly(h.take()), Lines{"99 43 00"});
    // The click's own end would fall due about 60 ms in (23 ticks of 2.6 ms); 6 + 60 ms passes
    // that but stays short of the next beat at 500 ms.
    h.runMs(60);
    EXPECT_EQ(h.take().size(), 0u) << "the click's own end is not sent again";
    gWhenToPlayClick.store(0);
    ApplyClickSettings();
}

TEST(MetronomeClick, TheVisualClickFillsTheRingInsteadOfSounding)
{
    PlaybackHarness h;
    SongBuilder().noteOn(0, S + 768 + 10, 0, 1, 1).build();
    gWhatClickOutputUnit.store(3);
    gWhenToPlayClick.store(3);
    ApplyClickSettings();
    h.play();
    while (gPlayerState->nextTick < S + 768) h.runMs(2);
    EXPECT_EQ(h.take().size(), 0u);
    uint32_t beats[8] = {};
    ASSERT_EQ(gPlayerState->clickRing->Read(beats, 8), 1);
    // The 4/4 bar fills eight words: 3 for its first beat, 2 for each of the other three, and a 0
    // after each.
    EXPECT_EQ(std::vector<uint32_t>(beats, beats + 8), (std::vector<uint32_t>{3, 0, 2, 0, 2, 0, 2, 0}));
    gWhatClickOutputUnit.store(0);
    gWhenToPlayClick.store(0);
    ApplyClickSettings();
}

} // namespace
