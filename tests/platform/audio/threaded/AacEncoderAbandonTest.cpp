// A cancelled export stops its AAC encoders from the main thread while the render's
// thread is inside a write, waiting for them to make room.
#include "platform/audio/ParallelAacEncoder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using namespace audio;

TEST(AacEncoderAbandon, AWriteWaitingForTheWorkersReturnsAtOnce)
{
    std::atomic<int> packets{0};
    ParallelAacEncoder encoder({}, [&](const AacPacket&) {
        ++packets;
        return kNoErr;
    }, 1);
    // One worker and an endless stream: the writer soon waits for room on every segment.
    std::future<Status> writer = std::async(std::launch::async, [&] {
        const std::vector<int16_t> silence(4096);
        const int16_t* channels[2] = {silence.data(), silence.data()};
        Status status = kNoErr;
        while (status == kNoErr) status = encoder.write(4096, channels);
        return status;
    });
    while (packets.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    encoder.abandon();
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the write still waits";
    EXPECT_EQ(writer.get(), kFileNotOpenErr);
    EXPECT_EQ(encoder.finish(), kFileNotOpenErr);
}

}  // namespace
