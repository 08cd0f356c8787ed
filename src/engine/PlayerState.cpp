/*
 * Sets up, resets and tears down the one playback record and the buffers it points to, and turns
 * tempo into the step by which the position advances. The record is static, while the buffers
 * belong to the unique_ptrs here and the record only borrows them. InitSequencer fills the record,
 * allocates the buffers and starts the timer last; ShutdownSequencer stops the timer before it
 * frees anything. QueueTextEventTick and RateForTempo then work on the record through
 * gPlayerState.
 */
#include "engine/PlayerState.h"

#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/SongStore.h"

#include <memory>
#include <new>

namespace {

PlayerState gPlayerStateRecord;
// A plain flag without locking: the first GetPlayerState call must come before a second thread
// uses the record. InitSequencer makes that call before it starts the timer.
bool gPlayerStateFilled = false;

constexpr int32_t kRingEntries = 100;
// 2 ms x 192 ticks x 4096 / (60000 ms x 100): accumulator units per pass per BPM x 100.
constexpr double kRateFactor = 0.262144;

// The buffers the sequencer walks, allocated once at set-up so that nothing
// on its path allocates.
std::unique_ptr<HLTCRingBuffer<uint64_t>> gTextRing;
std::unique_ptr<HLTCRingBuffer<uint32_t>> gClickRing;
std::unique_ptr<ConductorLists[]> gConductorListRecords;
std::unique_ptr<SoundingNote[]> gSoundingNoteBlock;
std::unique_ptr<SongStore> gSongStoreRecord;
std::unique_ptr<CurrentSong> gCurrentSongRecord;

// Callers name T explicitly, since a literal such as 0 would be deduced as int and clash with the
// table's int16_t or uint8_t.
template <class T>
void FillChannels(RelaxedAtomic<T> (&table)[kMidiChannels], T value)
{
    for (auto& entry : table) entry = value;
}

} // namespace

PlayerState* gPlayerState = &gPlayerStateRecord;

