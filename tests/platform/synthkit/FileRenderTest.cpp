// The file renderer over FluidSynth's player on the sample clock.
#include "platform/synthkit/SynthKit.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace {

using namespace synthkit;

using Audio = soundbank::Pcm16Audio;
// Bound once as a function pointer, so the tests read a finished render back with a short name.
constexpr auto ReadAudio = &soundbank::ReadPcm16;

// Reads the whole file unformatted. A file that cannot be opened comes back as an empty string, so
// a comparison of two results also needs a check on the size.
std::string Bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One second at 120 bpm (division 480): events at tick 0, then a note of two beats.
smf::FileBuilder Song(const std::vector<smf::Bytes>& setup, int key = 69)
{
    // Times in the builder are deltas from the previous event. At 500000 microseconds a beat and
    // 480 ticks a beat, the note-off at 960 falls two beats, or one second, after the note-on, and
    // the track ends on that same tick.
    smf::TrackBuilder track;
    track.Tempo(0, 500000);
    // Takes off the leading 0xF0 and the closing 0xF7, so the builder is handed only the body. A
    // message must therefore have at least two bytes. The delta of 0 keeps all of them ahead of
    // the program change and the note.
    for (const smf::Bytes& sysex : setup) track.SysEx(0, smf::Bytes(sysex.begin() + 1, sysex.end() - 1));
    track.Program(0, 0, 0).NoteOn(0, 0, key, 100).NoteOff(960, 0, key).EndOfTrack(0);
    smf::FileBuilder file(0, 480);
    file.Track(track);
    return file;
}

// Kept with its framing bytes 0xF0 and 0xF7. Whoever puts it in a track strips them, as Song does.
const smf::Bytes kGsReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
const smf::Bytes kRhythmPart1 = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x02, 0x18, 0xF7};

class FileRender : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so an instance does not outlive its test.
    void TearDown() override
    {
        if (handle_) player_.destroy(handle_);
    }

    // Renders the song with the bank on the kit's choice of cores, or on `cores`; the kit's result.
    int render(const smf::FileBuilder& song, RenderProgress progress = nullptr, void* user = nullptr,
               const std::filesystem::path& bank = {}, RenderBlock block = nullptr, int32_t cores = 0)
    {
        // A test may render several times, and each render gets a new instance. The handle goes
        // back to 0 so that a create which fails leaves nothing for TearDown to destroy a second
        // time.
        if (handle_) player_.destroy(handle_);
        handle_ = 0;
        const std::filesystem::path bankPath = bank.empty() ? banks_.soundFont() : bank;
        // Each step returns its own error at once, so the result names the first step that failed.
        // A bad bank is reported before the song is even written.
        if (int err = player_.create(&handle_, nullptr, nullptr, bankPath.c_str())) return err;
        // The 0 that stands for the kit's own choice is not passed on, because the control refuses
        // it as out of range.
        if (cores > 0) {
            if (int err = player_.control(handle_, kControlRenderCores, &cores)) return err;
        }
        // Every render writes the same song.mid and song.aiff, so a test must read one result
        // before it asks for the next.
        song.WriteTo(midi().string());
        if (int err = player_.loadFile(handle_, midi().c_str())) return err;
        if (int err = player_.open(handle_, nullptr)) return err;
        // One user pointer serves both callbacks, and the block callback comes before it here but
        // after it in render's own parameters.
        return player_.renderToFile(handle_, aiff().c_str(), kRenderFormatAiff, progress, block, user);
    }

    std::filesystem::path midi() const { return banks_.file("song.mid"); }
    std::filesystem::path aiff() const { return banks_.file("song.aiff"); }

    soundbank::BankFolder banks_;
    Player& player_ = FluidSynthPlayer();
    // Zero means that there is no instance.
    Handle handle_ = 0;
};

// The user pointer must be the vector of int that the test passed to render. Returning 0 lets the
// render go on, where AbortAtOnce returns an error to stop it.
int RecordProgress(int hundredths, void* user)
{
    static_cast<std::vector<int>*>(user)->push_back(hundredths);
    return 0;
}

