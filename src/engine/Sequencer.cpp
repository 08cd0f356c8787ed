#include "engine/Sequencer.h"

#include "engine/EngineClock.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/RequestService.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeMarkers.h"
#include "songmodel/SongStore.h"

#include <atomic>
#include <cstring>

namespace {

struct MidiMessage3 {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
};

// The channel messages of one tick. Fixed so that a pass never allocates: a
// tick holding more is sent in full queues, in order (the drum-first ordering
// then applies within each queue).
constexpr int kTickQueueCapacity = 4096;

struct DispatchContext {
    uint8_t trackChannel = 16; // 16 = keep the event's own channel
    uint8_t runningStatus = 0;
    uint8_t dataState = 0; // 0 status next, 1 first data byte, 2 second
    int8_t transpose = 0;
    uint8_t dispatchStatus = 0;
    uint32_t channelMessagesSent = 0;
};

DispatchContext gContext;
int16_t gPassCounter = 0;
// Written by whichever side dispatches (the sequencer, or a fast-forward on
// the main thread while stopped), read by the notes-off service.
std::atomic<uint8_t> gSustainDown[kMidiChannels] = {};
MidiMessage3 gTickQueue[kTickQueueCapacity];
MidiMessage3 gSortScratch[kTickQueueCapacity];
int gTickQueueCount = 0;

constexpr uint8_t kGSReset[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7};
constexpr uint8_t kXGSystemOn[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
constexpr uint8_t kGMSystemOn[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};

TrackHeader* PlayedTracks()
{
    CurrentSong* song = gPlayerState->playingSong;
    return song && song->slot ? song->slot->tracks : nullptr;
}

// The screens' transpose, held to what a note can move.
int8_t SongTranspose(const CurrentSong& song)
{
    return static_cast<int8_t>(Clamp(song.transpose.load(std::memory_order_relaxed), -127, 127));
}

bool IsDrumNoteOn(const MidiMessage3& m) { return m.status == 0x99 && m.data2 > 0; }

// Drum note-ons go first so that a hit lands on the beat with the notes it
// accompanies, but only when no other drum-channel message could be
// reordered against them (a note-off before its own note-on would cut it).
void OrderTickQueue()
{
    if (gTickQueueCount < 2) return;
    bool anyDrumNoteOn = false;
    for (int i = 0; i < gTickQueueCount; ++i) {
        const MidiMessage3& m = gTickQueue[i];
        if ((m.status & 0x0F) != 9) continue;
        if (!IsDrumNoteOn(m)) return;
        anyDrumNoteOn = true;
    }
    if (!anyDrumNoteOn) return;
    int n = 0;
    for (int i = 0; i < gTickQueueCount; ++i)
        if (IsDrumNoteOn(gTickQueue[i])) gSortScratch[n++] = gTickQueue[i];
    for (int i = 0; i < gTickQueueCount; ++i)
        if (!IsDrumNoteOn(gTickQueue[i])) gSortScratch[n++] = gTickQueue[i];
    std::memcpy(gTickQueue, gSortScratch, sizeof(MidiMessage3) * gTickQueueCount);
}

void SendTickQueue()
{
    OrderTickQueue();
    for (int i = 0; i < gTickQueueCount; ++i) {
        SendAndRecordMessage(gTickQueue[i].status, gTickQueue[i].data1, gTickQueue[i].data2);
        ++gContext.channelMessagesSent;
    }
    gTickQueueCount = 0;
}

void QueueMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (gTickQueueCount == kTickQueueCapacity) SendTickQueue();
    gTickQueue[gTickQueueCount++] = {status, data1, data2};
}

bool IsReset(const uint8_t* bytes, int n)
{
    auto same = [&](const uint8_t* reset, int length) { return n == length && std::memcmp(bytes, reset, length) == 0; };
    return same(kGSReset, sizeof kGSReset) || same(kXGSystemOn, sizeof kXGSystemOn) || same(kGMSystemOn, sizeof kGMSystemOn);
}

int SoundingCount(int track)
{
    const PlayerState& s = *gPlayerState;
    return static_cast<int>(s.noteCursor[track] - s.noteTable[track]);
}

bool TrackTakesNotesOff(int track)
{
    if (track == kSyncTrack) return false;
    TrackHeader* tracks = PlayedTracks();
    return tracks && tracks[track].inUse && gPlayerState->noteTable[track];
}

void EndOverflowNotes(int track, uint16_t channels)
{
    PlayerState& s = *gPlayerState;
    for (int c = 0; c < kMidiChannels; ++c) {
        if (!(channels & (1u << c))) continue;
        SendAndRecordMessage(static_cast<uint8_t>(0xB0 | c), 123, 0);
    }
    s.noteOverflowChannels[track] = static_cast<uint16_t>(s.noteOverflowChannels[track] & ~channels);
}

void RemoveSoundingEntry(int track, int index)
{
    PlayerState& s = *gPlayerState;
    SoundingNote* table = s.noteTable[track];
    const int last = SoundingCount(track) - 1;
    table[index] = table[last];
    table[last] = {0, 0};
    s.noteCursor[track] = &table[last];
}

// Dispatch of one channel event through running status, mute, solo and the
// tick queue.
void DispatchChannelEvent(const EventCell* cell, int track)
{
    PlayerState& s = *gPlayerState;
    const uint8_t status = ApplyRunningStatus(cell->status);
    SetDispatchStatus(status);
    const uint8_t kind = status & 0xF0;
    const uint8_t data1 = ApplyRunningStatus(cell->data1);
    const uint8_t data2 = kind == 0xC0 || kind == 0xD0 ? 0 : ApplyRunningStatus(cell->data2);
    const int channel = status & 0x0F;

    if (kind == 0xB0 || kind == 0xA0 || kind == 0xE0) TrackSustainPedal(status, data1, data2);
    const bool isNote = kind == 0x80 || kind == 0x90;
    if (isNote && (s.mutedChannels[channel] != 0 || (s.anySolo != 0 && s.soloChannels[channel] == 0))) return;
    if (s.alwaysMutedChannels[channel] != 0) return;
    QueueMessage(status, data1, data2);
    if (isNote) TrackSoundingNote(status, data1, data2, track);
    if (kind == 0x90) s.noteLamps[channel] = 1;
}

} // namespace

