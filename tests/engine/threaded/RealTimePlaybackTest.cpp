// The sequencer on the real timer thread and the real clock. Bounds are
// generous: the figures belong to the benchmarks.

#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/SynthOutput.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace {

constexpr int32_t S = kSongStartTick;

class RealTimePlayback : public ::testing::Test {
protected:
    // The later tests of the program keep clocks of their own: the engine's
    // timer thread must not go on reading them.
    static void TearDownTestSuite() { StopMIDITimer(); }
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
        gPlayerState->songEnded = 0; // what the update timer clears after an earlier song's end
        synth.clear();
    }
    // Playback ends as the transport ends it, with the notes that still
    // sound: a note left in a track's sounding-note table would be ended
    // again by the next song that uses the track.
    void TearDown() override
    {
        SuspendPlayback();
        RequestAllNotesOff();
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

TEST_F(RealTimePlayback, AfterALocateWhilePlayingNothingFromBeyondTheNewPositionIsSent)
{
    // A note-on every 8 ticks whose note and velocity tell its tick.
    SongBuilder b;
    for (int k = 0; k < 2400; ++k) b.noteOn(k % 60, S + 8 * k, 0, k % 128, k / 128 + 1);
    b.build();
    auto tickOf = [](const std::vector<uint8_t>& m) { return S + 8 * (m[1] + 128 * (m[2] - 1)); };
    std::mt19937 random(14);
    ResumePlayback();
    for (int round = 0; round < 40; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2 + random() % 10));
        ASSERT_EQ(SuspendPlayback(), 1);
        RequestAllNotesOff();
        const size_t before = synth.messageBytes().size();
        const int32_t target = S + static_cast<int32_t>(random() % 18000);
        LocateSong(target, 1);
        const uint64_t resumedMs = GetMilliseconds64();
        ResumePlayback();
        std::this_thread::sleep_for(std::chrono::milliseconds(6));
        // 3145/4096 ticks per 2 ms pass, from the resume to the last look.
        const auto sent = synth.messageBytes();
        const int32_t reached = target + static_cast<int32_t>((GetMilliseconds64() - resumedMs + 4) * 3145 / 8192) + 1;
        for (size_t i = before; i < sent.size(); ++i) {
            const auto& m = sent[i];
            if (m.size() != 3 || m[0] != 0x90 || m[2] == 0) continue;
            EXPECT_GE(tickOf(m), target) << "round " << round;
            EXPECT_LE(tickOf(m), reached) << "round " << round << ": located to " << target;
        }
    }
}

TEST_F(RealTimePlayback, AFaderMovedWhileItsLastValueIsBeingSentEndsOnTheValueSetLast)
{
    SongBuilder().noteOn(0, S + 20000, 0, 1, 1).build();
    PlayerState& s = *gPlayerState;
    constexpr uint8_t kVolume4 = 0xB3;
    std::atomic<bool> inSend{false}, movedAgain{false};
    // Keeps the sequencer inside the send of the first volume it sends until
    // the main thread has moved the fader once more.
    synth.setSendHook([&](const std::vector<uint8_t>& m) {
        if (m[0] != kVolume4 || m[1] != 7 || inSend.exchange(true)) return;
        for (int waited = 0; waited < 2000 && !movedAgain; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto move = [&s](int16_t value) {
        s.pendingVolume[3] = value;
        s.mixerPending.store(1, std::memory_order_release);
    };
    ResumePlayback();
    int16_t value = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!inSend && std::chrono::steady_clock::now() < deadline) move(value = static_cast<int16_t>((value + 1) % 100));
    ASSERT_TRUE(inSend) << "no volume was sent while the fader moved";
    move(120);
    movedAgain = true;
    auto lastVolume = [&] {
        int last = -1;
        for (const auto& m : synth.messageBytes())
            if (m.size() == 3 && m[0] == kVolume4 && m[1] == 7) last = m[2];
        return last;
    };
    for (int waited = 0; waited < 500 && lastVolume() != 120; ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    synth.setSendHook(nullptr);
    EXPECT_EQ(lastVolume(), 120);
}

} // namespace