void FillInitialPlayerState(PlayerState& s)
{
    s.lyricsDelayMs = 0;
    s.textClockStart = 0.0;
    for (int c = 0; c < kMidiChannels; ++c) s.channelRemap[c] = static_cast<uint8_t>(c);
    s.stopAtSongEnd = 0;
    s.tempoChangePercent = 0;
    // The order is fixed: the mixer code takes index 0 as pan, 1 as reverb, 2 as chorus and 3 as
    // volume.
    const uint8_t controllerNumbers[4] = {10, 91, 93, 7};
    for (int i = 0; i < 4; ++i) s.pendingControllerNumbers[i] = controllerNumbers[i];
    for (auto* table : {&s.sentVolume, &s.shownVolume, &s.sentReverb, &s.shownReverb, &s.sentChorus, &s.shownChorus,
                        &s.sentProgram, &s.shownProgram, &s.soloChannels, &s.mutedChannels})
        FillChannels<int16_t>(*table, 0);
    // Pan runs from 0 to 127, so 64 is the centre, where 0 would be hard left.
    FillChannels<int16_t>(s.sentPan, 64);
    FillChannels<int16_t>(s.shownPan, 64);
    // -1 means nothing is pending, because 0 is a value that can be sent.
    for (auto* table : {&s.pendingVolume, &s.pendingPan, &s.pendingReverb, &s.pendingChorus, &s.pendingProgram})
        FillChannels<int16_t>(*table, -1);
    s.anySolo = 0;
    s.mixerPending.store(0, std::memory_order_relaxed);
    s.mixerSent = 0;
    for (auto* table : {&s.noteLamps, &s.lampLit, &s.drumChannels, &s.alwaysMutedChannels}) FillChannels<uint8_t>(*table, 0);
    s.drumChannels[9] = 1;
    FillChannels<int32_t>(s.lampOffMs, 0);
    s.playingSong = s.currentSong;
    s.loopStartSong = s.currentSong;
    s.stopped.store(1, std::memory_order_relaxed);
    s.nextTick = kSongStartTick;
    s.targetTick = kSongStartTick;
    // The accumulator holds the tick above its low 12 bits and the fraction of a tick within them,
    // so one tick is 4096 units. It must agree with nextTick and targetTick.
    s.positionAccumulator = static_cast<uint64_t>(kSongStartTick) << 12;
    s.passDueMs = 0;
    s.resumedAtMs = 0;
    s.rateFactor = kRateFactor;
    // 12000 x 0.262144 is 3145.7, truncated. That is about 0.768 tick per 2 ms pass, or 384 ticks
    // a second: two beats of 192.
    s.rate = 3145; // 120.00 BPM
    for (auto& channel : s.chase)
        for (auto& slot : channel.slots) slot = {-1, 0, 0, 0};
    s.chaseDue.store(0, std::memory_order_relaxed);
    s.clockOut = 0;
    s.ticksToFirstClock = 0;
    s.hasSignatureChanges = 0;
    s.loopStart = kSongStartTick;
    s.loopEnd = 2 * kSongStartTick;
    s.tempoMapOn = 0;
    s.currentTempo = 0;
    s.songEnded = 0;
    s.songEnd = 0;
    s.loopOn = 0;
    for (int t = 0; t < kSongTracks; ++t) {
        // A status of 0 ends a table, so clearing the first entry empties it. The tables are still
        // null when the record is first filled, before the buffers exist.
        if (s.noteTable[t]) s.noteTable[t][0] = {0, 0};
        s.noteCursor[t] = s.noteTable[t];
        s.noteOverflowChannels[t] = 0;
        s.trackTick[t] = 0;
        s.loopTrackTick[t] = 0;
        s.loopTrackCursor[t] = nullptr;
    }
    s.maxBarReached = 0;
    // Channel 0 is a valid request, so "none" needs a value outside 0..15.
    s.reqChannelNotesOff.store(kNoChannelRequest, std::memory_order_relaxed);
    for (auto* request : {&s.reqAllNotesOff, &s.reqTrackNotesOff, &s.reqAllNotesOffControllers, &s.reqControllerReset,
                          &s.reqFullVolume, &s.reqPitchBendRange, &s.reqMasterVolumeFull, &s.reqReverbResend,
                          &s.reqGMSystemOn})
        request->store(0, std::memory_order_relaxed);
    s.reqTrack.store(0, std::memory_order_relaxed);
    s.midiThruChannel = 0;
    s.beatsPerBar = 4;
    s.beatInBar = 0;
    s.ticksPerBeat = 192;
    s.tickInBeat = 0;
    s.clickOn = 0;
    s.clickChannel = 9;
    s.clickBarNote = 67;
    s.clickBeatNote = 68;
    s.clickVelocity = 127;
    s.clickMode = 0;
    s.countInTicks = 0;
    s.masterFineTuneCents = 0;
    s.coreMidiMasterVolume = 1.0f;
    s.sequencerInPass.store(0, std::memory_order_relaxed);
}

PlayerState* GetPlayerState()
{
    if (!gPlayerStateFilled) {
        FillInitialPlayerState(gPlayerStateRecord);
        gPlayerStateFilled = true;
    }
    return &gPlayerStateRecord;
}

