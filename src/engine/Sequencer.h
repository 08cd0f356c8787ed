#pragma once
// The sequencer's pass (run on every wake of the timer thread), the dispatch
// of one tick of all tracks, and the sounding-note and sustain bookkeeping
// that notes-off requests and loop rewinds rely on.

#include <cstdint>

struct TrackHeader;

constexpr uint32_t kPassMs = 2;        // song time of one sequencer pass
constexpr int kPassesPerService = 11;  // requests are served every 11th pass
constexpr uint64_t kMaxLagMs = 10'000; // further behind, the sequencer jumps to now

void SequencerTick();
void DispatchTracksAtTick(TrackHeader* tracks);
int FastForwardToTick(int32_t tick);

void SetDispatchStatus(uint8_t status);
uint8_t ApplyRunningStatus(uint8_t byte);
uint8_t TransposeNote(uint8_t note);

void TrackSoundingNote(uint8_t status, uint8_t note, uint8_t velocity, int track);
void SendTrackNotesOff(int track);
void SendTrackChannelNotesOff(uint8_t channel, int track);
void TrackSustainPedal(uint8_t status, uint8_t controller, uint8_t value);
void ReleaseSustainPedals();

// The sequencer's file-level state back to its start (pass counter, dispatch
// context, sustain flags); for a fresh start in tests and tools.
void ResetSequencerContext();
