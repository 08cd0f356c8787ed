// A generated three-track song (piano, bass, drums; a tempo change, a 3/4
// bar, a reset, a lyric) played under the virtual clock: the output holds
// exactly the expected bytes, each at the wake whose pass reaches its tick.

#include "PassOracle.h"

#include "engine/PlayerState.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using enginetest::HarnessOutput;
using enginetest::PlaybackHarness;
using enginetest::WakeMsOfTick;
constexpr int32_t S = kSongStartTick;

std::string Line(int64_t ms, const std::string& bytes) { return std::to_string(ms) + " " + bytes + "\n"; }

TEST(ThreeTrackSong, PlaysEveryMessageAtTheWakeOfItsTick)
{
    PlaybackHarness h(HarnessOutput::MidiDestination);
    const std::vector<std::pair<int32_t, int32_t>> tempos = {{S, 12000}, {S + 384, 6000}};
    SongBuilder()
        .tempo(S, 12000)
        .tempo(S + 384, 6000)
        .timeSignature(S, 4, 4)
        .timeSignature(S + 768, 3, 4)
        .timeSignature(S + 768 + 576, 4, 4)
        // piano
        .program(0, S, 0, 0)
        .lyric(0, S, "Hel")
        .note(0, S, 96, 0, 60, 100)
        .note(0, S + 768, 96, 0, 64, 90)
        // bass
        .note(1, S, 192, 1, 40, 110)
        // drums: GS Reset, then kicks
        .sysEx(2, S, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7})
        .note(2, S, 48, 9, 36, 120)
        .note(2, S + 192, 48, 9, 36, 120)
        .build();
    gPlayerState->masterFineTuneCents = 10; // re-sent after the reset
    h.play();
    h.runMs(7000);

    const std::string tune = "F0 41 10 42 12 40 00 00 00 04 06 04 32 F7";
    std::string expected;
    const int64_t start = WakeMsOfTick(S, tempos);
    // The SysEx goes out while the tracks are scanned, the tuning after the
    // scan, then the tick's queue with the drum note-on first.
    expected += Line(start, "F0 41 10 42 12 40 00 7F 00 41 F7");
    expected += Line(start, tune);
    expected += Line(start, "99 24 78");
    expected += Line(start, "C0 00");
    expected += Line(start, "90 3C 64");
    expected += Line(start, "91 28 6E");
    expected += Line(WakeMsOfTick(S + 48, tempos), "99 24 00");
    expected += Line(WakeMsOfTick(S + 96, tempos), "90 3C 00");
    // The bass note-off comes from an earlier track, the drum note-on goes first.
    expected += Line(WakeMsOfTick(S + 192, tempos), "99 24 78");
    expected += Line(WakeMsOfTick(S + 192, tempos), "91 28 00");
    expected += Line(WakeMsOfTick(S + 240, tempos), "99 24 00");
    expected += Line(WakeMsOfTick(S + 768, tempos), "90 40 5A");
    expected += Line(WakeMsOfTick(S + 864, tempos), "90 40 00");
    EXPECT_EQ(h.takeText(), expected);

    // At 60 BPM from tick 3456 an eighth note takes 500 ms.
    EXPECT_GT(WakeMsOfTick(S + 864, tempos) - WakeMsOfTick(S + 768, tempos), 495);
    EXPECT_EQ(gPlayerState->songEnded, 1);
    // The lyric reached the lyrics display through the text ring.
    uint64_t entry = 0;
    ASSERT_EQ(gPlayerState->textRing->Read(&entry, 1), 1);
    EXPECT_EQ(UnpackTextEventStamp(entry).tick, static_cast<uint32_t>(S));
}

TEST(ThreeTrackSong, BeatCountersFollowTheSignatureChanges)
{
    PlaybackHarness h;
    SongBuilder()
        .timeSignature(S, 4, 4)
        .timeSignature(S + 768, 3, 4)
        .timeSignature(S + 768 + 576, 4, 4)
        .note(0, S, 3000, 0, 60, 100)
        .build();
    h.play();
    struct Probe {
        int32_t tick;
        uint16_t beatsPerBar, beatInBar;
    };
    // Counters as they stand once the tick has been played.
    const Probe probes[] = {{S + 700, 4, 3}, {S + 768 + 10, 3, 0}, {S + 768 + 400, 3, 2}, {S + 768 + 576 + 200, 4, 1}};
    for (const Probe& p : probes) {
        while (gPlayerState->nextTick <= p.tick) h.runMs(2);
        EXPECT_EQ(gPlayerState->beatsPerBar, p.beatsPerBar) << p.tick;
        EXPECT_EQ(gPlayerState->beatInBar, p.beatInBar) << p.tick;
    }
}

} // namespace
