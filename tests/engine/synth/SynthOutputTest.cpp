// The live synthesiser as the system drives it, behind a recording synthesiser for exact
// observation and with the real FluidSynth kit for what is heard.
#include "engine/SynthOutput.h"

#include "engine/ControllerCache.h"
#include "engine/OutputRouting.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<uint8_t>;
using synthkit_test::RecordingSynth;

// General MIDI System On: initialising sends it, yet the same bytes are dropped when they come
// through SendSysExToSynth.
const Bytes kGMSystemOn = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
// The byte before F7 is the checksum of the address and data: 40 + 00 + 7F + 00 is 191, 63 modulo
// 128, and 128 - 63 = 65, or 0x41.
const Bytes kGSReset = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};

// Starts each test with a synthesiser initialised on "bank.sf2", so one bank and one GM System On
// are already recorded when the test body begins.
class SynthOutput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(InitializeOndrelSynth("bank.sf2"), 1); }
    void TearDown() override { ShutdownOndrelSynth(); }

    void sendSysEx(const Bytes& bytes) { SendSysExToSynth(bytes.data(), static_cast<uint32_t>(bytes.size())); }

    RecordingSynth synth_;
    // Declared after synth_ because it refers to it: it is built second and destroyed first. Both
    // exist before SetUp and outlast TearDown, so the recording synthesiser sees the initialising
    // and the shutdown.
    RecordingSynth::Installed installed_{synth_};
};

TEST_F(SynthOutput, InitialisingSetsTheControlsOpensStartsAndSendsGmOn)
{
    EXPECT_EQ(synth_.banks(), std::vector<std::string>{"bank.sf2"});
    const auto controls = synth_.controls();
    ASSERT_GE(controls.size(), 6u);
    EXPECT_EQ(controls[0], (std::pair<int, int32_t>{synthkit::kControlRegions, 512}));
    EXPECT_EQ(controls[1], (std::pair<int, int32_t>{synthkit::kControlMasterVolume, 10}));
    EXPECT_EQ(controls[2], (std::pair<int, int32_t>{synthkit::kControlSampleRate, 44100}));
    EXPECT_EQ(controls[3], (std::pair<int, int32_t>{synthkit::kControlReverbOn, 1}));
    EXPECT_EQ(controls[4], (std::pair<int, int32_t>{synthkit::kControlChorusOn, 1}));
    EXPECT_EQ(controls[5].first, synthkit::kControlVoices);
    // Either voice count is accepted, as the test does not fix which one is chosen.
    EXPECT_TRUE(controls[5].second == 30 || controls[5].second == 62);
    EXPECT_TRUE(IsSynthOpen());
    EXPECT_TRUE(IsSynthRunning());
    EXPECT_EQ(synth_.messageBytes(), std::vector<Bytes>{kGMSystemOn});

    SetSynthMasterVolume(0.55f);
    // The control takes whole steps with 10 as the starting value: 0.55 * 10 = 5.5 becomes 5, cut
    // rather than rounded up.
    EXPECT_EQ(synth_.controls().back(), (std::pair<int, int32_t>{synthkit::kControlMasterVolume, 5}));
}

TEST_F(SynthOutput, WhatTheKitMustNotHearIsFilteredOut)
{
    // Drops the GM System On from SetUp, so that the comparison at the end holds only what this
    // test sends.
    synth_.clear();
    struct Case { Bytes sysex; bool reaches; };
    const Case cases[] = {
        {kGSReset, false},
        {kGMSystemOn, false},
        {{0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x7F, 0x7F, 0xF7}, false},                   // universal Master Volume
        {{0xF0, 0x7F, 0x7F, 0x04, 0x01}, false},                                     // its prefix is enough
        {{0xF0, 0x41, 0x11, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, true},  // another device id
        {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, true},              // XG System On
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0x00}, true},                          // not exactly GM On
        {{0xF0, 0x7F, 0x7F, 0x04, 0x03, 0x00, 0x40, 0xF7}, true},                    // master fine tuning
        {{0x41, 0x10, 0x42, 0xF7}, false},                                           // a later piece of a long SysEx
    };
    std::vector<Bytes> expected;
    for (const Case& c : cases) {
        sendSysEx(c.sysex);
        if (c.reaches) expected.push_back(c.sysex);
    }
    SendShortMessageToSynth(0xB3, 2, 100);  // breath control
    SendShortMessageToSynth(0xB3, 7, 100);
    expected.push_back({0xB3, 7, 100});
    // This call must get through although the same bytes were dropped in the cases above.
    SendGMSystemOnToSynth();
    expected.push_back(kGMSystemOn);
    EXPECT_EQ(synth_.messageBytes(), expected);
}

TEST_F(SynthOutput, AKitFailureIsLoggedAndTheProgramCarriesOn)
{
    // The pointer to member picks which result of the recording synthesiser fails, so one loop
    // body covers creating, opening and starting.
    struct Case { int RecordingSynth::*result; const char* line; };
    for (const Case& c : {Case{&RecordingSynth::createResult, "InitializeOndrelSynth() initializeWithSoundLib failed"},
                          Case{&RecordingSynth::openResult, "OpenOndrelSynth() failed"},
                          Case{&RecordingSynth::startResult, "StartOndrelSynth() failed"}}) {
        SCOPED_TRACE(c.line);
        synth_.*c.result = synthkit::kErrNoDevice;
        testing::internal::CaptureStderr();
        EXPECT_EQ(InitializeOndrelSynth("other.sf2"), 0);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.line), std::string::npos);
        EXPECT_FALSE(IsSynthRunning());
        // Sent while nothing runs: it must not reach the recorder as a stray message, which is
        // checked after the loop.
        SendShortMessageToSynth(0x90, 60, 100);
        EXPECT_EQ(StopOndrelSynth(), 1);
        // Put back so that the next case fails at its own step and not at an earlier one.
        synth_.*c.result = synthkit::kOk;
    }
    EXPECT_EQ(synth_.strayMessages(), 0);
    // Repeated initialising must not pile up instances, even when it fails halfway.
    EXPECT_LE(synth_.liveInstances(), 1);
}

