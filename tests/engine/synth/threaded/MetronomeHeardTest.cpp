// The metronome heard from the real kit (FluidSynth on SDL's dummy driver,
// through the output monitor) while the engine plays a song in real time.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/synthkit/SynthKit.h"
#include "support/engine/EngineScreensRecorder.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

namespace {

// About -33 dBFS with the test bank's noise kit; an unheard click stays near -125.
constexpr double kHeardDb = -60.0;

// A song of channel 1 alone, set up and silent, for three bars at 120 BPM: it
// leaves channel 10, where the synthesiser's click plays, unused.
class MetronomeHeard : public ::testing::Test {
protected:
    void SetUp() override
    {
        soundbank::UseDummyAudioDriver();
        smf::TrackBuilder track;
        track.Program(0, 0, 0).EndOfTrack(3 * 4 * 480);
        const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
        mSong = mBanks.file("No Drums.mid").string();
        std::ofstream(mSong, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        synthkit::SetDefaultBankPath(mBanks.soundFont().string());
        mEngine.emplace();
        mEngine->setScreens(&mScreens);
        mEngine->setupDLSSynth();
        if (!IsSynthOpen()) GTEST_SKIP() << "no audio output on this machine";
    }
    void TearDown() override
    {
        if (mEngine) mEngine->setScreens(nullptr);
        mEngine.reset();
        ShutdownOndrelSynth();
        synthkit::SetDefaultBankPath(mPreviousDefault);
        gWhenToPlayClick.store(mPreviousClick.when);
        gWhatClickOutputUnit.store(mPreviousClick.unit);
        gCoreMidiClickChannel.store(mPreviousClick.channel);
        gWhereToStart = mPreviousClick.start;
        ApplyClickSettings();
        UpdateClickChannel();
    }

    // The peak of a second (two beats) from the play button on, in dBFS.
    double peakDbOfTheFirstSecond()
    {
        soundbank::OutputRecorder recorder;
        mEngine->pauseContinue();
        const std::vector<float> heard = recorder.listen(44100, 4410);
        mEngine->stop();
        float peak = 0;
        for (float sample : heard) peak = std::max(peak, std::fabs(sample));
        return 20 * std::log10(peak + 1e-12f);
    }

    soundbank::BankFolder mBanks;
    std::string mSong;
    enginetest::EngineScreensRecorder mScreens;
    std::optional<MySynthEngine> mEngine;

private:
    const std::string mPreviousDefault = synthkit::DefaultBankPath();
    const struct {
        int32_t when, unit, channel, start;
    } mPreviousClick{gWhenToPlayClick.load(), gWhatClickOutputUnit.load(), gCoreMidiClickChannel.load(), gWhereToStart};
};

void ChooseClicks(int32_t when)
{
    gWhenToPlayClick.store(when);
    ApplyClickSettings();
}

TEST_F(MetronomeHeard, AlwaysOnClicksAreHeardInASongWithoutChannel10)
{
    ChooseClicks(3);
    UpdateClickChannel();
    ASSERT_TRUE(mEngine->loadMidiFile(mSong, nullptr));
    EXPECT_GT(peakDbOfTheFirstSecond(), kHeardDb) << "the click's peak";
}

// The song is loaded while the synthesiser plays no click on channel 10;
// then the clicks are turned on, or brought to the synthesiser, as the
// metronome's screens do it.
TEST_F(MetronomeHeard, ClicksTurnedOnWhileASongIsLoadedAreHeardAtOnce)
{
    struct Case {
        const char* way;
        std::function<void()> before;  // the click settings at the load
        std::function<void()> turnOn;
    } cases[] = {
        {"Metronome: Always On", [] { ChooseClicks(0); }, [] { ChooseClicks(3); }},
        {"Metronome: First Bar Only", [] { ChooseClicks(0); }, [] { ChooseClicks(1); }},
        {"First Bar Only with a count-in bar", [] { ChooseClicks(0); },
         [] {
             gWhereToStart = 2;
             ChooseClicks(1);
         }},
        {"Click Output: from a MIDI port to the Internal Synth",
         [] {
             ChooseClicks(3);
             gWhatClickOutputUnit.store(2);
             gCoreMidiClickChannel.store(4);
         },
         [] {
             gWhatClickOutputUnit.store(1);
             UpdateClickChannel();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        gWhereToStart = 0;
        gWhatClickOutputUnit.store(0);
        c.before();
        UpdateClickChannel();
        ASSERT_TRUE(mEngine->loadMidiFile(mSong, nullptr));
        c.turnOn();
        EXPECT_GT(peakDbOfTheFirstSecond(), kHeardDb) << "the click's peak";
    }
}

} // namespace
