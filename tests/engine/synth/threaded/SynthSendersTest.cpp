// Senders on three threads while the main thread changes banks and shuts the synthesiser
// down: no message may reach an instance that is gone (the sanitizers watch the real kit,
// the recording synthesiser counts strays).
#include "engine/SynthOutput.h"

#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// The sequencer, the MIDI receive thread and the main thread's own sends, as three loops.
class Senders {
public:
    Senders()
    {
        for (int t = 0; t < 3; ++t) {
            threads_.emplace_back([this, t] {
                const uint8_t sysex[] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x00, 0x01, 0xF7};  // XG reverb type
                for (unsigned i = 0; !stop_.load(std::memory_order_relaxed); ++i) {
                    const auto channel = static_cast<uint8_t>(t * 4 + (i % 4));
                    const auto key = static_cast<uint8_t>(48 + i % 24);
                    SendShortMessageToSynth(0x90 | channel, key, 90);
                    SendShortMessageToSynth(0x80 | channel, key, 0);
                    if (i % 16 == 0) SendSysExToSynth(sysex, sizeof sysex);
                    if (i % 64 == 0) IsSynthRunning();
                    sent_.fetch_add(1, std::memory_order_relaxed);
                }
            });
        }
    }
    ~Senders()
    {
        stop_.store(true);
        for (std::thread& thread : threads_) thread.join();
    }
    long sent() const { return sent_.load(); }
    // Until the senders have sent `count` more rounds, whatever the machine's load.
    void waitForRounds(long count) const
    {
        const long target = sent() + count;
        while (sent() < target) std::this_thread::yield();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> sent_{0};
    std::vector<std::thread> threads_;
};

TEST(SynthSenders, NeverReachARetiredInstanceOfTheRecordingSynth)
{
    synthkit_test::RecordingSynth synth;
    synthkit_test::RecordingSynth::Installed installed(synth);
    {
        Senders senders;
        senders.waitForRounds(100);
        // Bank changes go on until the senders have been busy throughout.
        const long target = senders.sent() + 20000;
        for (int i = 0; i < 200 || senders.sent() < target; ++i) {
            ASSERT_EQ(InitializeOndrelSynth(i % 2 ? "a.sf2" : "b.dls"), 1);
            // Now and then the senders get a round in while an instance is published,
            // so some of their messages land however the machine schedules them.
            if (i % 20 == 0) senders.waitForRounds(3);
            if (i % 10 == 9) ShutdownOndrelSynth();
        }
        ShutdownOndrelSynth();
    }
    EXPECT_EQ(synth.strayMessages(), 0);
    EXPECT_EQ(synth.liveInstances(), 0);
    EXPECT_GT(synth.messages().size(), 200u);
}

TEST(SynthSenders, KeepPlayingTheRealKitAcrossBankChanges)
{
    soundbank::UseDummyAudioDriver();
    soundbank::BankFolder banks;
    if (InitializeOndrelSynth(banks.soundFont().c_str()) != 1) GTEST_SKIP() << "no audio output on this machine";
    Senders senders;
    senders.waitForRounds(100);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(InitializeOndrelSynth(i % 2 ? banks.soundFont().c_str() : banks.dls().c_str()), 1);
        senders.waitForRounds(3);  // voices sound from the new bank
        if (i % 4 == 3) ShutdownOndrelSynth();
    }
    ShutdownOndrelSynth();
    senders.waitForRounds(100);  // and on after the last instance is gone
}

}  // namespace
