/*
 * Writes short sine files with libsndfile and reads them back through CExtAudioFileRead, checking
 * formats, lengths, positions, tags and errors. The files go into the fixture's folder with a
 * known rate, channel count and duration, and the expected frame counts are worked out from those.
 * The frame count given to Read is both the request and the result, so it is set again before
 * another read. The readAll helper needs a reader that is already open, because it sizes its block
 * from the channel count.
 */
#include "engine/ExtAudioFileRead.h"

#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>

namespace {

// A sine of `frequency` on every channel, as 16-bit PCM in the given libsndfile format.
bool WriteSine(const std::filesystem::path& path, int format, int rate, int channels, double seconds,
                double frequency = 441.0)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const auto frames = static_cast<sf_count_t>(seconds * rate);
    std::vector<short> samples(static_cast<size_t>(frames * channels));
    for (sf_count_t f = 0; f < frames; ++f) {
        // The peak of 12000 stays inside the 16-bit range and fixes the level the conversion test
        // expects: 12000 / 32768 / sqrt(2), about 0.259.
        const auto value = static_cast<short>(std::lround(12000 * std::sin(2 * M_PI * frequency * static_cast<double>(f) / rate)));
        for (int c = 0; c < channels; ++c) samples[static_cast<size_t>(f * channels + c)] = value;
    }
    sf_writef_short(file, samples.data(), frames);
    sf_set_string(file, SF_STR_TITLE, "Sine");
    sf_close(file);
    return true;
}


class AudioFileRead : public ::testing::Test {
protected:
    std::filesystem::path sine(const char* name, int rate, int channels, double seconds = 1.0,
                               int format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16)
    {
        const auto path = folder_.file(name);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a path.
        EXPECT_TRUE(WriteSine(path, format, rate, channels, seconds));
        return path;
    }

    // Every client frame of the file, read in blocks of 4096.
    std::vector<int16_t> readAll(CExtAudioFileRead& reader)
    {
        std::vector<int16_t> all;
        std::vector<int16_t> block(4096 * static_cast<size_t>(reader.GetChannels()));
        for (;;) {
            uint32_t frames = 4096;
            // The size is given in bytes, two for each 16-bit sample: a stereo block is 4096 * 2
            // samples, or 16384 bytes.
            EXPECT_EQ(reader.Read(&frames, block.data(), static_cast<uint32_t>(block.size() * 2)), 0);
            // The end of the file is a successful read of zero frames, so a short block before it
            // is still kept.
            if (frames == 0) break;
            all.insert(all.end(), block.begin(), block.begin() + frames * reader.GetChannels());
        }
        return all;
    }

    soundbank::BankFolder folder_;
};

TEST_F(AudioFileRead, AClosedReaderIsOneFrameLongAndReadsNothing)
{
    CExtAudioFileRead reader;
    EXPECT_EQ(reader.GetLengthInFrames(), 1u);
    EXPECT_EQ(reader.GetSampleRate(), 44100.0);
    int16_t buffer[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint32_t frames = 4;
    // Four stereo frames of 16 bits fill the 16 bytes exactly. The failed read must still set the
    // count to 0 and overwrite the ones, down to the last sample.
    EXPECT_NE(reader.Read(&frames, buffer, sizeof buffer), 0);
    EXPECT_EQ(frames, 0u);
    EXPECT_EQ(buffer[7], 0);
    EXPECT_EQ(reader.Close(), 0);
}

TEST_F(AudioFileRead, OpenUrlNeverRaisesTheFilesRateOrChannels)
{
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(sine("mono.aiff", 22050, 1).string(), 44100, 2, 16), 0);
    EXPECT_EQ(reader.GetSampleRate(), 22050.0);
    EXPECT_EQ(reader.GetChannels(), 1);
    EXPECT_TRUE(reader.IsSameSampleRate());
    EXPECT_EQ(reader.GetClientFormat()->formatFlags, 12u);
    EXPECT_EQ(reader.GetLengthInFrames(), 22050u);
    EXPECT_EQ(readAll(reader).size(), 22050u);
}

TEST_F(AudioFileRead, AnAskedFormatIsConvertedFromTheFiles)
{
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURLWithFormat(sine("mono.aiff", 22050, 1).string(), 44100, 2, 16), 0);
    EXPECT_FALSE(reader.IsSameSampleRate());
    EXPECT_EQ(reader.GetLengthInFrames(), 44100u);
    const std::vector<int16_t> all = readAll(reader);
    // The length reported is exact, while the frames delivered may differ by up to 64 once the
    // rate is doubled.
    EXPECT_NEAR(static_cast<double>(all.size() / 2), 44100.0, 64.0);
    std::vector<float> left = soundbank::LeftChannel(all, 2);
    EXPECT_NEAR(soundbank::MeasureFrequency(left, 44100), 441.0, 0.5);
    EXPECT_NEAR(soundbank::Rms(left), 12000 / 32768.0 / std::sqrt(2.0), 0.01);  // mono at full level on both sides
    for (size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << "frame " << i / 2;
}