void ResetSequencerContext()
{
    gContext = DispatchContext{};
    gPassCounter = 0;
    for (auto& pedal : gSustainDown) pedal.store(0, std::memory_order_relaxed);
    gTickQueueCount = 0;
}

void SetDispatchStatus(uint8_t status) { gContext.dispatchStatus = status; }

uint8_t TransposeNote(uint8_t note)
{
    const int transpose = gContext.transpose;
    if (transpose == 0 || gPlayerState->drumChannels[gContext.dispatchStatus & 0x0F] != 0) return note;
    return static_cast<uint8_t>(Clamp(note + transpose, 0, 127));
}

uint8_t ApplyRunningStatus(uint8_t byte)
{
    if (byte & 0x80) {
        gContext.runningStatus = byte;
        gContext.dataState = 0;
    }
    if (gContext.dataState == 0) {
        gContext.dataState = 1;
        if (gContext.trackChannel == 16) return byte;
        return static_cast<uint8_t>((byte & 0xF0) | gContext.trackChannel);
    }
    const uint8_t kind = gContext.runningStatus & 0xF0;
    const bool first = gContext.dataState == 1;
    gContext.dataState = first ? 2 : 1;
    switch (kind) {
    case 0x80:
    case 0x90:
        if (first) return TransposeNote(byte);
        return byte > 127 ? 127 : byte;
    case 0xA0:
        return first ? TransposeNote(byte) : byte;
    default:
        return byte;
    }
}

void TrackSoundingNote(uint8_t status, uint8_t note, uint8_t velocity, int track)
{
    PlayerState& s = *gPlayerState;
    SoundingNote* table = s.noteTable[track];
    if (!table) return;
    const uint8_t kind = status & 0xF0;
    const uint8_t offStatus = static_cast<uint8_t>(status & ~0x10);
    if (kind == 0x90 && velocity > 0) {
        const int count = SoundingCount(track);
        if (count >= kSoundingNotesPerTrack) {
            // Remembered by channel so that notes-off can still end it.
            s.noteOverflowChannels[track] = static_cast<uint16_t>(s.noteOverflowChannels[track] | (1u << (status & 0x0F)));
            return;
        }
        table[count] = {offStatus, note};
        if (count + 1 < kSoundingNotesPerTrack) table[count + 1] = {0, 0};
        s.noteCursor[track] = &table[count + 1];
        return;
    }
    if (kind != 0x80 && kind != 0x90) return;
    const int count = SoundingCount(track);
    for (int i = 0; i < count; ++i) {
        if (table[i].status == offStatus && table[i].note == note) {
            RemoveSoundingEntry(track, i);
            return;
        }
    }
}

