#include "support/engine/PlaybackHarness.h"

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

PlaybackHarness::PlaybackHarness()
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
    gWhatMidiManager.store(kOutputSynth);
    gWhatClickOutputUnit.store(0);
    gMIDIMasterReverbFactor.store(1.0f);
    gCoreMIDINoteOnVelocityFactor.store(1.0f);
    gWhenToPlayClick.store(0);
    InitializeOndrelSynth("recording");
    EndClickNote();
    s.passDueMs = GetMilliseconds64();
    mSynth.clear();
    mOriginMs = nowMs();
}

PlaybackHarness::~PlaybackHarness()
{
    SuspendPlayback();
    ShutdownOndrelSynth();
    fnd::Clock::install(nullptr);
}

int64_t PlaybackHarness::nowMs() const { return mClock.nowNs() / 1'000'000; }

void PlaybackHarness::play()
{
    collect();
    gPlayerState->passDueMs = GetMilliseconds64();
    mOriginMs = nowMs();
    ResumePlayback();
}

void PlaybackHarness::runMs(int64_t ms, int64_t wakeMs)
{
    const int64_t end = nowMs() + ms;
    while (nowMs() < end) {
        mClock.advanceMs(wakeMs);
        SequencerTick();
        collect();
    }
}

void PlaybackHarness::wakeAfter(int64_t ms)
{
    mClock.advanceMs(ms);
    SequencerTick();
    collect();
}

void PlaybackHarness::collect()
{
    const auto all = mSynth.messageBytes();
    for (; mSeen < all.size(); ++mSeen) mPending.push_back({nowMs() - mOriginMs, all[mSeen]});
}

std::vector<SentMessage> PlaybackHarness::take()
{
    collect();
    std::vector<SentMessage> out;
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
