// Choosing a sound bank with the real kit (FluidSynth on SDL's dummy driver,
// heard through the output monitor): a bank that cannot be loaded gives way
// to the built-in one, which is chosen in its place and sounds; a sound
// output that cannot be opened is said as that, with SDL's reason, and
// leaves the chosen bank chosen.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/SynthOutput.h"
#include "platform/synthkit/SynthKit.h"
#include "support/engine/EngineScreensRecorder.h"
#include "support/foundation/ScopedEnvironment.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// An engine on the kit whose built-in bank is the test's, the settings put back after.
class SoundBankChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        synthkit::SetDefaultBankPath(banks.soundFont().string());
        engine.emplace();
        engine->setScreens(&screens);
    }
    void TearDown() override
    {
        engine->setScreens(nullptr);
        engine.reset();
        ShutdownOndrelSynth();
        synthkit::SetDefaultBankPath(previousDefault);
        gSelectedDLSFile = previousChoice;
    }

    const std::string previousDefault = synthkit::DefaultBankPath();
    const int32_t previousChoice = gSelectedDLSFile;
    soundbank::BankFolder banks;
    enginetest::EngineScreensRecorder screens;
    std::optional<MySynthEngine> engine;
};

TEST_F(SoundBankChoice, ADamagedBankGivesWayToTheBuiltInOneWhichIsChosenAndSounds)
{
    soundbank::UseDummyAudioDriver();
    std::vector<uint8_t> truncated = soundbank::BuildSoundFont();
    truncated.resize(truncated.size() / 2);  // the header still reads as a bank
    const std::string damaged = banks.file("Cut Short.sf2").string();
    ASSERT_TRUE(soundbank::WriteBankFile(damaged, truncated));

    engine->setupDLSSynth();
    if (!IsSynthOpen()) GTEST_SKIP() << "no audio output on this machine";
    engine->updateDLSFileArray({damaged});
    ASSERT_EQ(engine->getDLSArray().size(), 2u);
    soundbank::OutputRecorder recorder;
    testing::internal::CaptureStderr();
    gSelectedDLSFile = 1;
    engine->selectAndLoadDLSFile(1);
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(screens.alerts.size(), 1u);
    EXPECT_EQ(screens.alerts[0].find("The sound bank could not be loaded.|Cut Short.sf2\n"), 0u) << screens.alerts[0];
    EXPECT_EQ(gSelectedDLSFile, 0) << "the built-in bank is the choice now, so it is what is saved";
    EXPECT_EQ(engine->pathToCurrentSelectedDLSFile(), banks.soundFont().string());
    SendShortMessageToSynth(0x90, 69, 100);
    EXPECT_GT(soundbank::Rms(recorder.listen(8192)), 0.01) << "the synthesiser plays";
}

// SDL's disk driver writes what it plays to a file; one in a folder that is
// not there cannot be opened, on any machine and for any user.
TEST_F(SoundBankChoice, AnOutputThatCannotOpenIsSaidWithItsReasonOnceAndTheChosenBankStays)
{
    const std::string chosen = banks.file("Chosen.sf2").string();
    ASSERT_TRUE(soundbank::WriteBankFile(chosen, soundbank::BuildSoundFont()));
    const std::string played = banks.file("no-such-folder/played.raw").string();
    fndtest::ScopedEnvironment driver("SDL_AUDIODRIVER", "disk");
    fndtest::ScopedEnvironment file("SDL_DISKAUDIOFILE", played);

    testing::internal::CaptureStderr();
    engine->setupDLSSynth();
    engine->updateDLSFileArray({chosen});
    gSelectedDLSFile = 1;
    engine->selectAndLoadDLSFile(1);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_EQ(screens.alerts, std::vector<std::string>{"The sound output could not be opened.|Couldn't open " + played +
                                                       "\nSongs play without sound."})
        << "said once, as what it is: the banks are fine\n" << log;
    EXPECT_EQ(gSelectedDLSFile, 1) << "the bank chosen is kept for the next start";
    EXPECT_EQ(engine->pathToCurrentSelectedDLSFile(), chosen);
    EXPECT_FALSE(IsSynthOpen());
}

} // namespace