void SendTrackNotesOff(int track)
{
    if (!TrackTakesNotesOff(track)) return;
    PlayerState& s = *gPlayerState;
    SoundingNote* table = s.noteTable[track];
    const int count = SoundingCount(track);
    for (int i = 0; i < count; ++i) SendAndRecordMessage(table[i].status, table[i].note, 64);
    table[0] = {0, 0};
    s.noteCursor[track] = table;
    if (s.noteOverflowChannels[track]) EndOverflowNotes(track, s.noteOverflowChannels[track]);
}

void SendTrackChannelNotesOff(uint8_t channel, int track)
{
    if (!TrackTakesNotesOff(track)) return;
    PlayerState& s = *gPlayerState;
    if (PlayedTracks()[track].channel == channel) {
        SendTrackNotesOff(track);
        return;
    }
    SoundingNote* table = s.noteTable[track];
    for (int i = 0; i < SoundingCount(track);) {
        if ((table[i].status & 0x0F) != channel) {
            ++i;
            continue;
        }
        SendAndRecordMessage(table[i].status, table[i].note, 64);
        RemoveSoundingEntry(track, i); // the last entry moves here: look again
    }
    const uint16_t bit = static_cast<uint16_t>(1u << (channel & 0x0F));
    if (s.noteOverflowChannels[track] & bit) EndOverflowNotes(track, bit);
}

void TrackSustainPedal(uint8_t status, uint8_t controller, uint8_t value)
{
    if ((status & 0xF0) != 0xB0 || controller != 64) return;
    gSustainDown[status & 0x0F].store(value != 0 ? 1 : 0, std::memory_order_relaxed);
}

void ReleaseSustainPedals()
{
    for (int c = 0; c < kMidiChannels; ++c) {
        if (!gSustainDown[c].exchange(0, std::memory_order_relaxed)) continue;
        SendAndRecordMessage(static_cast<uint8_t>(0xB0 | c), 64, 0);
    }
}

void DispatchTracksAtTick(TrackHeader* tracks)
{
    PlayerState& s = *gPlayerState;
    bool resetSeen = false;
    bool textSeen = false;
    for (int t = 0; t < kSongTracks; ++t) {
        TrackHeader& track = tracks[t];
        if (!track.inUse || !track.cursor) continue;
        const int32_t trackTick = s.trackTick[t];
        EventCell* cell = track.cursor;
        while (IsEventStart(cell) && cell->tick <= trackTick) {
            const uint8_t status = cell->status;
            if (cell->tick < trackTick && status >= 0x90 && status <= 0xEF) {
                cell = NextEvent(cell); // a late note-on or controller would sound out of place
                continue;
            }
            gContext.trackChannel = track.channel;
            if (status >= 0x80 && status <= 0xEF) {
                const uint8_t kind = status & 0xF0;
                const uint8_t channel = track.channel == 16 ? (status & 0x0F) : track.channel;
                if (IsLyricSyncController(static_cast<uint8_t>(kind | channel), cell->data1)) {
                    textSeen = true;
                    if (t == kSyncTrack && cell->data2 == 126) {
                        cell = NextEvent(cell); // the generated sync mark times the lyrics only
                        continue;
                    }
                }
                if (kind == 0xC0) resetSeen = true;
                DispatchChannelEvent(cell, t);
            } else if (status == kStatusSysEx) {
                if (IsKaraokeSysEx(cell)) {
                    if (KaraokeSysExType(cell) == kKaraokeSysExWaitMark) textSeen = true;
                } else {
                    SendSysExFromCells(cell);
                    uint8_t head[sizeof kGSReset];
                    if (IsReset(head, ReadSysExBytes(cell, head, sizeof head))) resetSeen = true;
                }
            } else if (status == kStatusText) {
                textSeen = true;
            }
            cell = NextEvent(cell);
        }
        track.cursor = cell;
    }
    for (int t = 0; t < kSongTracks; ++t) s.trackTick[t] += 1;
    if (resetSeen) {
        if (const int32_t cents = s.masterFineTuneCents; cents != 0) SendMasterFineTune(cents);
        if (const float volume = s.coreMidiMasterVolume; volume != 1.0f) SendMasterVolume(volume);
    }
    SendTickQueue();
    if (textSeen) QueueTextEventTick(s.nextTick);
}

