#pragma once
// What other threads ask of the sequencer thread, and the edit bracket of the
// song store. A request sets its byte and waits (at most kRequestWaitMs)
// until the sequencer thread has served it on one of its every-11th passes.
// When the timer thread is not running nobody would serve it, so it is
// served at once on the caller (nothing is dispatching then).

#include <cstdint>

constexpr uint32_t kRequestWaitMs = 250;

void RequestAllNotesOff();
void RequestChannelNotesOff(uint8_t channel); // 255 = none: returns at once
void RequestTrackNotesOff(int8_t track);
void RequestNotesOffControllers();
// mode 1: playback is stopped, the messages are sent at once on the caller.
void RequestControllerReset(int mode);
void RequestPitchBendRange(int mode);

// Stops dispatch for an edit of the song store: 1 when playback was running
// (the caller clears `stopped` again with ResumePlayback when done), 0 when it
// was already stopped. Either way it returns only after the sequencer pass in
// progress, if any, has finished, and after a pending notes-off request has
// been served, so no cell or track moves under a walking sequencer.
int SuspendPlayback();
// Returns once the sequencer pass in progress (if any) has finished; a
// pass starting afterwards sees every write made before the call.
void WaitForSequencerPass();
// Clears `stopped` (release), publishing the edit to the sequencer thread.
// The song's time runs on from now: the sequencer plays none of the time it
// was stopped, however long ago its last pass was.
void ResumePlayback();

// Pitch-bend range 2 semitones on every channel, then RPN null.
void SendPitchBendRangeRPN();
// Centres pitch bend and clears modulation, pressure, sustain and sounding
// notes per channel, then controller 121 on all; empties the controller cache.
void SendControllerReset();
