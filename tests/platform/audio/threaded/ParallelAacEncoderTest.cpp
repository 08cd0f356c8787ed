// The AAC encoder that codes a stream in segments on several cores: the packets it hands
// on, against one encoder coding the whole stream, whatever the number of workers.
#include "platform/audio/ParallelAacEncoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace audio;

constexpr int64_t kSegmentSamples = kAacSegmentFrames * kAacFrameSamples;

// Two channels of a tone that steps to a new pitch every 0.3 s.
std::vector<int16_t> Tone(int64_t frames)
{
    std::vector<int16_t> interleaved(static_cast<size_t>(frames) * 2);
    double phase = 0;
    for (int64_t f = 0; f < frames; ++f) {
        phase += 2 * M_PI * (300.0 + 97.0 * static_cast<double>((f / 13230) % 7)) / 44100.0;
        interleaved[2 * f] = static_cast<int16_t>(std::lround(12000 * std::sin(phase)));
        interleaved[2 * f + 1] = static_cast<int16_t>(std::lround(9000 * std::sin(1.5 * phase)));
    }
    return interleaved;
}

std::vector<AacPacket> EncodeInSegments(const std::vector<int16_t>& interleaved, int threads)
{
    std::vector<AacPacket> packets;
    ParallelAacEncoder encoder({}, [&](const AacPacket& packet) {
        packets.push_back(packet);
        return kNoErr;
    }, threads);
    const auto frames = static_cast<int64_t>(interleaved.size() / 2);
    std::vector<int16_t> left, right;
    for (int64_t done = 0; done < frames;) {
        const int64_t count = std::min<int64_t>(4096, frames - done);  // as the render hands them over
        left.resize(static_cast<size_t>(count));
        right.resize(static_cast<size_t>(count));
        for (int64_t f = 0; f < count; ++f) {
            left[f] = interleaved[2 * (done + f)];
            right[f] = interleaved[2 * (done + f) + 1];
        }
        const int16_t* channels[2] = {left.data(), right.data()};
        EXPECT_EQ(encoder.write(static_cast<uint32_t>(count), channels), kNoErr);
        done += count;
    }
    EXPECT_EQ(encoder.finish(), kNoErr);
    return packets;
}

std::vector<AacPacket> EncodeWhole(const std::vector<int16_t>& interleaved)
{
    const auto frames = static_cast<int64_t>(interleaved.size() / 2);
    std::vector<AacPacket> packets;
    const std::atomic<bool> stop{false};
    EXPECT_EQ(EncodeAacSegment({}, AacSegment{0, frames, 0, frames, true}, interleaved.data(), stop, packets), kNoErr);
    return packets;
}

// The packets stand for the same audio as one encoder's: the same timestamps and lengths,
// none lost or doubled at a join, the encoder's delay at the start only. Streams that end
// inside a segment, on a join, and inside a segment's post-roll.
TEST(ParallelAacEncoder, HandsOnThePacketsOfAWholeEncodeInOrder)
{
    for (int64_t frames : {int64_t{1000}, kSegmentSamples - 1, kSegmentSamples, kSegmentSamples + 1500, 3 * kSegmentSamples + 777}) {
        SCOPED_TRACE(frames);
        const std::vector<int16_t> tone = Tone(frames);
        const std::vector<AacPacket> whole = EncodeWhole(tone);
        const std::vector<AacPacket> joined = EncodeInSegments(tone, 3);
        ASSERT_EQ(joined.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(joined[i].pts, whole[i].pts) << "packet " << i;
            ASSERT_EQ(joined[i].duration, whole[i].duration) << "packet " << i;
        }
        if (frames <= kSegmentSamples) {
            for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(joined[i].data, whole[i].data) << "packet " << i;
        }
    }
}

// Each segment is coded from its own audio alone, so the file is the same bytes whichever
// worker took which segment first.
TEST(ParallelAacEncoder, TheSameStreamGivesTheSameBytesOnAnyNumberOfWorkers)
{
    const std::vector<int16_t> tone = Tone(4 * kSegmentSamples + 5000);
    const std::vector<AacPacket> one = EncodeInSegments(tone, 1);
    const std::vector<AacPacket> many = EncodeInSegments(tone, 6);
    ASSERT_EQ(one.size(), many.size());
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].pts, many[i].pts);
        ASSERT_EQ(one[i].data, many[i].data) << "packet " << i;
    }
}

TEST(ParallelAacEncoder, AFailureToTakeAPacketStopsTheEncodingWithIt)
{
    int taken = 0;
    ParallelAacEncoder encoder({}, [&](const AacPacket&) { return ++taken == 10 ? kPermissionsErr : kNoErr; }, 2);
    const std::vector<int16_t> silence(4096);
    const int16_t* channels[2] = {silence.data(), silence.data()};
    Status status = kNoErr;
    for (int block = 0; block < 400 && status == kNoErr; ++block) status = encoder.write(4096, channels);
    if (status == kNoErr) status = encoder.finish();
    EXPECT_EQ(status, kPermissionsErr);
    EXPECT_EQ(taken, 10);
    EXPECT_EQ(encoder.write(4096, channels), kPermissionsErr);
}

}  // namespace
