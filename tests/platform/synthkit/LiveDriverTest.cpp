// The live driver over FluidSynth, heard through the audio output (SDL's dummy driver in
// tests) with the output monitor.
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/synthkit/SynthKit.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <fstream>
#include <vector>

namespace {

using namespace synthkit;

// A global, because the state callback is a plain function and play passes it no user pointer.
// play clears it, so the events belong to the latest instance.
std::vector<int> gEvents;
void RecordState(Handle, int event, void*) { gEvents.push_back(event); }

class LiveDriver : public ::testing::Test {
protected:
    // Chosen once for the suite, before any of its tests opens an output.
    static void SetUpTestSuite() { soundbank::UseDummyAudioDriver(); }
    void TearDown() override
    {
        if (handle_) driver_.destroy(handle_);
    }

    // Creates, opens and starts an instance on the bank; false (skipping) without audio.
    bool play(const std::filesystem::path& bank)
    {
        gEvents.clear();
        EXPECT_EQ(driver_.create(&handle_, RecordState, nullptr, bank.c_str()), kOk);
        // A failed create has already been recorded as a failure by the EXPECT. Returning false
        // only keeps the test from using a handle that is not there.
        if (!handle_) return false;
        if (driver_.openOutput(handle_, nullptr) == kErrNoDevice) return false;
        EXPECT_EQ(driver_.start(handle_), kOk);
        return true;
    }

    // The default of 16384 frames is about 0.37 s at 44100 Hz.
    std::vector<float> listen(size_t frames = 16384) { return recorder_.listen(frames); }

    // The driver takes the first byte as the status and the rest, closing 0xF7 included, as data.
    // The ASSERT leaves only this helper, so the calling test goes on after a failure.
    void send(std::initializer_list<uint8_t> sysex)
    {
        std::vector<uint8_t> bytes(sysex);
        ASSERT_EQ(driver_.sendSysEx(handle_, 0, bytes[0], bytes.data() + 1, static_cast<int>(bytes.size() - 1)), kOk);
    }