TEST_F(SynthOutput, ABankChangeReplacesTheInstanceAndShutdownEndsIt)
{
    ASSERT_EQ(InitializeOndrelSynth("second.dls"), 1);
    EXPECT_EQ(synth_.banks(), (std::vector<std::string>{"bank.sf2", "second.dls"}));
    EXPECT_EQ(synth_.liveInstances(), 1);
    SendShortMessageToSynth(0x91, 64, 90);
    // Handle 2 is the second instance, so the note went to the new bank and not to the one it
    // replaced.
    EXPECT_EQ(synth_.messages().back().handle, 2u);

    ShutdownOndrelSynth();
    EXPECT_EQ(synth_.liveInstances(), 0);
    EXPECT_FALSE(IsSynthOpen());
    EXPECT_FALSE(IsSynthRunning());
    EXPECT_EQ(StartOndrelSynth(), 1);  // no instance: nothing to start
    const size_t before = synth_.messages().size();
    SendShortMessageToSynth(0x91, 64, 0);
    EXPECT_EQ(synth_.messages().size(), before);
    EXPECT_EQ(synth_.strayMessages(), 0);
}

TEST_F(SynthOutput, StartingForgetsTheControllersSentBefore)
{
    gWhatMidiManager.store(kOutputSynth);
    CacheControllerValue(0xB0, 7, 90);
    // Shows that the value really was cached; otherwise the last check would pass with nothing to
    // forget.
    ASSERT_TRUE(IsControllerCached(0xB0, 7, 90));
    EXPECT_EQ(StopOndrelSynth(), 1);
    EXPECT_FALSE(IsSynthRunning());
    EXPECT_EQ(StartOndrelSynth(), 1);
    EXPECT_FALSE(IsControllerCached(0xB0, 7, 90));
}

// The real kit: FluidSynth on SDL's dummy driver, heard through the output monitor.
TEST(SynthOutputHeard, NotesSoundAtPitchFollowTheVolumeAndTheRhythmPart)
{
    // The driver has to be chosen before initialising, which opens the audio output.
    soundbank::UseDummyAudioDriver();
    soundbank::BankFolder banks;
    soundbank::OutputRecorder recorder;
    if (InitializeOndrelSynth(banks.soundFont().c_str()) != 1) GTEST_SKIP() << "no audio output on this machine";
    SendShortMessageToSynth(0x92, 57, 100);  // A3
    // The note is left sounding, so that the second listen hears the same tone at half volume and
    // the ratio of the levels is 0.5. Key 57 is an octave below A4 at 440 Hz, hence 220 Hz.
    const std::vector<float> tone = recorder.listen(16384);
    EXPECT_NEAR(soundbank::MeasureFrequency(tone, 44100), 220.0, 1.0);
    SetSynthMasterVolume(0.5f);
    EXPECT_NEAR(soundbank::Rms(recorder.listen(16384)) / soundbank::Rms(tone), 0.5, 0.02);

    // Ends the tone, so that it does not mix into the drum recording.
    SendShortMessageToSynth(0x82, 57, 0);
    // Makes part 3, channel index 2, a rhythm part, so the same key now plays a drum. Checksum: 40
    // + 13 + 15 + 01 is 105, and 128 - 105 = 23, or 0x17. It shares its first five bytes with the
    // GS reset but must pass the filter.
    const Bytes rhythmPart3 = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x13, 0x15, 0x01, 0x17, 0xF7};
    SendSysExToSynth(rhythmPart3.data(), static_cast<uint32_t>(rhythmPart3.size()));
    SendShortMessageToSynth(0xC2, 0, 0);
    // Recording starts before the note, or the onset of the short burst could be missed.
    recorder.start();
    SendShortMessageToSynth(0x92, 57, 100);
    const std::vector<float> drum = recorder.collect(6000, 0);  // the whole burst
    EXPECT_GT(soundbank::Rms(drum), 0.001);
    // A noisy drum crosses zero far more often than the 220 Hz tone, which tells the two apart
    // without naming a pitch.
    EXPECT_GT(soundbank::ZeroCrossingRate(drum, 44100), soundbank::ZeroCrossingRate(tone, 44100) * 3);
    ShutdownOndrelSynth();
}

TEST(SynthOutputHeard, WithoutAnAudioDeviceTheOpenFailsAndMessagesStillGoSomewhereSafe)
{
    soundbank::BankFolder banks;
    const char* previous = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous ? previous : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(InitializeOndrelSynth(banks.soundFont().c_str()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    // Restored before the checks, so the environment is right for later tests whatever they find;
    // a variable that was unset is removed, not left empty.
    if (previous) setenv("SDL_AUDIODRIVER", saved.c_str(), 1); else unsetenv("SDL_AUDIODRIVER");
    EXPECT_NE(log.find("synthkit: no audio output"), std::string::npos) << log;
    EXPECT_NE(log.find("OpenOndrelSynth() failed"), std::string::npos) << log;
    EXPECT_FALSE(IsSynthOpen());
    EXPECT_FALSE(IsSynthRunning());
    // There is no result to compare here: these calls only have to return without a crash after
    // the failed open.
    SendShortMessageToSynth(0x90, 60, 100);
    SendGMSystemOnToSynth();
    EXPECT_EQ(StopOndrelSynth(), 1);
    ShutdownOndrelSynth();
}

}  // namespace
