// The audio layer's file writers, read back with its reader and probed with ffprobe.
#include "platform/audio/AudioFileReader.h"
#include "platform/audio/AudioFileWriter.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace audio;

StreamDescription Pcm(double rate, uint32_t channels, uint32_t bits, uint32_t flags)
{
    StreamDescription d;
    d.sampleRate = rate;
    d.formatID = kFormatLinearPCM;
    d.formatFlags = flags;
    d.channelsPerFrame = channels;
    d.bitsPerChannel = bits;
    d.framesPerPacket = 1;
    d.bytesPerFrame = d.bytesPerPacket = bits / 8 * channels;
    return d;
}

StreamDescription Client(double rate, uint32_t channels)
{
    StreamDescription d = Pcm(rate, channels, 16, kFormatFlagIsSignedInteger | kFormatFlagIsNonInterleaved);
    d.bytesPerFrame = d.bytesPerPacket = 2;
    return d;
}

// Two channels of a 441 Hz sine, the right one at half the level.
std::vector<std::vector<int16_t>> Sine(uint32_t frames)
{
    std::vector<std::vector<int16_t>> planes(2, std::vector<int16_t>(frames));
    for (uint32_t f = 0; f < frames; ++f) {
        const double s = std::sin(2 * M_PI * 441.0 * f / 44100.0);
        planes[0][f] = static_cast<int16_t>(std::lround(16000 * s));
        planes[1][f] = static_cast<int16_t>(std::lround(8000 * s));
    }
    return planes;
}

StreamDescription AacStereo()
{
    StreamDescription aac;
    aac.sampleRate = 44100;
    aac.formatID = kFormatMPEG4AAC;
    aac.formatFlags = kMPEG4ObjectAACLowComplexity;
    aac.channelsPerFrame = 2;
    aac.framesPerPacket = 1024;
    return aac;
}

Status WriteFile(const std::string& path, uint32_t type, const StreamDescription& format, uint32_t frames,
                 const char* title = nullptr)
{
    Status status = kNoErr;
    auto writer = AudioFileWriter::Create(path, type, format, &status);
    if (!writer) return status;
    if ((status = writer->setClientFormat(Client(format.sampleRate, 2)))) return status;
    if (title && (status = writer->setInfo("title", title))) return status;
    const auto planes = Sine(frames);
    const int16_t* channels[2] = {planes[0].data(), planes[1].data()};
    if ((status = writer->write(frames, channels))) return status;
    return writer->close();
}

class AudioFileWriterTest : public ::testing::Test {
protected:
    soundbank::BankFolder folder_;
};

