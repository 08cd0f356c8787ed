/*
 * Tests the shared audio session and the outputs that pull sound through a callback. The session
 * is one object for the whole process, so its test first brings it to a known inactive state and
 * detaches its listeners again. The output test judges silence by comparison: a second, running
 * output keeps counting while the first one's counter has to stand still.
 */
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
    // Another test may have left the shared session active, and then the next line would not get
    // its error.
    if (session.isActive()) session.setActive(false);
    EXPECT_EQ(session.setActive(false), kNotActiveErr);
    EXPECT_EQ(session.setActive(true), kNoErr);
    EXPECT_TRUE(session.isActive());

    // 128 frames at 44100 Hz last about 2.9 ms, and converting back must not lose a frame to
    // rounding.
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

    // Starts as End, so a Begin seen below can only have come from the listener.
    InterruptionState state = InterruptionState::End;
    session.setInterruptionListener([&](InterruptionState s) { state = s; });
    session.postInterruption(InterruptionState::Begin);
    EXPECT_EQ(state, InterruptionState::Begin);
    // The listener refers to a local variable, which the shared session would outlive.
    session.setInterruptionListener(nullptr);
}

// Counts the pulls into the output's own counter (its user data).
void CountPull(void* pulls, float* out, int frames, int channels)
{
    std::fill(out, out + frames * channels, 0.25f);
    static_cast<std::atomic<int>*>(pulls)->fetch_add(1);
}

// Waits (a busy machine's time at most) until `pulls` has grown by `count`; whether it did.
bool PullsGrow(const std::atomic<int>& pulls, int count)
{
    // Counts from the value at entry, so earlier pulls do not help reach the target.
    const int target = pulls.load() + count;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pulls.load() < target && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return pulls.load() >= target;
}

// A null output runs beside the one looked at (SDL opens one device at a
// time): its pulls tell that time has passed in which the other would have
// pulled, had it been running.
TEST(AudioOutput, EachOutputPullsWhileRunningAndNeverAfterStop)
{
    soundbank::UseDummyAudioDriver();
    // The null output goes first, so a machine without an SDL device skips only after the null one
    // has been checked.
    for (auto make : {&MakeNullOutput, &MakeSdlOutput}) {
        std::unique_ptr<Output> output = make(), beside = MakeNullOutput();
        std::atomic<int> pulls{0}, besidePulls{0};
        if (output->open(OutputFormat{44100, 2, 256}, CountPull, &pulls) != kNoErr) {
            GTEST_SKIP() << "no audio output: " << output->lastError();
        }
        ASSERT_EQ(beside->open(OutputFormat{44100, 2, 256}, CountPull, &besidePulls), kNoErr) << beside->lastError();
        ASSERT_EQ(beside->start(), kNoErr);
        ASSERT_TRUE(PullsGrow(besidePulls, 5));
        EXPECT_EQ(pulls.load(), 0) << "an output opens paused";
        ASSERT_EQ(output->start(), kNoErr);
        EXPECT_TRUE(output->isRunning());
        EXPECT_TRUE(PullsGrow(pulls, 5));
        ASSERT_EQ(output->stop(), kNoErr);
        // Read once stop() has returned; a single later pull would make the counts differ.
        const int stopped = pulls.load();
        ASSERT_TRUE(PullsGrow(besidePulls, 5));
        EXPECT_EQ(pulls.load(), stopped);
        output->close();
        EXPECT_FALSE(output->isOpen());
        beside->close();
    }
}

}  // namespace
