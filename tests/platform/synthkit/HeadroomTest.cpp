// Full volume leaves a full arrangement the headroom FluidSynth itself gives
// it, with a General MIDI bank as the program's "Default" is one (TimGM6mb, by
// its own path: the system's default may be another), in the file render and
// in live playback alike.
#include "platform/synthkit/SynthKit.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/AudioProbe.h"
#include "support/soundbank/InstalledBanks.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

using namespace synthkit;

// Indexed by MIDI channel. The rendered songs and the live test both take their programs from
// here, so that their levels can be compared.
constexpr int kPrograms[16] = {48, 61, 19, 16, 0, 56, 73, 52, 49, 0, 62, 50, 89, 24, 40, 33};
// Keys of the four chords. DenseSong goes round them by beat, while HeldChord and the live test
// stay on the first.
constexpr int kChords[4][4] = {{48, 52, 55, 60}, {45, 48, 52, 57}, {41, 45, 48, 53}, {43, 47, 50, 55}};
constexpr int kVelocity = 60;

bool IsDrums(int channel) { return channel == 9; }
// Spreads the channels over three octaves by channel % 3. Channel 4, chord 1, note 2 gives 52 + 12
// = 64, and the highest key is 60 + 24 = 84. Note-on and note-off both use it, so they always name
// the same key.
int ChordKey(int channel, int chord, int i) { return kChords[chord][i] + 12 * (channel % 3); }

// Every channel at full volume and expression with reverb and chorus up.
void SetUp(smf::TrackBuilder& t)
{
    t.Tempo(0, 500000);
    for (int ch = 0; ch < 16; ++ch) {
        t.Program(0, ch, kPrograms[ch]);
        for (int controller : {7, 11, 91, 93}) t.Control(0, ch, controller, 127);
        // Odd channels sit in the centre and even ones to the left of it.
        t.Control(0, ch, 10, ch % 2 ? 64 : 32);
    }
}

// Fifteen channels of four-note chords and the drums, on every beat for eight beats.
smf::FileBuilder DenseSong()
{
    smf::TrackBuilder t;
    SetUp(t);
    for (int beat = 0; beat < 8; ++beat) {
        // A beat adds up to 480 ticks: 10 before the notes, 240 to the drums' release and 230 to
        // the chords'. The first beat has no lead-in, so its chords end at tick 470 and the second
        // beat starts at 480.
        uint32_t delta = beat == 0 ? 0 : 10;
        for (int ch = 0; ch < 16; ++ch) {
            for (int i = 0; i < 4; ++i) {
                t.NoteOn(delta, ch, IsDrums(ch) ? std::array{36, 38, 49, 42}[i] : ChordKey(ch, beat % 4, i), kVelocity);
                // Only the first event of a group carries the wait. The rest fall on the same
                // tick.
                delta = 0;
            }
        }
        for (int i : {36, 38, 49, 42}) t.NoteOff(i == 36 ? 240 : 0, 9, i);
        delta = 230;
        for (int ch = 0; ch < 16; ++ch) {
            // The drums were already released, halfway through the beat.
            if (IsDrums(ch)) continue;
            for (int i = 0; i < 4; ++i) {
                t.NoteOff(delta, ch, ChordKey(ch, beat % 4, i));
                delta = 0;
            }
        }
    }
    // Leaves one more second, two beats, after the last chord's release.
    t.EndOfTrack(960);
    smf::FileBuilder file(0, 480);
    file.Track(t);
    return file;
}

// The melodic channels' first chord, held for two seconds.
smf::FileBuilder HeldChord()
{
    smf::TrackBuilder t;
    SetUp(t);
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass starts the notes at tick 0. The second releases them after 1920 ticks,
        // which is four beats or two seconds.
        uint32_t delta = pass == 0 ? 0 : 1920;
        for (int ch = 0; ch < 16; ++ch) {
            if (IsDrums(ch)) continue;
            for (int i = 0; i < 4; ++i) {
                if (pass == 0) t.NoteOn(0, ch, ChordKey(ch, 0, i), kVelocity);
                else t.NoteOff(delta, ch, ChordKey(ch, 0, i));
                delta = 0;
            }
        }
    }
    t.EndOfTrack(0);
    smf::FileBuilder file(0, 480);
    file.Track(t);
    return file;
}

// Level relative to full scale, so an RMS of 1.0 is 0 dB and half of that about -6 dB.
double Decibels(double rms) { return 20 * std::log10(rms); }

// Counts samples at either end of the 16-bit range, where clipped ones land.
size_t FullScaleSamples(const std::vector<int16_t>& samples)
{
    return static_cast<size_t>(std::count_if(samples.begin(), samples.end(), [](int16_t s) { return s >= 32767 || s <= -32768; }));
}

// Takes both channels together and divides by 32768, so that full scale is 1.0. An empty vector
// gives 0 instead of a division by zero.
double Rms16(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples) sum += static_cast<double>(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0;
}

class Headroom : public ::testing::Test {
protected:
    void SetUp() override
    {
        bank_ = soundbank::kTimGM6mbBank;
        // A skip here also skips the test's body. TearDown still runs and finds no handle to
        // destroy.
        if (!std::filesystem::exists(bank_)) GTEST_SKIP() << bank_ << " is not installed (scripts/install-deps installs it)";
    }
    void TearDown() override
    {
        if (handle_) player_.destroy(handle_);
    }