TEST_F(AudioFileWriterTest, EveryPcmTypeReadsBackAsWritten)
{
    const uint32_t bigEndian = kFormatFlagIsBigEndian | kFormatFlagIsSignedInteger | kFormatFlagIsPacked;
    struct Case { const char* name; uint32_t type; StreamDescription format; bool lossless; };
    StreamDescription ima4;
    ima4.sampleRate = 44100;
    ima4.formatID = kFormatIMA4;
    ima4.channelsPerFrame = 2;
    const Case cases[] = {
        {"a.aiff", kFileTypeAIFF, Pcm(44100, 2, 16, bigEndian), true},
        {"a.wav", kFileTypeWAVE, Pcm(44100, 2, 24, kFormatFlagIsSignedInteger | kFormatFlagIsPacked), true},
        {"a.au", kFileTypeNext, Pcm(44100, 2, 16, bigEndian), true},
        {"a.caf", kFileTypeCAF, Pcm(44100, 2, 32, bigEndian), true},
        {"a.sd2", kFileTypeSoundDesigner2, Pcm(44100, 2, 16, bigEndian), true},
        {"a.aifc", kFileTypeAIFC, ima4, false},
        {"mono.aiff", kFileTypeAIFF, Pcm(44100, 1, 16, bigEndian), true},  // the file takes the first channel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder_.file(c.name).string();
        ASSERT_EQ(WriteFile(path, c.type, c.format, 5000), kNoErr);
        AudioFileReader reader;
        ASSERT_EQ(reader.open(path), kNoErr);
        EXPECT_EQ(reader.fileFormat().channelsPerFrame, c.format.channelsPerFrame);
        EXPECT_EQ(reader.fileFormat().sampleRate, 44100.0);
        int64_t frames = 0;
        ASSERT_EQ(reader.lengthFrames(&frames), kNoErr);
        EXPECT_GE(frames, 5000);
        EXPECT_LT(frames, 5000 + 64);  // IMA4 fills its last block of 64
        const uint32_t channels = c.format.channelsPerFrame;
        std::vector<int16_t> back(5000 * channels);
        uint32_t got = 5000;
        ASSERT_EQ(reader.read(&got, back.data(), back.size() * 2), kNoErr);
        ASSERT_EQ(got, 5000u);
        const auto planes = Sine(5000);
        for (uint32_t f = 0; f < 5000; f += 97) {
            for (uint32_t ch = 0; ch < channels; ++ch) {
                const int tolerance = c.lossless ? 0 : 1200;
                ASSERT_NEAR(back[f * channels + ch], planes[ch][f], tolerance) << "frame " << f << " channel " << ch;
            }
        }
    }
}

