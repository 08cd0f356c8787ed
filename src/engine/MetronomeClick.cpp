/*
 * Sounds a click on the first tick of a beat and keeps the counters that tell when that is. Each
 * ClickTick call counts one tick: it may start a note, then advances tickInBeat, ends the note at
 * 24 ticks and wraps the counters at beat and bar. They advance with the click off too, so it
 * comes back in on the beat.
 */
#include "engine/PlaybackCompanions.h"

#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "songmodel/SongTime.h"

#include <atomic>

namespace {

constexpr uint16_t kClickLengthTicks = 24;
constexpr int kBeatClickVelocityDrop = 40;

// The click note sounding now. EndClickNote also runs on the main thread when
// requests are served there (no timer thread), so the flag is exchanged.
std::atomic<uint8_t> gClickNotePending{0};
std::atomic<uint8_t> gClickNote{0};

// Modes 1 and 2 stop the click at the first or second bar start found from the count-in's
// beginning; other modes never stop it.
bool ClickModeAllows(const PlayerState& s)
{
    const int32_t countIn = s.countInTicks;
    switch (s.clickMode) {
    case 1: return s.nextTick < NextBarStartTick(kSongStartTick - countIn);
    case 2: return s.nextTick < NextBarStartTick(NextBarStartTick(kSongStartTick - countIn));
    default: return true;
    }
}

} // namespace

void EndClickNote()
{
    if (!gClickNotePending.exchange(0, std::memory_order_acq_rel)) return;
    const uint8_t channel = gPlayerState->clickChannel & 0x0F;
    // A note-on with velocity 0 acts as a note-off.
    RouteClickMessage(static_cast<uint8_t>(0x90 | channel), gClickNote.load(std::memory_order_relaxed), 0);
}

void ClickTick()
{
    PlayerState& s = *gPlayerState;
    if (s.tickInBeat == 0 && s.clickOn && s.countInTicks != -1 && ClickModeAllows(s)) {
        const bool barStart = s.beatInBar == 0;
        const uint8_t note = barStart ? s.clickBarNote : s.clickBeatNote;
        int velocity = s.clickVelocity;
        // Beats are softer than bar starts: 100 becomes 60. The floor of 1 matters because
        // velocity 0 would end the note instead.
        if (!barStart) velocity = velocity - kBeatClickVelocityDrop < 1 ? 1 : velocity - kBeatClickVelocityDrop;
        const uint8_t channel = s.clickChannel & 0x0F;
        RouteClickMessage(static_cast<uint8_t>(0x90 | channel), note, static_cast<uint8_t>(velocity));
        s.noteLamps[channel] = 1;
        // Stored before the flag's release, so a thread that takes the flag also sees this note.
        gClickNote.store(note, std::memory_order_relaxed);
        gClickNotePending.store(1, std::memory_order_release);
    }
    s.tickInBeat += 1;
    if (s.tickInBeat == kClickLengthTicks) EndClickNote();
    if (s.tickInBeat >= s.ticksPerBeat) {
        s.tickInBeat = 0;
        s.beatInBar += 1;
        if (s.beatInBar >= s.beatsPerBar) s.beatInBar = 0;
    }
}
