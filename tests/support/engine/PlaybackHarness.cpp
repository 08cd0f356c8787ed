/*
 * Drives the sequencer by hand: time moves only when a method advances the virtual clock, and a
 * wake is a direct call of SequencerTick. The constructor resets the engine's global state and
 * picks the output; after that collect() stamps whatever has newly reached the output and queues
 * it until take() hands it over. Because the player state, the output choice and the clock are
 * global, harnesses must not overlap in time.
 */
#include "support/engine/PlaybackHarness.h"

#include "engine/CMidiOutput.h"
#include "engine/ControllerCache.h"
#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"
#include "engine/SynthOutput.h"
#include "support/songmodel/SongBuilder.h"

#include <cstdio>
#include <stdexcept>

namespace enginetest {

namespace {

int32_t DestinationIndexNamed(const std::string& name)
{
    for (int32_t i = 0; i < g_theMidiOutput.GetNumberOfDestinations(); ++i)
        if (g_theMidiOutput.GetDestinationName(i) == name) return i;
    return -1;
}

// What an earlier harness left unread would show up in this one's readings.
template <typename Entry>
void Drain(HLTCRingBuffer<Entry>* ring)
{
    Entry entry{};
    // A null ring is left alone; otherwise entries are read and dropped one at a time until none
    // comes.
    while (ring && ring->Read(&entry, 1) == 1) {
    }
}

} // namespace

PlaybackHarness::PlaybackHarness(HarnessOutput output) : mOutput(output)
{
    fnd::Clock::install(&mClock);
    if (!EnsureSongStore()) throw std::runtime_error("the song store could not be initialised");
    // The wakes are this harness's to give.
    StopMIDITimer();
    PlayerState& s = *gPlayerState;
    FillInitialPlayerState(s);
    s.stopAtSongEnd = 1;
    ResetSequencerContext();
    ClearControllerCache();
    Drain(s.textRing);
    Drain(s.clickRing);
    gWhatMidiManager.store(kOutputSynth);
    if (mOutput == HarnessOutput::MidiDestination) {
        // A static, so the MIDI output is opened once per process and later harnesses share it.
        static const bool opened = g_theMidiOutput.Open("playback harness");
        (void)opened;
        const std::string name = "harness destination";
        mDestination = midi::VirtualDestination::create({name, name, ""});
        mDestinationIndex = DestinationIndexNamed(name);
        if (mDestinationIndex < 0) throw std::runtime_error("the virtual destination is not listed");
        gWhatMidiManager.store(kOutputCoreMIDI);
        gLastSelectedCoreMIDIOutputDevice.store(mDestinationIndex);
    }
    gWhatClickOutputUnit.store(0);
    gMIDIMasterReverbFactor.store(1.0f);
    gCoreMIDINoteOnVelocityFactor.store(1.0f);
    gWhenToPlayClick.store(0);
    InitializeOndrelSynth("recording");
    EndClickNote();
    s.passDueMs = GetMilliseconds64();
    // Messages sent during the set-up are dropped here, while mSeen is still 0. Clearing a log
    // later would leave mSeen beyond its end, and new messages would be missed.
    mSynth.clear();
    if (mDestination) mDestination->clear();
    mOriginMs = nowMs();
}

PlaybackHarness::~PlaybackHarness()
{
    // Playback stops before the synthesiser it may be using, and the global clock pointer is
    // withdrawn before the member clock is destroyed.
    SuspendPlayback();
    ShutdownOndrelSynth();
    gWhatMidiManager.store(kOutputSynth);
    gLastSelectedCoreMIDIOutputDevice.store(-1);
    fnd::Clock::install(nullptr);
}

int64_t PlaybackHarness::nowMs() const { return mClock.nowNs() / 1'000'000; }

void PlaybackHarness::play()
{
    // Anything already sent is collected first, so that it is stamped against the old origin and
    // not the new one.
    collect();
    mOriginMs = nowMs();
    ResumePlayback();
}

void PlaybackHarness::runMs(int64_t ms, int64_t wakeMs)
{
    // Wakes are whole steps, so the end can be overshot: 5 ms at a wake of 2 ticks at 2, 4 and 6.
    // A wakeMs of 0 would never finish.
    const int64_t end = nowMs() + ms;
    while (nowMs() < end) {
        mClock.advanceMs(wakeMs);
        SequencerTick();
        collect();
    }
}

void PlaybackHarness::wakeAfter(int64_t ms)
{
    // One tick meets the whole gap: 50 ms here is a single wake, where runMs(50) makes 25.
    sleepMs(ms);
    SequencerTick();
    collect();
}

void PlaybackHarness::collect()
{
    // The output's log keeps growing and mSeen marks the first unread entry. The time is that of
    // collecting, so it is the wake's own only because collect() follows directly after each tick.
    const auto all = mDestination ? mDestination->messages() : mSynth.messageBytes();
    for (; mSeen < all.size(); ++mSeen) mPending.push_back({nowMs() - mOriginMs, all[mSeen]});
}

std::vector<SentMessage> PlaybackHarness::take()
{
    collect();
    std::vector<SentMessage> out;
    // The swap empties the queue but leaves mSeen alone, so the next call returns later messages
    // only.
    out.swap(mPending);
    return out;
}

std::string PlaybackHarness::takeText() { return Format(take()); }

std::vector<std::string> PlaybackHarness::BytesOnly(const std::vector<SentMessage>& messages)
{
    std::vector<std::string> out;
    char buffer[8];
    for (const SentMessage& m : messages) {
        std::string line;
        for (uint8_t b : m.bytes) {
            std::snprintf(buffer, sizeof buffer, line.empty() ? "%02X" : " %02X", b);
            line += buffer;
        }
        out.push_back(line);
    }
    return out;
}

std::string PlaybackHarness::Format(const std::vector<SentMessage>& messages)
{
    std::string text;
    char buffer[8];
    for (const SentMessage& m : messages) {
        text += std::to_string(m.ms);
        for (uint8_t b : m.bytes) {
            std::snprintf(buffer, sizeof buffer, " %02X", b);
            text += buffer;
        }
        text += '\n';
    }
    return text;
}

} // namespace enginetest
