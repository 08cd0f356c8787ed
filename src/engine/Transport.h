#pragma once
// Play, stop and pause/continue as the main thread drives them, the count-in
// set-up, the edited-song flag and the cue slider's fraction <-> tick
// conversion.

#include <cstdint>

// Told that the transport state changed; the system passes none.
class TransportListener {
public:
    virtual ~TransportListener() = default;
    virtual void transportStateChanged() = 0;
};

void PrepareCountIn();
void LocateToStart(bool force, TransportListener* listener = nullptr);
void SequencerPlay(TransportListener* listener = nullptr);
void SequencerStop(TransportListener* listener = nullptr);
void SequencerPauseContinue(TransportListener* listener = nullptr);
// Drops the sequencer's report that playback ran out (at the song's end or
// the last tick) before the update timer acts on it: a stop, a locate or
// another song since then is what the user wants, not what the end would
// bring. Main thread, with the sequencer stopped.
void DiscardEndReports();

void SetSongModified(int32_t flag);
int32_t IsSongModified();

int32_t CueFractionToTick(double fraction, bool snapToBar);
double TickToCueFraction(int32_t tick);

// `WhereToStart` (2 = "Bar Before First": a count-in bar before the song).
extern int32_t gWhereToStart;
