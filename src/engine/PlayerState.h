#pragma once
// The one record through which every thread sees and steers playback. The
// sequencer (timer thread) owns the position, rate, dispatch, chase, clock and
// beat fields, the sent tables, the lamps and the end flags; the main thread
// writes the settings-like fields, the shown and pending tables, solo and mute
// and, while playback is stopped or suspended, the transport fields.
//
// Orderings: values read "from the next event on" are RelaxedAtomic. The
// request bytes, `stopped`, `mixerPending` and `chaseDue` are std::atomic
// with release/acquire: their write publishes the data written before it
// (pending tables, chase records, cursors moved while stopped). Fields that
// only one side touches while the other is provably parked (track cursors,
// trackTick, sounding-note tables) are plain.

#include "engine/RelaxedAtomic.h"
#include "engine/RingBuffer.h"
#include "songmodel/TimeBase.h"

#include <atomic>
#include <cstdint>

struct EventCell;
struct SongStore;
struct SongSlot;
struct TrackHeader;
struct CurrentSong;
struct ConductorList;
struct ConductorLists;

constexpr int kMidiChannels = 16;
constexpr int kSongTracks = kTracksPerSlot;
constexpr int kSoundingNotesPerTrack = 100;
constexpr int kChaseSlots = 10;
constexpr uint8_t kNoChannelRequest = 255;

// One sounding note of a track: its note-off status (bit 4 of the note-on
// cleared) and note. A status of 0 ends the table.
struct SoundingNote {
    uint8_t status;
    uint8_t note;
};

// The last event of a controller kind before a locate, sent after it.
struct ChaseSlot {
    int32_t tick; // -1 = none
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// Slots in this order: program, bank MSB (0), bank LSB (32), modulation (1),
// volume (7), reverb (91), chorus (93), pan (10), expression (11), pitch bend.
struct ControllerChase {
    ChaseSlot slots[kChaseSlots];
};

enum ChaseSlotIndex {
    kChaseProgram,
    kChaseBankMSB,
    kChaseBankLSB,
    kChaseModulation,
    kChaseVolume,
    kChaseReverb,
    kChaseChorus,
    kChasePan,
    kChaseExpression,
    kChasePitchBend,
};

struct PlayerState {
    RelaxedAtomic<int32_t> lyricsDelayMs;
    RelaxedAtomic<double> textClockStart; // seconds of the engine clock
    HLTCRingBuffer<uint64_t>* textRing = nullptr;
    HLTCRingBuffer<uint32_t>* clickRing = nullptr;
    RelaxedAtomic<uint8_t> channelRemap[kMidiChannels];
    RelaxedAtomic<uint8_t> stopAtSongEnd;
    RelaxedAtomic<int16_t> tempoChangePercent;
    uint8_t pendingControllerNumbers[4] = {}; // pan, reverb, chorus, volume

    RelaxedAtomic<int16_t> sentVolume[kMidiChannels], shownVolume[kMidiChannels], pendingVolume[kMidiChannels];
    RelaxedAtomic<int16_t> sentPan[kMidiChannels], shownPan[kMidiChannels], pendingPan[kMidiChannels];
    RelaxedAtomic<int16_t> sentReverb[kMidiChannels], shownReverb[kMidiChannels], pendingReverb[kMidiChannels];
    RelaxedAtomic<int16_t> sentChorus[kMidiChannels], shownChorus[kMidiChannels], pendingChorus[kMidiChannels];
    RelaxedAtomic<int16_t> sentProgram[kMidiChannels], shownProgram[kMidiChannels], pendingProgram[kMidiChannels];
    RelaxedAtomic<int16_t> soloChannels[kMidiChannels];
    RelaxedAtomic<int16_t> mutedChannels[kMidiChannels];
    RelaxedAtomic<uint8_t> anySolo;
    std::atomic<uint8_t> mixerPending{0}; // release: publishes the pending tables
    RelaxedAtomic<uint16_t> mixerSent;
    RelaxedAtomic<uint8_t> noteLamps[kMidiChannels];
    RelaxedAtomic<uint8_t> lampLit[kMidiChannels];
    RelaxedAtomic<int32_t> lampOffMs[kMidiChannels];

    SongStore* songStore = nullptr;
    CurrentSong* currentSong = nullptr;
    CurrentSong* playingSong = nullptr;
    CurrentSong* loopStartSong = nullptr;