TEST_F(AudioFileRead, AReadTakesWhatFitsAndSilencesTheRest)
{
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(sine("stereo.aiff", 44100, 2, 0.1).string(), 44100, 2, 16), 0);
    std::vector<int16_t> buffer(4096, 0x5555);
    uint32_t frames = 4096;
    // 8192 bytes hold 8192 / 4 = 2048 stereo frames, so the buffer size limits this read, not the
    // 4096 frames asked for.
    ASSERT_EQ(reader.Read(&frames, buffer.data(), 8192), 0);
    EXPECT_EQ(frames, 2048u);
    EXPECT_EQ(reader.GetPosition(), 2048u);
    // 4410 frames in all: the third read gets the last 314 and silence after them.
    frames = 4096;
    ASSERT_EQ(reader.Read(&frames, buffer.data(), 8192), 0);
    // Refilled so that zeros at the end can only come from the last read.
    std::fill(buffer.begin(), buffer.end(), 0x5555);
    frames = 4096;
    ASSERT_EQ(reader.Read(&frames, buffer.data(), 8192), 0);
    EXPECT_EQ(frames, 4410u - 4096u);
    // The 314 frames take the first 628 samples; the remaining 3468 must be zero.
    EXPECT_TRUE(std::all_of(buffer.begin() + frames * 2, buffer.end(), [](int16_t s) { return s == 0; }));
}

TEST_F(AudioFileRead, EightBitSilenceIsTheMidpoint)
{
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(sine("short.aiff", 44100, 1, 0.01).string(), 44100, 1, 8), 0);
    EXPECT_EQ(reader.GetClientFormat()->formatFlags, 8u);
    std::vector<uint8_t> buffer(1000, 0x11);
    uint32_t frames = 1000;
    ASSERT_EQ(reader.Read(&frames, buffer.data(), 1000), 0);
    EXPECT_EQ(frames, 441u);
    // Unsigned 8-bit samples are centred on 0x80, so a tail of zeros would be the lowest level,
    // not silence. The file's 0.01 s gives 441 frames, which leaves bytes 441 to 999 to fill.
    EXPECT_EQ(buffer[999], 0x80);
}

TEST_F(AudioFileRead, ASeekLandsOnTheFrameAskedFor)
{
    CExtAudioFileRead reader;
    const auto path = sine("stereo.aiff", 44100, 2, 0.5);
    ASSERT_EQ(reader.OpenURL(path.string(), 44100, 2, 16), 0);
    const std::vector<int16_t> all = readAll(reader);
    // readAll has left the reader at the end, so this seek goes backwards.
    reader.Seek(10000);
    EXPECT_EQ(reader.GetPosition(), 10000u);
    int16_t frame[2];
    uint32_t frames = 1;
    ASSERT_EQ(reader.Read(&frames, frame, sizeof frame), 0);
    // Samples are interleaved: frame 10000 of a stereo file starts at sample 10000 * 2 = 20000.
    EXPECT_EQ(frame[0], all[20000]);
    reader.SeekToPercentage(50);
    // The argument is a percentage, not a fraction: 0.5 s is 22050 frames, and half of them is
    // 11025.
    EXPECT_EQ(reader.GetPosition(), 11025u);
}

TEST_F(AudioFileRead, TheFilesTitleIsReadAndAbsentTagsAreNone)
{
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(sine("titled.aiff", 44100, 2, 0.1).string(), 44100, 2, 16), 0);
    EXPECT_EQ(reader.CopyTitle(), "Sine");
    EXPECT_EQ(reader.CopyAlbum(), std::nullopt);
}

TEST_F(AudioFileRead, ATruncatedFileReadsWhatItHolds)
{
    const auto path = sine("cut.aiff", 44100, 2, 1.0);
    // The header still announces 44100 frames, but only about half of the 176400 bytes of samples
    // are left, near 88200 / 4 = 22050 frames. The bounds below leave room for the header's share.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(path.string(), 44100, 2, 16), 0);
    const size_t frames = readAll(reader).size() / 2;
    EXPECT_GT(frames, 20000u);
    EXPECT_LE(frames, 22100u);
}

TEST_F(AudioFileRead, FilesThatAreNotAudioFailWithTheirLine)
{
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the reader opens it. The other name, missing.aiff, is not created.
    std::ofstream(folder_.file("text.aiff")) << "not audio at all";
    for (const char* name : {"missing.aiff", "text.aiff"}) {
        CExtAudioFileRead reader;
        testing::internal::CaptureStderr();
        EXPECT_NE(reader.OpenURL(folder_.file(name).string(), 44100, 2, 16), 0) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find("ExtAudioFileOpenURL() failed error: "), std::string::npos);
        EXPECT_EQ(reader.GetLengthInFrames(), 1u);
    }
    CExtAudioFileRead reader;
    testing::internal::CaptureStderr();
    // The file itself is good, so the failure comes from the 24 bits asked for.
    EXPECT_EQ(reader.OpenURLWithFormat(sine("ok.aiff", 44100, 2, 0.1).string(), 44100, 2, 24), static_cast<OSStatus>(audio::kUnsupportedDataFormatErr));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("ClientDataFormat failed error: 'fmt?'"), std::string::npos);
}

}  // namespace