TEST_F(FileRender, ASongRendersToA16BitStereoAiffWithRisingProgress)
{
    std::vector<int> progress;
    ASSERT_EQ(render(Song({}), RecordProgress, &progress), kOk);
    const Audio audio = ReadAudio(aiff());
    EXPECT_EQ(audio.rate, 44100);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.format, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    // Two beats at 120 bpm, then the player's ring-out time.
    const size_t frames = audio.samples.size() / 2;
    // The note alone lasts 44100 frames. The upper bound leaves the ring-out less than three more
    // seconds.
    EXPECT_GE(frames, 44100u);
    EXPECT_LT(frames, 44100u * 4);
    const std::vector<float> left = soundbank::LeftChannel(audio.samples, 2);
    // Measured from a tenth of a second in, past the attack, to frame 40000, ahead of the note-off
    // at 44100. Key 69 is the A at 440 Hz.
    EXPECT_NEAR(soundbank::MeasureFrequency({left.begin() + 4410, left.begin() + 40000}, 44100), 440.0, 2.0);

    // Stops here if nothing was reported, since front and back need an element.
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    // A first report under ten shows that progress arrives during the render and not only at its
    // end.
    EXPECT_LT(progress.front(), 10);
    EXPECT_FALSE(std::filesystem::exists(aiff().string() + ".part"));
}

TEST_F(FileRender, TheSameSongAndBankGiveTheSameFile)
{
    ASSERT_EQ(render(Song({kGsReset})), kOk);
    // Read now, because the second render writes over the same path.
    const std::string first = Bytes(aiff());
    ASSERT_EQ(render(Song({kGsReset})), kOk);
    EXPECT_EQ(Bytes(aiff()), first);
    // Two unreadable files would also compare equal, so the size is checked. One second of 16-bit
    // stereo is already 176400 bytes.
    EXPECT_GT(first.size(), 100000u);
}

// The render's synthesiser answers device 0x10, as the songs' GS messages address it.
TEST_F(FileRender, ASongsOwnGsResetAndRhythmPartTakeEffect)
{
    // Volume 0 then GS Reset: the reset restores the channel's volume.
    smf::TrackBuilder muted;
    muted.Tempo(0, 500000).Control(0, 0, 7, 0);
    muted.SysEx(0, smf::Bytes(kGsReset.begin() + 1, kGsReset.end() - 1));
    // The note starts ten ticks, about 10 ms, after the reset. Were the reset ignored, the channel
    // would still be at volume 0 and the level below would not be reached.
    muted.NoteOn(10, 0, 69, 100).NoteOff(960, 0, 69).EndOfTrack(0);
    smf::FileBuilder song(0, 480);
    song.Track(muted);
    ASSERT_EQ(render(song), kOk);
    EXPECT_GT(soundbank::Rms(soundbank::LeftChannel(ReadAudio(aiff()).samples, 2)), 0.01);

    // The same key without the rhythm message gives the tone's zero-crossing rate, which the drum
    // render is then measured against.
    ASSERT_EQ(render(Song({kGsReset})), kOk);
    const double toneRate = soundbank::ZeroCrossingRate(soundbank::LeftChannel(ReadAudio(aiff()).samples, 2), 44100);
    ASSERT_EQ(render(Song({kGsReset, kRhythmPart1})), kOk);
    std::vector<float> drum = soundbank::LeftChannel(ReadAudio(aiff()).samples, 2);
    // Cuts the render to its first 8000 frames, about 0.18 s. What follows the burst would dilute
    // both its level and its zero-crossing rate.
    drum.resize(8000);  // the burst
    // Checks first that the drum sounds at all, since the crossing rate says little about near
    // silence. Three times the tone's rate then tells the drum from the same key played as a sine.
    EXPECT_GT(soundbank::Rms(drum), 0.001);
    EXPECT_GT(soundbank::ZeroCrossingRate(drum, 44100), toneRate * 3);
}