TEST_F(AudioFileWriterTest, TypesAndFormatsThatCannotBeWrittenAreRefused)
{
    const std::string path = folder_.file("x").string();
    Status status = kNoErr;
    EXPECT_EQ(AudioFileWriter::Create(path, FourChar("MPG3"), Pcm(44100, 2, 16, 12), &status), nullptr);
    EXPECT_EQ(status, kUnsupportedFileTypeErr);
    EXPECT_EQ(AudioFileWriter::Create(path, kFileTypeWAVE, Pcm(44100, 2, 12, 12), &status), nullptr);
    EXPECT_EQ(status, kUnsupportedDataFormatErr);
    StreamDescription aac;
    aac.formatID = kFormatMPEG4AAC;
    aac.sampleRate = 1000;
    aac.channelsPerFrame = 2;
    EXPECT_EQ(AudioFileWriter::Create(path, kFileTypeM4A, aac, &status), nullptr);
    EXPECT_EQ(status, kUnsupportedDataFormatErr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The system's own reason reaches the writer's status and the words for it: a folder that
// is not there, a disk that is full (the full device, which refuses every write).
TEST_F(AudioFileWriterTest, ASystemCallsFailureIsItsErrnoAndTheSystemsSentence)
{
    struct Case {
        const char* what;
        std::string path;
        uint32_t type;
        StreamDescription format;
        int error;
    } cases[] = {
        {"no folder, AIFF", folder_.file("no/such/folder.aiff").string(), kFileTypeAIFF, Pcm(44100, 2, 16, 14), ENOENT},
        {"no folder, AAC", folder_.file("no/such/folder.m4a").string(), kFileTypeM4A, AacStereo(), ENOENT},
        {"full disk, AAC", "/dev/full", kFileTypeM4A, AacStereo(), ENOSPC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Status status = WriteFile(c.path, c.type, c.format, 100000);
        EXPECT_EQ(status, c.error);
        EXPECT_EQ(FailureText("cannot write", status), std::string("cannot write: ") + std::strerror(c.error));
    }
    EXPECT_EQ(FailureText("cannot write", kPermissionsErr), "cannot write (error 'prm?')");
}

TEST_F(AudioFileWriterTest, AacInMpeg4IsLowComplexityWithItsTitleAndLength)
{
    const StreamDescription aac = AacStereo();
    const std::string path = folder_.file("song.m4a").string();
    ASSERT_EQ(WriteFile(path, kFileTypeM4A, aac, 100000, "Grüße — 夜の歌"), kNoErr);
    const std::string probe = soundbank::ProbeAudio(path);
    if (probe.empty()) GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_EQ(soundbank::ProbeValue(probe, "codec_name"), "aac");
    EXPECT_EQ(soundbank::ProbeValue(probe, "profile"), "LC");
    EXPECT_EQ(soundbank::ProbeValue(probe, "sample_rate"), "44100");
    EXPECT_EQ(soundbank::ProbeValue(probe, "channels"), "2");
    EXPECT_EQ(soundbank::ProbeValue(probe, "TAG:title"), "Grüße — 夜の歌");
    const double seconds = std::stod(soundbank::ProbeValue(probe, "duration"));
    EXPECT_NEAR(seconds * 44100, 100000, 2048);
    // The index stands before the audio.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    std::vector<char> head(4096);
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    const std::string text(head.begin(), head.end());
    EXPECT_LT(text.find("moov"), text.find("mdat"));
}

// A song handed over in the export's blocks, which never fall on the encoder's frames,
// comes back whole: every frame in its place and none lost or doubled.
TEST_F(AudioFileWriterTest, AacOfASongWrittenInBlocksComesBackWhole)
{
    const StreamDescription aac = AacStereo();
    // 25 s of a tone that steps to a new pitch every 0.3 s, so that a frame out of place shows.
    constexpr uint32_t kFrames = 25 * 44100 + 123;
    std::vector<std::vector<int16_t>> planes(2, std::vector<int16_t>(kFrames));
    double phase = 0;
    for (uint32_t f = 0; f < kFrames; ++f) {
        phase += 2 * M_PI * (300.0 + 97.0 * ((f / 13230) % 7)) / 44100.0;
        planes[0][f] = static_cast<int16_t>(std::lround(12000 * std::sin(phase)));
        planes[1][f] = static_cast<int16_t>(std::lround(9000 * std::sin(1.5 * phase)));
    }
    const std::string path = folder_.file("long.m4a").string();
    {
        Status status = kNoErr;
        auto writer = AudioFileWriter::Create(path, kFileTypeM4A, aac, &status);
        ASSERT_TRUE(writer) << status;
        ASSERT_EQ(writer->setClientFormat(Client(44100, 2)), kNoErr);
        for (uint32_t done = 0; done < kFrames; done += 4096) {  // as the export hands them over
            const int16_t* channels[2] = {planes[0].data() + done, planes[1].data() + done};
            ASSERT_EQ(writer->write(std::min<uint32_t>(4096, kFrames - done), channels), kNoErr);
        }
        ASSERT_EQ(writer->close(), kNoErr);
    }
    const std::vector<int16_t> decoded = soundbank::DecodeAudio(path);
    if (decoded.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    // The decoder gives the last frame whole, as it does for any AAC file.
    ASSERT_GE(decoded.size(), 2u * kFrames);
    ASSERT_LT(decoded.size(), 2u * (kFrames + 1024));
    // Signal to error in each 1024-frame block (the first and last hold the encoder's edges).
    double worst = 1e9;
    size_t worstBlock = 0;
    for (size_t block = 1; block + 1 < kFrames / 1024; ++block) {
        double signal = 0, error = 0;
        for (size_t f = block * 1024; f < (block + 1) * 1024; ++f) {
            for (int c = 0; c < 2; ++c) {
                const double x = planes[c][f];
                signal += x * x;
                error += (decoded[2 * f + c] - x) * (decoded[2 * f + c] - x);
            }
        }
        const double snr = 10 * std::log10(signal / std::max(error, 1.0));
        if (snr < worst) {
            worst = snr;
            worstBlock = block;
        }
    }
    // A block lost or out of place falls below 0 dB; the encoder's own blocks of this tone
    // come down to about 30 dB, wherever its segments start.
    EXPECT_GT(worst, 25.0) << "block " << worstBlock;
}

}  // namespace
