// The metronome heard from the real kit (FluidSynth on SDL's dummy driver,
// through the output monitor) while the engine plays a song in real time.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/synthkit/SynthKit.h"
#include "support/engine/EngineScreensRecorder.h"
#include "support/smf/SmfBuilder.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

// "Always On" clicks on channel 10, which a song of channel 1 alone leaves
// unused: the click must still be heard.
TEST(MetronomeHeard, AlwaysOnClicksAreHeardInASongWithoutChannel10)
{
    soundbank::UseDummyAudioDriver();
    soundbank::BankFolder banks;
    // Channel 1 only, set up and silent, for three bars at 120 BPM.
    smf::TrackBuilder track;
    track.Program(0, 0, 0).EndOfTrack(3 * 4 * 480);
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    const std::string song = banks.file("No Drums.mid").string();
    std::ofstream(song, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const std::string previousDefault = synthkit::DefaultBankPath();
    synthkit::SetDefaultBankPath(banks.soundFont().string());
    const int32_t previousClick = gWhenToPlayClick.load();

    {
        enginetest::EngineScreensRecorder screens;
        MySynthEngine engine;
        engine.setScreens(&screens);
        engine.setupDLSSynth();
        if (!IsSynthOpen()) GTEST_SKIP() << "no audio output on this machine";
        gWhenToPlayClick.store(3);
        ApplyClickSettings();
        UpdateClickChannel();
        ASSERT_TRUE(engine.loadMidiFile(song, nullptr));
        soundbank::OutputRecorder recorder;
        engine.play();
        const std::vector<float> heard = recorder.listen(44100, 4410);
        engine.stop();
        float peak = 0;
        for (float sample : heard) peak = std::max(peak, std::fabs(sample));
        // About -33 dBFS with the test bank's noise kit; an unheard click stays near -125.
        EXPECT_GT(20 * std::log10(peak + 1e-12f), -60.0) << "the click's peak in dBFS over a second (two beats)";
        engine.setScreens(nullptr);
    }
    ShutdownOndrelSynth();
    synthkit::SetDefaultBankPath(previousDefault);
    gWhenToPlayClick.store(previousClick);
    ApplyClickSettings();
}

} // namespace