int FastForwardToTick(int32_t tick)
{
    PlayerState& s = *gPlayerState;
    if (tick == kMaxSongTick || tick >= s.songEnd || tick <= s.targetTick) return 0;
    TrackHeader* tracks = PlayedTracks();
    if (!tracks) return 0;
    gContext.channelMessagesSent = 0;
    gContext.transpose = SongTranspose(*s.playingSong);
    while (s.nextTick < tick) {
        DispatchTracksAtTick(tracks);
        s.nextTick += 1;
        s.targetTick += 1;
    }
    return static_cast<int>(gContext.channelMessagesSent);
}

namespace {

// Dispatches every tick up to the target, or until playback stops on the way.
void DispatchDueTicks()
{
    PlayerState& s = *gPlayerState;
    while (s.nextTick <= s.targetTick) {
        const bool loopWholeSongAndStop = s.stopAtSongEnd != 0 && s.loopStart == kSongStartTick && s.loopEnd >= s.songEnd;
        if (s.loopOn != 0 && !loopWholeSongAndStop) {
            RewindLoop();
            if (s.stopped.load(std::memory_order_relaxed)) return;
        }
        if (s.nextTick >= s.songEnd) {
            s.stopped.store(1, std::memory_order_release);
            s.reqAllNotesOff.store(1, std::memory_order_release);
            s.songEnded = 1;
            return;
        }
        if (s.tempoMapOn) WalkTempoList();
        if (s.hasSignatureChanges != 0) WalkSignatureList();
        if (s.clockOut) MidiClockStep();
        TrackHeader* tracks = PlayedTracks();
        if (tracks) {
            gContext.transpose = SongTranspose(*s.playingSong);
            DispatchTracksAtTick(tracks);
        }
        ClickTick();
        s.nextTick += 1;
        if (s.ticksToFirstClock != 0) s.ticksToFirstClock -= 1;
        if (s.stopped.load(std::memory_order_relaxed)) return;
    }
}

} // namespace

void SequencerTick()
{
    PlayerState& s = *gPlayerState;
    // Marks the pass for SuspendPlayback; seq_cst so that this store and the
    // read of `stopped` below cannot pass each other (see SuspendPlayback).
    s.sequencerInPass.store(1, std::memory_order_seq_cst);
    FlushChasedControllers();
    uint64_t now = GetMilliseconds64();
    if (s.passDueMs >= now) {
        s.sequencerInPass.store(0, std::memory_order_release);
        return;
    }
    do {
        if (s.passDueMs + kMaxLagMs < now) s.passDueMs = now;
        const bool wasStopped = s.stopped.load(std::memory_order_seq_cst) != 0;
        if (!wasStopped) {
            // Stopped, the timer may have slept through many passes (its slow
            // period, or a thread stopped in the background): those passes
            // belong to no song time, and playing them would start ahead of
            // the position shown, with the first notes sent all at once. The
            // song's first pass is due when playback resumed.
            if (const uint64_t resumed = s.resumedAtMs; s.passDueMs < resumed) {
                s.passDueMs = resumed;
                if (resumed >= now) break;
            }
            DispatchDueTicks();
        }
        if (++gPassCounter >= kPassesPerService) {
            ServicePendingCommands();
            gPassCounter = 0;
        }
        // Only a pass that played moves the position. A stopped pass leaves it
        // alone: the main thread may be locating (target, then accumulator),
        // and a target worked out from the old accumulator in between would
        // make the first pass after resuming play up to the old position.
        if (!wasStopped && !s.stopped.load(std::memory_order_relaxed)) {
            s.positionAccumulator += s.rate;
            s.targetTick = static_cast<int32_t>(s.positionAccumulator >> 12);
            if (s.targetTick >= kMaxSongTick) {
                s.maxBarReached = 1;
                s.stopped.store(1, std::memory_order_release);
            }
        }
        s.passDueMs += kPassMs;
        now = GetMilliseconds64();
    } while (s.passDueMs < now);
    s.sequencerInPass.store(0, std::memory_order_release);
}
