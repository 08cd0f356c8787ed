// The AAC encoder that codes a stream on as many cores as it takes: the packets it hands
// on, against one encoder coding the whole stream, with the stream cut or not.
#include "platform/audio/ParallelAacEncoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace audio;

constexpr int64_t kSecond = 44100;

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

// The stream written as the render hands it over, 4096 frames at a time; the stream is cut
// once each position in `cuts` has been written (those that fall inside a block at its end).
std::vector<AacPacket> Encode(const std::vector<int16_t>& interleaved, int encoders, const std::vector<int64_t>& cuts = {},
                              int* segments = nullptr)
{
    std::vector<AacPacket> packets;
    ParallelAacEncoder encoder({}, [&](const AacPacket& packet) {
        packets.push_back(packet);
        return kNoErr;
    }, encoders);
    const auto frames = static_cast<int64_t>(interleaved.size() / 2);
    std::vector<int16_t> left, right;
    auto cut = cuts.begin();
    for (int64_t done = 0; done < frames;) {
        int64_t count = std::min<int64_t>(4096, frames - done);
        if (cut != cuts.end()) count = std::min(count, *cut - done);
        left.resize(static_cast<size_t>(count));
        right.resize(static_cast<size_t>(count));
        for (int64_t f = 0; f < count; ++f) {
            left[f] = interleaved[2 * (done + f)];
            right[f] = interleaved[2 * (done + f) + 1];
        }
        const int16_t* channels[2] = {left.data(), right.data()};
        EXPECT_EQ(encoder.write(static_cast<uint32_t>(count), channels), kNoErr);
        done += count;
        if (cut != cuts.end() && done == *cut) {
            EXPECT_TRUE(encoder.cut()) << "at " << done;
            ++cut;
        }
    }
    EXPECT_EQ(encoder.finish(), kNoErr);
    if (segments) *segments = encoder.segments();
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

// A stream one encoder keeps up with is coded once, whole: the file is what one encoder
// over the whole stream gives, to the byte. Streams shorter than a frame, of whole frames,
// and ending inside one.
TEST(ParallelAacEncoder, OneEncoderCodesTheStreamAsAWholeEncodeDoes)
{
    for (int64_t frames : {int64_t{1000}, int64_t{5 * 1024}, 3 * kSecond + 777}) {
        SCOPED_TRACE(frames);
        const std::vector<int16_t> tone = Tone(frames);
        const std::vector<AacPacket> whole = EncodeWhole(tone);
        int segments = 0;
        const std::vector<AacPacket> ours = Encode(tone, 1, {}, &segments);
        EXPECT_EQ(segments, 1);
        ASSERT_EQ(ours.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(ours[i].pts, whole[i].pts) << "packet " << i;
            ASSERT_EQ(ours[i].duration, whole[i].duration) << "packet " << i;
            ASSERT_EQ(ours[i].data, whole[i].data) << "packet " << i;
        }
    }
}

// Cut into segments, the packets stand for the same audio as one encoder's: the same
// timestamps and lengths, none lost or doubled at a join, the encoder's delay at the start
// only. Cuts a frame apart, a stream that ends a frame after a cut (inside the segment's
// post-roll) and one that ends on a cut; a cut into the first frames, before any pre-roll.
TEST(ParallelAacEncoder, CutsLoseNoPacketAndDoubleNone)
{
    struct Case {
        int64_t frames;
        std::vector<int64_t> cuts;
    };
    const Case cases[] = {
        {6 * kSecond + 333, {2 * 1024, 40 * 1024, 41 * 1024, 200 * 1024}},
        {200 * 1024 + 900, {100 * 1024, 200 * 1024}},
        {200 * 1024, {100 * 1024, 200 * 1024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        const std::vector<int16_t> tone = Tone(c.frames);
        const std::vector<AacPacket> whole = EncodeWhole(tone);
        int segments = 0;
        const std::vector<AacPacket> joined = Encode(tone, 8, c.cuts, &segments);
        EXPECT_EQ(segments, static_cast<int>(c.cuts.size()) + 1);
        ASSERT_EQ(joined.size(), whole.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(joined[i].pts, whole[i].pts) << "packet " << i;
            ASSERT_EQ(joined[i].duration, whole[i].duration) << "packet " << i;
        }
        // Up to the first cut the first segment is a whole encode's start, to the byte.
        for (size_t i = 0; i < whole.size() && whole[i].pts + 2 * 1024 < c.cuts.front(); ++i) {
            ASSERT_EQ(joined[i].data, whole[i].data) << "packet " << i;
        }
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
