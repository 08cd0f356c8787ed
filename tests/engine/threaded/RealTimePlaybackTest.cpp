// The sequencer on the real timer thread and the real clock. Bounds are
// generous: the figures belong to the benchmarks.

#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/SynthOutput.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr int32_t S = kSongStartTick;

class RealTimePlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureSongStore());
        if (!IsMIDITimerRunning()) {
            ASSERT_EQ(StartMIDITimer(), 0);
        }
        SetMIDITimerPeriod(5);
        gWhatMidiManager.store(kOutputSynth);
        ASSERT_EQ(InitializeOndrelSynth("recording"), 1);
        gPlayerState->stopAtSongEnd = 1;
        synth.clear();
    }
    void TearDown() override
    {
        SuspendPlayback();
        ShutdownOndrelSynth();
    }

    synthkit_test::RecordingSynth synth;
    synthkit_test::RecordingSynth::Installed installed{synth};
};

TEST_F(RealTimePlayback, SongTimeKeepsPaceWithTheClockWithoutDrift)
{
    SongBuilder().note(0, S, 10, 0, 60, 100).noteOn(0, S + 20000, 0, 1, 1).build();
    const uint64_t startMs = GetMilliseconds64();
    ResumePlayback();
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const int32_t tick = gPlayerState->nextTick;
    const uint64_t elapsedMs = GetMilliseconds64() - startMs;
    SuspendPlayback();
    // 3145/4096 ticks per 2 ms pass at 120 BPM; a wake is at most one period
    // (5 ms, about 2 ticks) behind the clock; the rest is room for a loaded
    // machine. Drift would grow with the 10 s, far past this.
    const double expected = static_cast<double>(elapsedMs) / 2.0 * 3145.0 / 4096.0;
    EXPECT_NEAR(static_cast<double>(tick - S), expected, 20.0);
    const auto sent = synth.messageBytes();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x90, 60, 100}));
}

TEST_F(RealTimePlayback, ARequestIsServedWithinAFewPassesAndItsMessagesArriveInOrder)
{
    SongBuilder().noteOn(0, S + 20000, 0, 1, 1).build();
    ResumePlayback();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    synth.clear();
    const auto start = std::chrono::steady_clock::now();
    RequestControllerReset(0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 50);
    const auto sent = synth.messageBytes();
    ASSERT_EQ(sent.size(), 1u + 16u * 5u + 16u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{0xE0, 0, 64}));
    EXPECT_EQ(sent.back(), (std::vector<uint8_t>{0xBF, 121, 0}));
}

TEST_F(RealTimePlayback, SuspendReturnsOnlyAfterThePassInProgressHasFinished)
{
    SongBuilder b;
    for (int i = 0; i < 4000; ++i) b.note(i % 60, S + i, 1, i % 16, 30 + i % 60, 100);
    b.build();
    for (int round = 0; round < 20; ++round) {
        ResumePlayback();
        std::this_thread::sleep_for(std::chrono::milliseconds(7));
        ASSERT_EQ(SuspendPlayback(), 1);
        const size_t atSuspend = synth.messageBytes().size();
        std::this_thread::sleep_for(std::chrono::milliseconds(12));
        // Requests are still served while suspended; nothing else is sent.
        EXPECT_EQ(synth.messageBytes().size(), atSuspend) << "round " << round;
    }
    EXPECT_EQ(SuspendPlayback(), 0) << "already stopped";
}

TEST_F(RealTimePlayback, TheSongEndsNotesOffAreServedBeforeAnEditMayStart)
{
    SongBuilder().noteOn(0, S, 0, 60, 100).noteOn(0, S + 20, 0, 62, 100).build(); // ends at S + 768
    gPlayerState->songEnd = S + 30;
    ResumePlayback();
    while (!gPlayerState->songEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SuspendPlayback(); // as a load of the next song does first
    const auto sent = synth.messageBytes();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{0x80, 60, 64}));
    EXPECT_EQ(sent[3], (std::vector<uint8_t>{0x80, 62, 64}));
}

TEST_F(RealTimePlayback, TheTimerRunsThePassesItsLatenessCallsFor)
{
    SongBuilder().noteOn(0, S + 20000, 0, 1, 1).build();
    const uint64_t due = gPlayerState->passDueMs;
    const uint64_t startMs = GetMilliseconds64();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const uint64_t advanced = gPlayerState->passDueMs - due;
    const uint64_t elapsedMs = GetMilliseconds64() - startMs;  // 200, or more on a loaded machine
    // Woken every 5 ms, each wake runs the 2 ms passes that fell due.
    EXPECT_NEAR(static_cast<double>(advanced), static_cast<double>(elapsedMs), 12.0);
}

} // namespace