// Chords on every melodic channel, panned apart, with reverb and chorus sends: many voices
// at once for the render threads to share, for three seconds.
smf::FileBuilder DenseSong()
{
    smf::TrackBuilder track;
    track.Tempo(0, 500000);
    for (int channel = 0; channel < 16; ++channel) {
        if (channel == 9) continue;
        // Pan runs from 0 on channel 0 to 120 on channel 15, so the two sides of the mix differ.
        track.Program(0, channel, 0).Control(0, channel, 10, channel * 8).Control(0, channel, 91, 100).Control(0, channel, 93, 60);
    }
    for (int beat = 0; beat < 6; ++beat) {
        for (int channel = 0; channel < 16; ++channel) {
            if (channel == 9) continue;
            // The four keys of a channel lie five apart, so none repeats within its chord. They
            // run from 40 to 90 over the whole song, and each beat starts 15 x 4 = 60 notes.
            for (int note = 0; note < 4; ++note) track.NoteOn(0, channel, 40 + channel * 2 + note * 5 + beat, 60 + note * 10);
        }
        for (int channel = 0; channel < 16; ++channel) {
            if (channel == 9) continue;
            // Only the first note-off carries the 480 ticks. The others follow with 0, so the
            // chord ends on one tick and the next begins there. The key must be worked out just as
            // for the note-on, or notes would hang.
            for (int note = 0; note < 4; ++note) track.NoteOff(channel == 0 && note == 0 ? 480 : 0, channel, 40 + channel * 2 + note * 5 + beat);
        }
    }
    track.EndOfTrack(0);
    smf::FileBuilder file(0, 480);
    file.Track(track);
    return file;
}

TEST_F(FileRender, RenderThreadsGiveTheSerialRenderWithinOneInEverySample)
{
    // One core gives the serial render, the reference for the others.
    ASSERT_EQ(render(DenseSong(), nullptr, nullptr, {}, nullptr, 1), kOk);
    const Audio serial = ReadAudio(aiff());
    ASSERT_GT(serial.samples.size(), 44100u * 2 * 3);
    // Near silence would pass a comparison within one step, so the song must be clearly audible.
    ASSERT_GT(soundbank::Rms(soundbank::LeftChannel(serial.samples, 2)), 0.05);
    for (int32_t cores : {2, 4, 8}) {
        SCOPED_TRACE(cores);
        ASSERT_EQ(render(DenseSong(), nullptr, nullptr, {}, nullptr, cores), kOk);
        int32_t used = 0;
        // Reads the count back, so that a kit which quietly fell back to fewer cores would not
        // pass as a parallel render.
        ASSERT_EQ(player_.control(handle_, kControlRenderCoresRead, &used), kOk);
        EXPECT_EQ(used, cores);
        const Audio parallel = ReadAudio(aiff());
        // Must hold before the loop, which indexes both vectors by the length of the serial one.
        ASSERT_EQ(parallel.samples.size(), serial.samples.size());
        size_t worst = 0;
        for (size_t i = 0; i < serial.samples.size(); ++i) {
            // Keeps the index of the largest difference. The 16-bit samples are widened to int
            // before the subtraction, so it cannot overflow.
            if (std::abs(parallel.samples[i] - serial.samples[i]) > std::abs(parallel.samples[worst] - serial.samples[worst])) worst = i;
        }
        // Samples are interleaved in stereo, so half the index is the frame.
        EXPECT_LE(std::abs(parallel.samples[worst] - serial.samples[worst]), 1) << "frame " << worst / 2;
    }
    // The last render's instance is still there to ask. 0 and 9 lie just outside the counts it
    // accepts, of which the test has used 1 and 8.
    for (int32_t cores : {0, 9}) EXPECT_EQ(player_.control(handle_, kControlRenderCores, &cores), kErrBadParameter);
}

struct Blocks {
    std::vector<int16_t> samples;
    int calls = 0;
    // Calls are counted from 1, so -1 matches none of them and the render runs to its end.
    int abortAfter = -1;
};

// Appends before it decides, so the block at which it aborts is kept too. A frame is two samples,
// hence frames * 2. With abortAfter at 2, the second call returns the error.
int KeepBlock(const int16_t* interleaved, int frames, void* user)
{
    auto* blocks = static_cast<Blocks*>(user);
    blocks->samples.insert(blocks->samples.end(), interleaved, interleaved + frames * 2);
    return ++blocks->calls == blocks->abortAfter ? kErrAborted : kOk;
}

