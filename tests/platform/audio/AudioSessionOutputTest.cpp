#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "support/soundbank/SignalMeasure.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace audio;

TEST(AudioSession, KeepsWhatIsSetAndTellsListeners)
{
    Session& session = Session::shared();
    if (session.isActive()) session.setActive(false);
    EXPECT_EQ(session.setActive(false), kNotActiveErr);
    EXPECT_EQ(session.setActive(true), kNoErr);
    EXPECT_TRUE(session.isActive());

    EXPECT_EQ(session.setPreferredIOBufferDuration(128 / 44100.0), kNoErr);
    EXPECT_EQ(session.preferredIOBufferFrames(), 128);
    EXPECT_EQ(session.setPreferredIOBufferDuration(0), kParamErr);
    EXPECT_EQ(session.preferredIOBufferFrames(), 128);

    std::vector<RouteChangeReason> heard;
    const int token = session.addRouteChangeListener([&](const RouteChange& change) { heard.push_back(change.reason); });
    session.postRouteChange({RouteChangeReason::OldDeviceUnavailable, "Speaker"});
    session.removeRouteChangeListener(token);
    session.postRouteChange({RouteChangeReason::CategoryChange, "Speaker"});
    EXPECT_EQ(heard, std::vector<RouteChangeReason>{RouteChangeReason::OldDeviceUnavailable});

    InterruptionState state = InterruptionState::End;
    session.setInterruptionListener([&](InterruptionState s) { state = s; });
    session.postInterruption(InterruptionState::Begin);
    EXPECT_EQ(state, InterruptionState::Begin);
    session.setInterruptionListener(nullptr);
}

std::atomic<int> gPulls{0};
void CountPull(void*, float* out, int frames, int channels)
{
    std::fill(out, out + frames * channels, 0.25f);
    gPulls.fetch_add(1);
}

TEST(AudioOutput, EachOutputPullsWhileRunningAndNeverAfterStop)
{
    soundbank::UseDummyAudioDriver();
    for (auto make : {&MakeNullOutput, &MakeSdlOutput}) {
        std::unique_ptr<Output> output = make();
        if (output->open(OutputFormat{44100, 2, 256}, CountPull, nullptr) != kNoErr) {
            GTEST_SKIP() << "no audio output: " << output->lastError();
        }
        gPulls = 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(gPulls.load(), 0) << "an output opens paused";
        ASSERT_EQ(output->start(), kNoErr);
        EXPECT_TRUE(output->isRunning());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (gPulls.load() < 5 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GE(gPulls.load(), 5);
        ASSERT_EQ(output->stop(), kNoErr);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const int stopped = gPulls.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(gPulls.load(), stopped);
        output->close();
        EXPECT_FALSE(output->isOpen());
    }
}

}  // namespace
