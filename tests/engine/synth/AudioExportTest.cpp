// The pieces of the audio export: the offline render, the reader of the rendered AIFF and
// the writer of the "m4a" file, each real (FluidSynth, libsndfile, FFmpeg).
#include "engine/ExtAudioFileRead.h"
#include "engine/ExtAudioFileWrite.h"
#include "engine/SynthOutput.h"

#include "support/smf/Corpus.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

namespace {

struct ProgressLog {
    std::vector<float> fractions;
    // When set, the first progress call raises this flag, which the render reads as its cancel.
    std::atomic<uint8_t>* cancelAfterFirst = nullptr;
};

void RecordProgress(void* owner, float fraction)
{
    // owner is the pointer the request carries, here the fixture's log.
    auto* log = static_cast<ProgressLog*>(owner);
    log->fractions.push_back(fraction);
    if (log->cancelAfterFirst) log->cancelAfterFirst->store(1);
}

class AudioExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Four seconds at 120 bpm of a chord on the sine.
        smf::TrackBuilder track;
        // 480 ticks make a quarter note of 0.5 s, so 3840 ticks are 8 quarters, or 4 s. The second
        // NoteOff has a delta of 0 and falls together with the first.
        track.Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, 57, 90).NoteOn(0, 0, 64, 90).NoteOff(3840, 0, 57).NoteOff(0, 0, 64);
        track.EndOfTrack(0);
        smf::FileBuilder song(0, 480);
        song.Track(track);
        ASSERT_TRUE(song.WriteTo(folder_.file("song.mid").string()));
        // The request holds pointers to the fixture's own log and flag, so a copy of it still
        // reports to the same ones.
        request_.owner = &progress_;
        request_.progress = RecordProgress;
        request_.cancel = &cancel_;
        request_.volume = 0.8f;
        request_.bankPath = folder_.soundFont().string();
        request_.midiPath = folder_.file("song.mid").string();
        request_.aiffPath = folder_.file("song.aiff").string();
    }

    soundbank::BankFolder folder_;
    ProgressLog progress_;
    std::atomic<uint8_t> cancel_{0};
    ExportRequest request_;
};

TEST_F(AudioExport, RendersAStereo16BitAiffThatReadsBackWithRisingProgress)
{
    ASSERT_EQ(ExportOndrelSynthFile(request_), kExportDone);
    ASSERT_FALSE(progress_.fractions.empty());
    EXPECT_TRUE(std::is_sorted(progress_.fractions.begin(), progress_.fractions.end()));
    EXPECT_LT(progress_.fractions.front(), 0.05f);
    EXPECT_EQ(progress_.fractions.back(), 1.0f);
    EXPECT_GT(progress_.fractions.size(), 30u);  // a new hundredth with nearly every block of the 4 s song

    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(request_.aiffPath, 44100, 2, 16), 0);
    const audio::StreamDescription* file = reader.GetFileFormat();
    EXPECT_EQ(file->sampleRate, 44100.0);
    EXPECT_EQ(file->channelsPerFrame, 2u);
    EXPECT_EQ(file->bitsPerChannel, 16u);
    // At least the 176400 frames of the notes; the ring-out after them may add more.
    EXPECT_GE(reader.GetLengthInFrames(), 4u * 44100u);
}

TEST_F(AudioExport, ACancelStopsTheRenderAtOnceAndLeavesNoFile)
{
    progress_.cancelAfterFirst = &cancel_;
    EXPECT_EQ(ExportOndrelSynthFile(request_), kExportCancelled);
    // The flag goes up inside the first callback, so a second fraction would mean that the render
    // went on past it.
    EXPECT_EQ(progress_.fractions.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(request_.aiffPath));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 3);  // the banks and the song
}

TEST_F(AudioExport, AMissingBankOrSongFailsWithItsLine)
{
    struct Case { std::string ExportRequest::*field; const char* line; };
    for (const Case& c : {Case{&ExportRequest::bankPath, "m_playerAPI->initializeWithSoundLib() failed"},
                          Case{&ExportRequest::midiPath, "ExportOndrelSynthFile() loading"}}) {
        // A copy with one path spoilt, so the failure can come from that path alone; the line
        // logged tells which step refused it.
        ExportRequest request = request_;
        request.*c.field = folder_.file("missing").string();
        testing::internal::CaptureStderr();
        EXPECT_EQ(ExportOndrelSynthFile(request), kExportFailed);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.line), std::string::npos) << c.line;
        EXPECT_FALSE(std::filesystem::exists(request.aiffPath));
    }
}