TEST_F(FileRender, EveryBlockReachesTheCallerAsItIsWritten)
{
    Blocks blocks;
    ASSERT_EQ(render(DenseSong(), nullptr, &blocks, {}, KeepBlock), kOk);
    EXPECT_GT(blocks.calls, 1);
    // Equality over the whole song shows that the blocks came in order, without gap or repeat, and
    // hold what the file holds.
    EXPECT_EQ(blocks.samples, ReadAudio(aiff()).samples);

    // Removes the finished render, or the check that an abort leaves no file would find this one.
    std::filesystem::remove(aiff());
    Blocks aborted;
    aborted.abortAfter = 2;
    EXPECT_EQ(render(DenseSong(), nullptr, &aborted, {}, KeepBlock), kErrAborted);
    EXPECT_EQ(aborted.calls, 2);
    EXPECT_FALSE(std::filesystem::exists(aiff()));
    EXPECT_FALSE(std::filesystem::exists(aiff().string() + ".part"));
}

int AbortAtOnce(int, void* calls)
{
    ++*static_cast<int*>(calls);
    return kErrAborted;
}

// A held note: the render stops while it sounds, fading out over the last milliseconds
// rather than stopping dead with a click.
TEST_F(FileRender, ASongWhoseNotesNeverEndStillEndsItsRenderWithAFade)
{
    smf::TrackBuilder track;
    // No note-off is written and the sustain pedal is down. The track itself ends after 480 ticks,
    // half a second.
    track.Tempo(0, 500000).Program(0, 0, 0).NoteOn(0, 0, 69, 100).Control(0, 0, 64, 127).EndOfTrack(480);
    smf::FileBuilder file(0, 480);
    file.Track(track);
    ASSERT_EQ(render(file), kOk);
    const std::vector<float> left = soundbank::LeftChannel(ReadAudio(aiff()).samples, 2);
    const size_t frames = left.size();
    EXPECT_GT(frames, 44100u * 10) << "it rings out for a while";
    EXPECT_LT(frames, 44100u * 12) << "but not for ever";
    // The windows below count back up to 1100 frames from the end, and the unsigned subtraction
    // would wrap on a shorter render.
    ASSERT_GT(frames, 2000u);
    auto peak = [&](size_t from, size_t to) {
        float most = 0;
        for (size_t i = from; i < to; ++i) most = std::max(most, std::abs(left[i]));
        return most;
    };
    const float sounding = peak(frames - 1100, frames - 220);  // 20 ms, up to 5 ms before the end
    EXPECT_GT(sounding, 0.01f) << "the note still sounds when the render stops";
    EXPECT_LT(peak(frames - 22, frames), sounding * 0.05f) << "the last half millisecond is nearly silent";
    EXPECT_EQ(left.back(), 0.0f);
    // Looks from 5 ms to 4 ms before the end. These 44 frames are nearly half of the 440 Hz tone's
    // cycle of about 100, so they come close to a crest wherever the wave stands.
    EXPECT_GT(peak(frames - 220, frames - 176), sounding * 0.5f) << "the fade takes a few milliseconds, not one sample";
}

TEST_F(FileRender, AnAbortStopsAtOnceAndLeavesNoFile)
{
    int calls = 0;
    EXPECT_EQ(render(Song({}), AbortAtOnce, &calls), kErrAborted);
    // One call only: the render does not ask again once the callback has returned an error.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(std::filesystem::exists(aiff()));
    EXPECT_FALSE(std::filesystem::exists(aiff().string() + ".part"));
}

TEST_F(FileRender, MissingInputsAreRefused)
{
    EXPECT_EQ(render(Song({}), nullptr, nullptr, banks_.file("missing.sf2")), kErrBankLoad);
    ASSERT_EQ(player_.create(&handle_, nullptr, nullptr, banks_.soundFont().c_str()), kOk);
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadFile reads it.
    std::ofstream(banks_.file("text.mid")) << "not a MIDI file";
    for (const char* name : {"missing.mid", "text.mid"}) {
        // Captured anew for each name, so each message is searched for its own file. A capture has
        // to be collected before the next one begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(player_.loadFile(handle_, banks_.file(name).c_str()), kErrFileLoad) << name;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(name), std::string::npos);
    }
    EXPECT_EQ(player_.open(handle_, nullptr), kErrState);  // nothing loaded
    EXPECT_FALSE(std::filesystem::exists(aiff()));
}

}  // namespace