    soundbank::OutputRecorder recorder_;
    soundbank::BankFolder banks_;
    Driver& driver_ = FluidSynthDriver();
    Handle handle_ = 0;
};

// Equal temperament from the bank's sine: twelve keys above its unity key is twice the frequency,
// twelve below is half.
double KeyFrequency(int key) { return soundbank::kSineFrequency * std::pow(2.0, (key - soundbank::kSineUnityKey) / 12.0); }

TEST_F(LiveDriver, ANoteSoundsAtItsPitchFromEitherBankKind)
{
    struct Case { const char* bank; int key; };
    for (const Case& c : {Case{"test.sf2", 69}, Case{"test.sf2", 57}, Case{"test.dls", 69}, Case{"test.dls", 76}}) {
        SCOPED_TRACE(std::string(c.bank) + " key " + std::to_string(c.key));
        if (!play(banks_.file(c.bank))) GTEST_SKIP() << "no audio output on this machine";
        // The first event must be the opened output, ahead of whatever start reports.
        EXPECT_EQ(gEvents.front(), kStateOutputOpened);
        ASSERT_EQ(driver_.sendShortMessage(handle_, 0, 0x90, static_cast<uint8_t>(c.key), 100), kOk);
        const std::vector<float> heard = listen();
        EXPECT_GT(soundbank::Rms(heard), 0.01);
        // Half a percent is far less than the 6 percent between neighbouring keys, so a note one
        // key off fails.
        EXPECT_NEAR(soundbank::MeasureFrequency(heard, 44100), KeyFrequency(c.key), KeyFrequency(c.key) * 0.005);
        driver_.destroy(handle_);
        // The next round creates a new instance, and a stale handle would be destroyed again by
        // TearDown.
        handle_ = 0;
    }
}

TEST_F(LiveDriver, MasterVolumeScalesTheLevel)
{
    if (!play(banks_.soundFont())) GTEST_SKIP() << "no audio output on this machine";
    driver_.sendShortMessage(handle_, 0, 0x90, 69, 100);
    // The note stays held through both measurements, so only the volume changes between them.
    const double full = soundbank::Rms(listen());
    int32_t half = 5;
    ASSERT_EQ(driver_.control(handle_, kControlMasterVolume, &half), kOk);
    const double halved = soundbank::Rms(listen());
    // Step 5 of 10 gives half the amplitude, so the scale is linear and not in decibels.
    EXPECT_NEAR(halved / full, 0.5, 0.02);
    int32_t tooLoud = 11;
    EXPECT_EQ(driver_.control(handle_, kControlMasterVolume, &tooLoud), kErrBadParameter);
}

// GS "use for rhythm part" addressed to device 0x10: part 1 (channel 1) becomes drum map 2,
// also after the GM System On every live instance starts with.
TEST_F(LiveDriver, TheGsRhythmPartMessageTurnsAChannelIntoADrumKit)
{
    if (!play(banks_.soundFont())) GTEST_SKIP() << "no audio output on this machine";
    send({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    driver_.sendShortMessage(handle_, 0, 0x90, 69, 100);
    // The channel's ordinary tone, measured first, is what the drum is compared with.
    const double toneRate = soundbank::ZeroCrossingRate(listen(), 44100);
    // Released before the switch, so that the sine does not sound on into the drum's recording.
    driver_.sendShortMessage(handle_, 0, 0x80, 69, 0);
    send({0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x02, 0x18, 0xF7});
    // Sent after the rhythm message, so the program is chosen for the part in its new role.
    driver_.sendShortMessage(handle_, 0, 0xC0, 0, 0);
    // Started ahead of the note, because the burst is short and its beginning must not be missed.
    recorder_.start();
    driver_.sendShortMessage(handle_, 0, 0x90, 69, 100);
    const std::vector<float> heard = recorder_.collect(6000, 0);  // the whole burst
    EXPECT_GT(soundbank::Rms(heard), 0.001);
    EXPECT_GT(soundbank::ZeroCrossingRate(heard, 44100), toneRate * 3) << "the channel still plays the sine";
}

TEST_F(LiveDriver, ControlsReadBackAndTheRateIsFixedOnceTheOutputIsOpen)
{
    ASSERT_EQ(driver_.create(&handle_, nullptr, nullptr, banks_.soundFont().c_str()), kOk);
    int32_t value = 22050;
    EXPECT_EQ(driver_.control(handle_, kControlSampleRate, &value), kOk);
    EXPECT_EQ(driver_.control(handle_, kControlSampleRateRead, &value), kOk);
    EXPECT_EQ(value, 22050);
    // Puts the rate back to 44100 before the output is opened.
    value = 44100;
    EXPECT_EQ(driver_.control(handle_, kControlSampleRate, &value), kOk);
    value = 62;
    EXPECT_EQ(driver_.control(handle_, kControlVoices, &value), kOk);
    EXPECT_EQ(driver_.control(handle_, kControlVoicesRead, &value), kOk);
    EXPECT_EQ(value, 62);
    for (int code : {kControlReverbAvailable, kControlChorusAvailable}) {
        // Cleared each time, so a control that writes nothing cannot pass on the last value.
        value = 0;
        EXPECT_EQ(driver_.control(handle_, code, &value), kOk);
        EXPECT_EQ(value, 1);
    }
    EXPECT_EQ(driver_.control(handle_, 12345, &value), kErrUnknownControl);
    if (driver_.openOutput(handle_, nullptr) == kErrNoDevice) GTEST_SKIP() << "no audio output on this machine";
    value = 48000;
    // The same control that worked before the output was opened is now refused for the state, not
    // for the value.
    EXPECT_EQ(driver_.control(handle_, kControlSampleRate, &value), kErrState);
}

// Atomic, because the monitor stores into it while the test is polling.
std::atomic<int> gPullFrames{0};
void RecordPullSize(void*, const float*, int frames, int) { gPullFrames.store(frames); }

TEST_F(LiveDriver, TheOutputPullsTheIOBufferSizeTheSessionPrefers)
{
    for (int frames : {64, 1024}) {
        SCOPED_TRACE(frames);
        // Set before play opens the output. The session takes seconds, so 64 frames are passed as
        // about 1.45 ms.
        ASSERT_EQ(audio::Session::shared().setPreferredIOBufferDuration(frames / 44100.0), audio::kNoErr);
        if (!play(banks_.soundFont())) GTEST_SKIP() << "no audio output on this machine";
        audio::SetOutputMonitor(RecordPullSize, nullptr);  // in place of the recorder for a moment
        // Cleared so that the size seen in the previous round does not end the wait at once.
        gPullFrames = 0;
        // Waits for the first pull, for about a second at least. With no pull the value stays 0
        // and the check below fails.
        for (int i = 0; i < 500 && gPullFrames.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(gPullFrames.load(), frames);
        audio::SetOutputMonitor(nullptr, nullptr);
        driver_.destroy(handle_);
        handle_ = 0;
    }
    // The session is shared by the whole process, so the tests that follow should not inherit the
    // 1024 frames.
    audio::Session::shared().setPreferredIOBufferDuration(256 / 44100.0);
}

TEST_F(LiveDriver, ABankNoLoaderReadsIsRefusedWithItsName)
{
    std::ofstream(banks_.file("junk.sf2")) << "RIFF....sfbk but nothing of a bank";
    const std::vector<uint8_t> dls = soundbank::BuildDls();
    // Half of a well-formed bank: it starts as a real DLS file does and then breaks off.
    soundbank::WriteBankFile(banks_.file("cut.dls"), {dls.begin(), dls.begin() + static_cast<long>(dls.size() / 2)});
    for (const char* name : {"missing.sf2", "junk.sf2", "cut.dls"}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(driver_.create(&handle_, nullptr, nullptr, banks_.file(name).c_str()), kErrBankLoad);
        const std::string log = testing::internal::GetCapturedStderr();
        // A refused bank leaves the handle at 0, so there is nothing to destroy before the next
        // name.
        EXPECT_EQ(handle_, 0u);
        EXPECT_NE(log.find(banks_.file(name).string()), std::string::npos) << log;
    }
}

TEST_F(LiveDriver, ADlsLoadSaysNothingOfTheSoundFontLoader)
{
    // The capture starts before create, and the comparison is with nothing at all, so any line
    // printed on stderr during the load fails the test.
    testing::internal::CaptureStderr();
    ASSERT_EQ(driver_.create(&handle_, nullptr, nullptr, banks_.dls().c_str()), kOk);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace
