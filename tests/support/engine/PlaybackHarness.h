#pragma once
// Plays the song store's slot 0 under a virtual clock, one timer wake at a
// time, and records every message that reaches the output with the song
// millisecond of the wake that sent it. The timer thread is not running, so
// requests are served on the calling thread, as they are while it is stopped.
//
//   PlaybackHarness h;                 // output: a recording synthesiser
//   SongBuilder().note(0, kSongStartTick, 96, 0, 60, 100).build();
//   h.play();
//   h.runMs(600);
//   EXPECT_EQ(h.takeText(), "2 90 3C 64\n254 90 3C 00\n");

#include "support/synthkit/RecordingSynth.h"

#include "platform/foundation/Clock.h"
#include "platform/midi/VirtualEndpoints.h"

#include <memory>

#include <cstdint>
#include <string>
#include <vector>

namespace enginetest {

struct SentMessage {
    int64_t ms; // since play() (or construction), at the wake that sent it
    std::vector<uint8_t> bytes;
};

// Where the song goes: the built-in synthesiser (a recording one behind the
// kit's operation table) or a virtual MIDI destination (output kind CoreMIDI).
enum class HarnessOutput { Synth, MidiDestination };

class PlaybackHarness {
public:
    explicit PlaybackHarness(HarnessOutput output = HarnessOutput::Synth);
    ~PlaybackHarness();
    PlaybackHarness(const PlaybackHarness&) = delete;
    PlaybackHarness& operator=(const PlaybackHarness&) = delete;

    // Starts dispatch from the current position (after a build or a locate)
    // and makes the song clock start now.
    void play();
    // Wakes the sequencer every `wakeMs` for `ms` of virtual time.
    void runMs(int64_t ms, int64_t wakeMs = 2);
    // Sleeps `ms` without waking, then wakes once (a late timer).
    void wakeAfter(int64_t ms);
    // Lets `ms` pass without waking the sequencer (a timer at a long period, or not running).
    void sleepMs(int64_t ms) { mClock.advanceMs(ms); }
    // Collects what the output received since the last call.
    std::vector<SentMessage> take();
    // The same as lines "ms BB BB BB\n".
    std::string takeText();
    int64_t nowMs() const;
    int64_t elapsedMs() const { return nowMs() - mOriginMs; } // since play()

    synthkit_test::RecordingSynth& synth() { return mSynth; }
    // The destination's index in the destination list (MidiDestination only).
    int32_t destinationIndex() const { return mDestinationIndex; }

    static std::string Format(const std::vector<SentMessage>& messages);
    // The bytes of each message as "90 3C 64", without the times.
    static std::vector<std::string> BytesOnly(const std::vector<SentMessage>& messages);

private:
    void collect();

    fnd::VirtualClock mClock{1'000'000'000}; // 1 s in, so "now" is never 0
    synthkit_test::RecordingSynth mSynth;
    synthkit_test::RecordingSynth::Installed mInstalled{mSynth};
    HarnessOutput mOutput;
    std::shared_ptr<midi::VirtualDestination> mDestination;
    int32_t mDestinationIndex = -1;
    int64_t mOriginMs = 0;
    size_t mSeen = 0;
    std::vector<SentMessage> mPending;
};

} // namespace enginetest