int AllocateSequencerBuffers()
{
    PlayerState& s = *GetPlayerState();
    // The trailing parentheses zero the arrays, so each sounding-note table starts out empty. With
    // nothrow a failed allocation leaves a null pointer, which is checked once at the end.
    gConductorListRecords.reset(new (std::nothrow) ConductorLists[kSongSlotCount]());
    gSoundingNoteBlock.reset(new (std::nothrow) SoundingNote[kSongTracks * kSoundingNotesPerTrack]());
    gSongStoreRecord.reset(new (std::nothrow) SongStore());
    gCurrentSongRecord.reset(new (std::nothrow) CurrentSong());
    s.tempoList = gConductorListRecords.get();
    for (int t = 0; t < kSongTracks; ++t) {
        // All tracks share one block of 100 entries each, so track 2 starts at entry 200.
        SoundingNote* table = gSoundingNoteBlock ? &gSoundingNoteBlock[t * kSoundingNotesPerTrack] : nullptr;
        s.noteTable[t] = table;
        s.noteCursor[t] = table;
    }
    s.songStore = gSongStoreRecord.get();
    s.currentSong = gCurrentSongRecord.get();
    s.playingSong = s.currentSong;
    s.loopStartSong = s.currentSong;
    // On failure the buffers that were obtained stay with their owners until FreeSequencerBuffers
    // or another allocation releases them.
    if (!gConductorListRecords || !gSoundingNoteBlock || !gSongStoreRecord || !gCurrentSongRecord) return 1;
    gCurrentSongRecord->slot = &gSongStoreRecord->slots[0];
    return 0;
}

ConductorLists* SequencerConductorLists() { return gConductorListRecords.get(); }

void FreeSequencerBuffers()
{
    // The record's pointers are cleared before the memory goes, so none is left pointing at freed
    // buffers. The two rings are not touched here.
    PlayerState& s = *GetPlayerState();
    s.tempoList = nullptr;
    s.signatureList = nullptr;
    for (int t = 0; t < kSongTracks; ++t) s.noteTable[t] = s.noteCursor[t] = nullptr;
    s.songStore = nullptr;
    s.currentSong = s.playingSong = s.loopStartSong = nullptr;
    gConductorListRecords.reset();
    gSoundingNoteBlock.reset();
    gSongStoreRecord.reset();
    gCurrentSongRecord.reset();
}

int InitSequencer()
{
    PlayerState& s = *GetPlayerState();
    s.lyricsDelayMs = 0;
    s.textClockStart = 0.0;
    gTextRing = std::make_unique<HLTCRingBuffer<uint64_t>>();
    gClickRing = std::make_unique<HLTCRingBuffer<uint32_t>>();
    const bool ringsMade = gTextRing->Allocate(kRingEntries) && gClickRing->Allocate(kRingEntries);
    s.textRing = gTextRing.get();
    s.clickRing = gClickRing.get();
    // Each step runs only if the one before it returned 0. The timer comes last because its thread
    // walks the buffers and event blocks made by the earlier steps.
    int result = ringsMade ? AllocateSequencerBuffers() : 1;
    if (result == 0) result = AllocateFirstMemoryBlock();
    if (result == 0) result = StartMIDITimer();
    s.passDueMs = GetMilliseconds64();
    return result;
}

void ShutdownSequencer()
{
    // The timer must stop first: its thread uses what the next two calls free.
    StopMIDITimer();
    FreeSequencerBuffers();
    FreeAllEventBlocks();
}

void QueueTextEventTick(int32_t tick)
{
    PlayerState& s = *gPlayerState;
    if (!s.textRing) return;
    // The stamp is the milliseconds since textClockStart plus the lyrics delay: 2.5 s with a delay
    // of 100 gives 2600. The sum is made in signed 64 bits, so a negative delay subtracts
    // properly.
    const double elapsedMs = (fnd::Clock::nowSeconds() - s.textClockStart) * 1000.0;
    const uint32_t stamp = static_cast<uint32_t>(s.lyricsDelayMs + static_cast<int64_t>(elapsedMs));
    const uint64_t entry = PackTextEventStamp(static_cast<uint32_t>(tick), stamp);
    s.textRing->Write(&entry, 1); // a full ring drops the entry
}

uint32_t RateForTempo(int32_t tempo)
{
    // Tempos 1 to 3 truncate to 0 and are raised to 1, the same rate that 4 to 7 give.
    const auto rate = static_cast<uint32_t>(gPlayerState->rateFactor * tempo);
    return rate == 0 ? 1 : rate;
}
