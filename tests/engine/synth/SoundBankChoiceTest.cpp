// Choosing a sound bank with the real kit (FluidSynth on SDL's dummy driver,
// heard through the output monitor): a bank that cannot be loaded gives way
// to the built-in one, which is chosen in its place and sounds.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/SynthOutput.h"
#include "platform/synthkit/SynthKit.h"
#include "support/engine/EngineScreensRecorder.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SoundBankChoice, ADamagedBankGivesWayToTheBuiltInOneWhichIsChosenAndSounds)
{
    soundbank::UseDummyAudioDriver();
    soundbank::BankFolder banks;
    std::vector<uint8_t> truncated = soundbank::BuildSoundFont();
    truncated.resize(truncated.size() / 2);  // the header still reads as a bank
    const std::string damaged = banks.file("Cut Short.sf2").string();
    ASSERT_TRUE(soundbank::WriteBankFile(damaged, truncated));
    const std::string previousDefault = synthkit::DefaultBankPath();
    synthkit::SetDefaultBankPath(banks.soundFont().string());
    const int32_t previousChoice = gSelectedDLSFile;

    {
        enginetest::EngineScreensRecorder screens;
        MySynthEngine engine;
        engine.setScreens(&screens);
        engine.setupDLSSynth();
        if (!IsSynthOpen()) GTEST_SKIP() << "no audio output on this machine";
        engine.updateDLSFileArray({damaged});
        ASSERT_EQ(engine.getDLSArray().size(), 2u);
        soundbank::OutputRecorder recorder;
        testing::internal::CaptureStderr();
        gSelectedDLSFile = 1;
        engine.selectAndLoadDLSFile(1);
        testing::internal::GetCapturedStderr();

        ASSERT_EQ(screens.alerts.size(), 1u);
        EXPECT_EQ(screens.alerts[0].find("The sound bank could not be loaded.|Cut Short.sf2\n"), 0u) << screens.alerts[0];
        EXPECT_EQ(gSelectedDLSFile, 0) << "the built-in bank is the choice now, so it is what is saved";
        EXPECT_EQ(engine.pathToCurrentSelectedDLSFile(), banks.soundFont().string());
        SendShortMessageToSynth(0x90, 69, 100);
        EXPECT_GT(soundbank::Rms(recorder.listen(8192)), 0.01) << "the synthesiser plays";
        engine.setScreens(nullptr);
    }
    ShutdownOndrelSynth();
    synthkit::SetDefaultBankPath(previousDefault);
    gSelectedDLSFile = previousChoice;
}

} // namespace