    // 1 = not playing. Stored with release by whoever stops or resumes;
    // the sequencer's pass reads it with acquire (see SuspendPlayback).
    std::atomic<uint8_t> stopped{1};
    RelaxedAtomic<int32_t> nextTick;
    RelaxedAtomic<int32_t> targetTick;
    RelaxedAtomic<uint64_t> positionAccumulator;
    RelaxedAtomic<uint64_t> passDueMs;
    // When playback last resumed (ms of the same clock), published by the
    // release of `stopped`: no pass that fell due before it plays.
    RelaxedAtomic<uint64_t> resumedAtMs;
    RelaxedAtomic<uint32_t> rate;
    RelaxedAtomic<double> rateFactor;
    ControllerChase chase[kMidiChannels] = {};
    std::atomic<uint8_t> chaseDue{0}; // release: publishes the chase records
    RelaxedAtomic<uint8_t> clockOut;
    RelaxedAtomic<int32_t> ticksToFirstClock;

    // The event-block pool's cursors are kept by the pool itself
    // (gEventBlockPool), which is the only code that moves them.

    ConductorLists* tempoList = nullptr;    // the played slot's conductor lists (the walker follows ->tempo)
    ConductorList* signatureList = nullptr; // the active time-signature list
    RelaxedAtomic<uint16_t> hasSignatureChanges;
    RelaxedAtomic<uint8_t> drumChannels[kMidiChannels];
    RelaxedAtomic<int32_t> loopStart, loopEnd;
    RelaxedAtomic<uint8_t> tempoMapOn;
    RelaxedAtomic<int32_t> currentTempo;
    RelaxedAtomic<uint8_t> songEnded;
    RelaxedAtomic<int32_t> songEnd;
    RelaxedAtomic<uint8_t> loopOn;
    SoundingNote* noteCursor[kSongTracks] = {};
    SoundingNote* noteTable[kSongTracks] = {};
    // Channels (bit per channel) of note-ons a full table could not record;
    // notes-off sends controller 123 on them so those notes end too.
    uint16_t noteOverflowChannels[kSongTracks] = {};
    int32_t trackTick[kSongTracks] = {};
    int32_t loopTrackTick[kSongTracks] = {};
    EventCell* loopTrackCursor[kSongTracks] = {};
    RelaxedAtomic<uint8_t> maxBarReached;

    // Requests: set (release) by the requester, cleared (release) by the
    // sequencer thread once served.
    std::atomic<uint8_t> reqChannelNotesOff{kNoChannelRequest};
    std::atomic<uint8_t> reqAllNotesOff{0};
    std::atomic<uint8_t> reqTrackNotesOff{0};
    std::atomic<int8_t> reqTrack{0};
    std::atomic<uint8_t> reqAllNotesOffControllers{0};
    std::atomic<uint8_t> reqControllerReset{0};
    std::atomic<uint8_t> reqFullVolume{0};
    std::atomic<uint8_t> reqPitchBendRange{0};
    std::atomic<uint8_t> reqMasterVolumeFull{0};
    std::atomic<uint8_t> reqReverbResend{0};
    std::atomic<uint8_t> reqGMSystemOn{0};
    RelaxedAtomic<uint8_t> midiThruChannel;

    RelaxedAtomic<uint16_t> beatsPerBar;
    RelaxedAtomic<uint16_t> beatInBar;
    RelaxedAtomic<uint16_t> ticksPerBeat;
    RelaxedAtomic<uint16_t> tickInBeat;
    RelaxedAtomic<uint8_t> clickOn;
    RelaxedAtomic<uint8_t> clickChannel;
    RelaxedAtomic<uint8_t> clickBarNote;
    RelaxedAtomic<uint8_t> clickBeatNote;
    RelaxedAtomic<uint8_t> clickVelocity;
    RelaxedAtomic<int32_t> clickMode;
    RelaxedAtomic<int32_t> countInTicks;
    RelaxedAtomic<uint8_t> alwaysMutedChannels[kMidiChannels];
    RelaxedAtomic<int32_t> masterFineTuneCents;
    RelaxedAtomic<float> coreMidiMasterVolume;

    // Set (seq_cst) by the sequencer thread for the length of each pass, so
    // that SuspendPlayback can wait until a pass in progress has finished.
    std::atomic<uint8_t> sequencerInPass{0};
};

extern PlayerState* gPlayerState;

// The record, with its initial values filled on the first call.
PlayerState* GetPlayerState();
// Puts every field back to its initial value (the rings, buffers and song
// store pointers are kept). For a fresh start in tests and tools.
void FillInitialPlayerState(PlayerState& state);

// Engine set-up and teardown (main thread). 0 on success.
int InitSequencer();
int AllocateSequencerBuffers();
void FreeSequencerBuffers();
void ShutdownSequencer();
// The four slots' conductor lists allocated with the buffers (slot 0 first).
ConductorLists* SequencerConductorLists();

// Sequencer thread: reports that a text event was met at `tick`.
void QueueTextEventTick(int32_t tick);

// Accumulator increment per 2 ms pass for `tempo` (BPM x 100, already
// including the tempo change): `rateFactor` x tempo, truncated, never 0, so
// that the slowest setting still moves on.
uint32_t RateForTempo(int32_t tempo);
