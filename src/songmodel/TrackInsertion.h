#pragma once
// Putting channel messages into a loaded track near its start: after the
// track's last early reset (controller 121), SysEx or text event, else at
// its first event, so that set-up values come after resets and before notes.

#include <cstdint>
#include <vector>

// One channel message to insert.
struct NewTrackEvent {
    uint8_t kind;    // 0xB0 controller or 0xC0 program change
    uint8_t channel; // 0-15
    uint8_t data1;
    uint8_t data2;   // not used for a program change
};

// Inserts one event into track `track` of slot 0, suspending playback around
// the move. An out-of-memory failure is reported to the user and leaves
// playback stopped.
void InsertNewEventIntoExistingTrack(int track, uint8_t kind, uint8_t channel, uint8_t data1, uint8_t data2);

// The same for several events, in the order given, with the very cells and
// order one call per event would leave, but moving the track's cells once:
// inserting a hundred defaults near the start of a long track stays linear.
void InsertNewEventsIntoExistingTrack(int track, const std::vector<NewTrackEvent>& events);

// The tick events inserted into track `track` of slot 0 now would get.
int32_t InsertionTick(int track);

// For an editor that has suspended playback itself (SuspendPlayback) around
// several changes: the insertion alone. False when the pool ran out of memory
// (reported to the user); playback must then stay stopped.
bool InsertNewEventsWhileSuspended(int track, const std::vector<NewTrackEvent>& events);
// Ends such an edit: when playback was running, the edited track's sounding
// notes are turned off and every cursor is put back on the position (cells
// moved under them), then playback resumes. `editedTrack` -1: nothing moved.
void ResumeAfterEdit(int wasRunning, int editedTrack);