TEST_F(AudioExport, TheRenderedSongBecomesAnM4aWithItsTitle)
{
    ASSERT_EQ(ExportOndrelSynthFile(request_), kExportDone);
    CExtAudioFileRead reader;
    ASSERT_EQ(reader.OpenURL(request_.aiffPath, 44100, 2, 16), 0);
    const std::string m4a = folder_.file("song.m4a").string();
    const char* title = "Überall — 桜の歌 (Ωmega)";
    {
        CExtAudioFileWrite writer;
        writer.SetInfo(title, nullptr, nullptr);
        ASSERT_EQ(writer.Create(m4a, reader.GetSampleRate(), reader.GetChannels(), 16, audio::kFileTypeM4A), 0);
        // 4096 stereo frames of 16 bits: 4096 * 2 * 2 = 16384 bytes, the size given to Read().
        std::vector<int16_t> block(4096 * 2);
        for (;;) {
            // Goes in as the room in the block and comes back as the frames read, so it is set
            // again on each pass; 0 marks the end of the file.
            uint32_t frames = 4096;
            ASSERT_EQ(reader.Read(&frames, block.data(), 16384), 0);
            if (frames == 0) break;
            ASSERT_EQ(writer.ExtAudioFileWrite(frames, block.data()), 0);
        }
        // Closed by hand because the result is checked; a destructor could not return one.
        EXPECT_EQ(writer.Close(), 0);
    }
    const std::string probe = soundbank::ProbeAudio(m4a);
    // Placed after the checks that need no probe, so that a machine without ffprobe still renders
    // and encodes.
    if (probe.empty()) GTEST_SKIP() << "ffprobe is not installed";
    EXPECT_EQ(soundbank::ProbeValue(probe, "codec_name"), "aac");
    EXPECT_EQ(soundbank::ProbeValue(probe, "profile"), "LC");
    EXPECT_EQ(soundbank::ProbeValue(probe, "sample_rate"), "44100");
    EXPECT_EQ(soundbank::ProbeValue(probe, "channels"), "2");
    EXPECT_EQ(soundbank::ProbeValue(probe, "TAG:title"), title);
    const double seconds = std::stod(soundbank::ProbeValue(probe, "duration"));
    // AAC codes packets of 1024 frames, so the length may differ from the source's by padding: two
    // packets, or about 46 ms, are allowed.
    EXPECT_NEAR(seconds * 44100, static_cast<double>(reader.GetLengthInFrames()), 2048);
}

TEST_F(AudioExport, TheWriterDescribesEachFileTypeAndRefusesUnknownOnes)
{
    {
        CExtAudioFileWrite writer;
        ASSERT_EQ(writer.Create(folder_.file("a.wav").string(), 44100, 2, 24, audio::kFileTypeWAVE), 0);
        EXPECT_EQ(writer.FileFormat().formatFlags, 12u);
        EXPECT_EQ(writer.FileFormat().bytesPerFrame, 6u);  // 3 bytes a sample
        EXPECT_EQ(writer.ClientFormat().formatFlags, audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsNonInterleaved);
        // Null data is refused even for no frames.
        EXPECT_EQ(writer.ExtAudioFileWrite(0, nullptr), -1);
    }
    {
        CExtAudioFileWrite writer;
        ASSERT_EQ(writer.Create(folder_.file("untitled.m4a").string(), 44100, 2, 16, audio::kFileTypeM4A), 0);
        // 2048 frames fill two packets of 1024. No title is set, which is why the probe below must
        // find no tag, and the writer's destructor has to finish the file, as nothing here calls
        // Close().
        const std::vector<int16_t> silence(2048 * 2);
        ASSERT_EQ(writer.ExtAudioFileWrite(2048, silence.data()), 0);
        EXPECT_EQ(writer.FileFormat().formatFlags, audio::kMPEG4ObjectAACLowComplexity);
        EXPECT_EQ(writer.FileFormat().framesPerPacket, 1024u);
    }
    const std::string probe = soundbank::ProbeAudio(folder_.file("untitled.m4a"));
    if (!probe.empty()) {
        EXPECT_EQ(probe.find("TAG:"), std::string::npos) << probe;
    }

    CExtAudioFileWrite writer;
    testing::internal::CaptureStderr();
    // An unknown type leaves no file behind, and the log shows the returned error as its four
    // characters.
    EXPECT_EQ(writer.Create(folder_.file("a.mp3").string(), 44100, 2, 16, audio::FourChar("MPG3")),
              static_cast<OSStatus>(audio::kUnsupportedFileTypeErr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "AudioFileCreateWithURL() failed 'typ?'\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.file("a.mp3")));
}

// Third-party files, damaged ones among them: each starts rendering (and is cancelled at
// once) or is refused, and nothing is left behind either way.
TEST_F(AudioExport, EveryCorpusSongStartsRenderingOrIsRefused)
{
    const std::vector<std::filesystem::path> songs = smf::CorpusFiles();
    if (songs.empty()) GTEST_SKIP() << smf::NoCorpus();
    progress_.cancelAfterFirst = &cancel_;
    int rendered = 0;
    for (const auto& song : songs) {
        SCOPED_TRACE(song.string());
        // The song before may have left this at 1; without the reset the next one would start out
        // cancelled.
        cancel_ = 0;
        request_.midiPath = song.string();
        testing::internal::CaptureStderr();
        const int result = ExportOndrelSynthFile(request_);
        testing::internal::GetCapturedStderr();
        // kExportDone is not accepted: a song that renders reports progress, and the first report
        // cancels it.
        EXPECT_TRUE(result == kExportCancelled || result == kExportFailed) << result;
        rendered += result == kExportCancelled;
        EXPECT_FALSE(std::filesystem::exists(request_.aiffPath));
    }
    // Without this the test would pass even if all the songs were refused.
    EXPECT_GT(rendered, 0);
}

}  // namespace