    // Renders at full volume as the audio export does; the samples of the file.
    soundbank::Pcm16Audio render(const smf::FileBuilder& song)
    {
        // The song stays in the folder after the render, and the reference render reads this same
        // file.
        song.WriteTo(folder_.file("song.mid").string());
        if (handle_) player_.destroy(handle_);
        EXPECT_EQ(player_.create(&handle_, nullptr, nullptr, bank_.c_str()), kOk);
        // 10 is full volume on the control's scale.
        int32_t full = 10;
        EXPECT_EQ(player_.control(handle_, kControlMasterVolume, &full), kOk);
        for (int code : {kControlReverbOn, kControlChorusOn}) {
            int32_t on = 1;
            EXPECT_EQ(player_.control(handle_, code, &on), kOk);
        }
        EXPECT_EQ(player_.loadFile(handle_, folder_.file("song.mid").c_str()), kOk);
        EXPECT_EQ(player_.open(handle_, nullptr), kOk);
        EXPECT_EQ(player_.renderToFile(handle_, folder_.file("song.aiff").c_str(), kRenderFormatAiff, nullptr, nullptr, nullptr), kOk);
        return soundbank::ReadPcm16(folder_.file("song.aiff"));
    }

    std::string bank_;
    soundbank::BankFolder folder_;
    Player& player_ = FluidSynthPlayer();
    Handle handle_ = 0;
};

TEST_F(Headroom, ADenseSongRendersBelowFullScaleAtFluidSynthsLevel)
{
    const soundbank::Pcm16Audio ours = render(DenseSong());
    ASSERT_FALSE(ours.samples.empty());
    // No sample may touch full scale, even with every channel's volume and expression at 127.
    EXPECT_EQ(FullScaleSamples(ours.samples), 0u);

    const std::filesystem::path reference = folder_.file("reference.wav");
    if (!soundbank::RenderWithFluidSynthProgram(bank_, folder_.file("song.mid"), reference))
        GTEST_SKIP() << "no fluidsynth program to compare the level with";
    const soundbank::Pcm16Audio theirs = soundbank::ReadPcm16(reference);
    // If the reference itself clipped, its level would be no fair measure for ours.
    ASSERT_EQ(FullScaleSamples(theirs.samples), 0u) << "the song is meant to fit FluidSynth's own headroom";
    // The level while the song plays: the two renders ring out for different times.
    const size_t playing = 44100 * 2 * 4;
    ASSERT_GE(ours.samples.size(), playing);
    ASSERT_GE(theirs.samples.size(), playing);
    // One decibel either way allows a difference in amplitude of about 12 percent.
    EXPECT_NEAR(Decibels(Rms16({ours.samples.begin(), ours.samples.begin() + playing})),
                Decibels(Rms16({theirs.samples.begin(), theirs.samples.begin() + playing})), 1.0);
}

TEST_F(Headroom, LivePlaybackPlaysAtTheLevelOfTheRender)
{
    const soundbank::Pcm16Audio rendered = render(HeldChord());
    const std::vector<float> left = soundbank::LeftChannel(rendered.samples, 2);
    ASSERT_GT(left.size(), 44100u * 3 / 2);
    // Skips 0.3 s of attack and takes one second, well inside the two seconds the chord is held.
    // The same two numbers go to the recorder's collect below, so both measurements cover a like
    // stretch.
    const double renderedRms = soundbank::Rms({left.begin() + 13230, left.begin() + 13230 + 44100});

    // Has to come before the driver opens its output.
    soundbank::UseDummyAudioDriver();
    soundbank::OutputRecorder recorder(44100 * 2);
    Driver& driver = FluidSynthDriver();
    Handle live = 0;
    ASSERT_EQ(driver.create(&live, nullptr, nullptr, bank_.c_str()), kOk);
    if (driver.openOutput(live, nullptr) == kErrNoDevice) {
        // This instance is a local that TearDown does not know of, so it is destroyed here before
        // the skip leaves the test.
        driver.destroy(live);
        GTEST_SKIP() << "no audio output on this machine";
    }
    int32_t full = 10;
    EXPECT_EQ(driver.control(live, kControlMasterVolume, &full), kOk);
    ASSERT_EQ(driver.start(live), kOk);
    // Recording begins before the first message is sent.
    recorder.start();
    for (int ch = 0; ch < 16; ++ch) {
        // Repeats by hand what SetUp writes into a song: program, the four controllers at 127,
        // then pan. If one side changes, the other must follow, or the levels no longer compare.
        driver.sendShortMessage(live, 0, static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(kPrograms[ch]), 0);
        for (uint8_t controller : {7, 11, 91, 93}) driver.sendShortMessage(live, 0, static_cast<uint8_t>(0xB0 | ch), controller, 127);
        driver.sendShortMessage(live, 0, static_cast<uint8_t>(0xB0 | ch), 10, ch % 2 ? 64 : 32);
    }
    // The first chord, as in HeldChord, but not released: it is still held when the second of
    // sound is collected.
    for (int ch = 0; ch < 16; ++ch)
        if (!IsDrums(ch))
            for (int i = 0; i < 4; ++i)
                driver.sendShortMessage(live, 0, static_cast<uint8_t>(0x90 | ch), static_cast<uint8_t>(ChordKey(ch, 0, i)), kVelocity);
    const std::vector<float> heard = recorder.collect(44100, 13230);
    // Destroyed before the checks, so a failing ASSERT does not leave the instance playing.
    driver.destroy(live);
    ASSERT_GE(heard.size(), 44100u);
    float peak = 0;
    for (float s : heard) peak = std::max(peak, std::abs(s));
    EXPECT_LT(peak, 1.0f) << "a live sample at full scale";
    EXPECT_NEAR(Decibels(soundbank::Rms(heard)), Decibels(renderedRms), 1.0);
}

}  // namespace
