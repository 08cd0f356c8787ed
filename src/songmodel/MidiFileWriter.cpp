#include "songmodel/MidiFileWriter.h"

#include "engine/PlayerState.h"
#include "platform/foundation/AtomicFile.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/MidiFileReading.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongSettingsMeta.h"
#include "songmodel/SongStore.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <cstdio>
#include <new>
#include <vector>

namespace {

constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaText = 0x01;
constexpr uint8_t kMetaSequenceName = 0x03;
constexpr uint8_t kMetaChannelPrefix = 0x20;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint8_t kMetaTimeSignature = 0x58;
constexpr uint8_t kMetaKeySignature = 0x59;
constexpr uint8_t kMetaSequencerSpecific = 0x7F;
constexpr int kAnyChannel = 16;
// A stored SysEx always ends with F7; this bounds the walk over a damaged one.
constexpr int kMaxSysExBytes = 1 << 24;

// The meta type a text cell's kind is written as.
uint8_t MetaTypeOfTextKind(uint8_t kind)
{
    switch (kind) {
    case kTextKindCopyright: return 2;
    case kTextKindLyric: return 5;
    case kTextKindMarker: return 6;
    case kTextKindCuePoint: return 7;
    case kTextKindInstrumentName: return 4;
    default: return kMetaText;
    }
}

// A cell's time in the file: ticks from the song start, never negative.
int64_t OutputTime(int32_t tick) { return std::clamp<int64_t>(int64_t(tick) - kSongStartTick, 0, kMaxSongTick); }

// Microseconds per quarter for a tempo cell with the tempo change applied.
// BPM in single precision, the quotient in double, as files saved before kept them.
// Above about 547 BPM that quotient can read back as the next hundredth of
// a BPM, and each save of the saved file would move the tempo on: with no
// tempo change to fold in, a neighbour that reads back as the tempo it was
// is written instead.
uint32_t MicrosecondsPerQuarter(int32_t bpmTimes100, int percent)
{
    float bpm = float(bpmTimes100) / 100.0f;
    bpm = bpm + bpm * float(percent) / 100.0f;
    bpm = std::clamp(bpm, 4.0f, 999.99f);
    const uint32_t us = uint32_t(60000000.0 / double(bpm));
    if (percent != 0) return us;
    for (const uint32_t near : {us, us + 1, us - 1, us + 2})
        if (TempoFromMicroseconds(near) == bpmTimes100) return near;
    return us;
}

// Tracks with no event are written too: they hold names and ports.
bool IsUsedTrack(const TrackHeader& track) { return track.inUse && track.first != nullptr; }

// One MTrk chunk being written: delta times from a running output time, and
// the running status of channel messages.
class ChunkWriter {
public:
    ChunkWriter(MidiFileBytes& out, int32_t division) : mOut(out), mDivision(division) {}

    void Begin()
    {
        mOut.Put("MTrk", 4);
        mLengthAt = mOut.Size();
        mOut.PutBigEndian32(0);
        mPreviousOut = 0;
        mRunningStatus = 0;
    }
    void End()
    {
        WriteMetaEventHeader(mOut, 0, kMeta, kMetaEndOfTrack, 0);
        mOut.PatchBigEndian32(mLengthAt, uint32_t(mOut.Size() - mLengthAt - 4));
    }

    // The delta to the event at `tick`, scaled to the file's division from
    // whole output times so that rounding never accumulates.
    uint32_t DeltaTo(int32_t tick)
    {
        const int64_t out = OutputTime(tick);
        const int64_t delta = FileTicks(out) - FileTicks(mPreviousOut);
        mPreviousOut = out;
        return uint32_t(std::max<int64_t>(delta, 0));
    }

    // Meta and SysEx events cancel running status for standard readers.
    void Meta(uint32_t delta, uint8_t type, const void* data, size_t length)
    {
        WriteMetaEventHeader(mOut, delta, kMeta, type, uint32_t(length));
        mOut.Put(data, length);
        mRunningStatus = 0;
    }

    void Channel(uint32_t delta, uint8_t status, uint8_t data1, uint8_t data2)
    {
        WriteVariableLength(mOut, delta);
        if (status != mRunningStatus) mOut.Put(status);
        mOut.Put(data1);
        if (status < 0xC0 || status > 0xDF) mOut.Put(data2);
        mRunningStatus = status;
    }

    void SysEx(uint32_t delta, const std::vector<uint8_t>& bytes)
    {
        WriteVariableLength(mOut, delta);
        mOut.Put(kStatusSysEx);
        WriteVariableLength(mOut, uint32_t(bytes.size() - 1));
        mOut.Put(bytes.data() + 1, bytes.size() - 1);
        mRunningStatus = 0;
    }

    void Settings()
    {
        WriteSongSettingsMeta(mOut, 0);
        mRunningStatus = 0;
    }

    void Kept(uint32_t delta, const KeptEvent& e)
    {
        WriteVariableLength(mOut, delta);
        mOut.Put(e.status);
        if (e.status == kMeta) mOut.Put(e.type);
        WriteVariableLength(mOut, uint32_t(e.data.size()));
        mOut.Put(e.data.data(), e.data.size());
        mRunningStatus = 0;
    }

    void Tempo(uint32_t delta, const EventCell* cell)
    {
        const uint32_t us = MicrosecondsPerQuarter(UnpackTempo(cell), gPlayerState->tempoChangePercent);
        const uint8_t bytes[3] = {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)};
        Meta(delta, kMetaTempo, bytes, 3);
    }
    void TimeSignature(uint32_t delta, const EventCell* cell)
    {
        const int denominator = std::max<int>(cell->data2, 1);
        const uint8_t bytes[4] = {cell->data1, uint8_t(DenominatorExponent(denominator)), uint8_t(96 / denominator), 8};
        Meta(delta, kMetaTimeSignature, bytes, 4);
    }
    void KeySignature(uint32_t delta, const EventCell* cell)
    {
        const uint8_t bytes[2] = {cell->data1, cell->data2};
        Meta(delta, kMetaKeySignature, bytes, 2);
    }

private:
    // Store ticks to the file's, rounded to the nearest (a half up), as the
    // reader rounds the other way. Up to 192 per quarter the two are each
    // other's inverse, so a file comes back with every tick it had; above,
    // a tick comes back at the one nearest its store tick, which the reader
    // takes back to that store tick, so a second save changes nothing.
    int64_t FileTicks(int64_t out) const { return (out * mDivision + kTicksPerQuarter / 2) / kTicksPerQuarter; }

    MidiFileBytes& mOut;
    int64_t mDivision;
    size_t mLengthAt = 0;
    int64_t mPreviousOut = 0;
    uint8_t mRunningStatus = 0;
};

// A walk over one conductor list (single-cell events).
struct ConductorCursor {
    EventCell* cell;
    bool AtEnd() const { return cell == nullptr || IsEndCell(cell); }
    int64_t Time() const { return AtEnd() ? INT64_MAX : OutputTime(cell->tick); }
    void Advance() { cell = NextCell(cell); }
};

void WriteSourceEvent(ChunkWriter& chunk, EventCell* cell)
{
    const uint8_t status = cell->status;
    if (status >= 0x80 && status <= 0xEF) {
        uint8_t data1 = cell->data1;
        const int channel = status & 0x0F;
        if (status <= 0x9F && !gPlayerState->drumChannels[channel])
            data1 = uint8_t(std::clamp<int>(data1 + gCurrentSong->transpose.load(std::memory_order_relaxed), 0, 127));
        chunk.Channel(chunk.DeltaTo(cell->tick), status, data1, cell->data2);
    } else if (status == kStatusSysEx) {
        std::vector<uint8_t> bytes = ReadSysExBytes(cell, kMaxSysExBytes);
        if (!bytes.empty()) chunk.SysEx(chunk.DeltaTo(cell->tick), bytes);
    } else if (status == kStatusText) {
        std::string text = ReadEventTextBytes(cell);
        chunk.Meta(chunk.DeltaTo(cell->tick), MetaTypeOfTextKind(cell->aux), text.data(), text.size());
    } else if (status == kStatusSequencerSpecific) {
        std::vector<uint8_t> bytes = ReadSequencerSpecificBytes(cell);
        chunk.Meta(chunk.DeltaTo(cell->tick), kMetaSequencerSpecific, bytes.data() + 3, bytes.size() - 3);
    }
    // Conductor cells never stand in a track; nothing else is an event.
}

// The events of a chunk kept by their bytes, in order.
class KeptCursor {
public:
    explicit KeptCursor(EventCell* first) : mEvents(ReadKeptChain(first)) {}
    bool AtEnd() const { return mNext == mEvents.size(); }
    const KeptEvent& Event() const { return mEvents[mNext]; }
    int64_t Time() const { return AtEnd() ? INT64_MAX : OutputTime(Event().tick); }
    void Advance() { ++mNext; }
    bool Any(uint8_t type) const
    {
        return std::any_of(mEvents.begin(), mEvents.end(), [type](const KeptEvent& e) { return e.status == kMeta && e.type == type; });
    }
    // The sequence name the chunk's listed name came from; nullptr when none.
    const KeptEvent* NameGiver() const
    {
        for (const KeptEvent& e : mEvents)
            if (e.flags & kKeptNameGiver) return &e;
        return nullptr;
    }

private:
    std::vector<KeptEvent> mEvents;
    size_t mNext = 0;
};

// What a chunk is made of.
struct ChunkSources {
    const TrackHeader* track = nullptr;   // its events, after its prefix
    ConductorCursor* conductor = nullptr; // key, tempo and signature lists (chunk 0)
    EventCell* kept = nullptr;            // the chunk's kept events
    const char* listedName = "";          // the name the chunk opens with
    bool songChunk = false;               // chunk 0: name and settings first
};

// The name a chunk opens with, unless the file's own name event stands for it.
void WriteOpeningName(ChunkWriter& chunk, const char* name, bool ownName)
{
    const size_t nameLength = strnlen(name, kNameCapacity - 1);
    if (ownName && nameLength > 0) chunk.Meta(0, kMetaSequenceName, name, nameLength);
}

// One chunk: the conductor lists when asked, merged by time with the source
// track when there is one. At equal times conductor events come first, and
// among them key, tempo, time signature. The events kept by their bytes go
// back among those at their time after as many as stood before them there.
// The source track's prefix (its channel, and its name unless the file's
// own name event stands for it) is written before its first event, at time
// 0. In the first chunk the song's name opens it unless its own name event
// stands for it, and the settings meta follows the events that opened the
// file's first track.
void WriteChunk(ChunkWriter& chunk, const ChunkSources& sources)
{
    const TrackHeader* source = sources.track;
    EventCell* next = source ? source->first : nullptr;
    KeptCursor kept(sources.kept);
    // The file's own name event stands for the listed name, unless the name
    // was changed since (a sequence-name edit): then the new one goes first.
    const KeptEvent* giver = kept.NameGiver();
    const KeptEvent* replaced = giver && StoredName(giver->data) != sources.listedName ? giver : nullptr;
    const bool ownName = giver == nullptr || replaced != nullptr;

    if (sources.songChunk) WriteOpeningName(chunk, sources.listedName, ownName);
    bool prefixWritten = source == nullptr;
    auto writePrefix = [&] {
        if (prefixWritten) return;
        prefixWritten = true;
        if (source->channel != kAnyChannel && !kept.Any(kMetaChannelPrefix)) {
            const uint8_t channel = source->channel;
            chunk.Meta(0, kMetaChannelPrefix, &channel, 1);
        }
        if (!sources.songChunk) WriteOpeningName(chunk, sources.listedName, ownName);
    };
    bool settingsWritten = !sources.songChunk;
    auto writeSettings = [&] {
        if (settingsWritten) return;
        settingsWritten = true;
        chunk.Settings();
    };

    ConductorCursor noConductor[3] = {{nullptr}, {nullptr}, {nullptr}};
    ConductorCursor* lists = sources.conductor ? sources.conductor : noConductor;
    ConductorCursor& key = lists[0];
    ConductorCursor& tempo = lists[1];
    ConductorCursor& signature = lists[2];
    int64_t runTime = -1;   // the time of the last event written from the store
    uint32_t runCount = 0;  // and how many were written at that time
    for (;;) {
        ConductorCursor* candidate = &key;
        if (tempo.Time() < candidate->Time()) candidate = &tempo;
        if (signature.Time() < candidate->Time()) candidate = &signature;
        const bool sourceLeft = next != nullptr && !IsEndCell(next);
        const bool fromSource = sourceLeft && (candidate->AtEnd() || OutputTime(next->tick) < candidate->Time());
        const int64_t time = fromSource ? OutputTime(next->tick) : candidate->Time();

        if (!kept.AtEnd() && (kept.Time() < time || (kept.Time() == time && kept.Event().order <= (runTime == time ? runCount : 0)))) {
            const KeptEvent& e = kept.Event();
            // What stood before everything else at the start opens the song, before the settings.
            const bool opening = kept.Time() == 0 && e.order == 0;
            if (&e != replaced) {
                if (!opening) writeSettings();
                if (!opening || !sources.songChunk) writePrefix();
                chunk.Kept(chunk.DeltaTo(e.tick), e);
            }
            kept.Advance();
            continue;
        }
        if (!sourceLeft && candidate->AtEnd()) break;
        writeSettings();
        if (time != runTime) runTime = time, runCount = 0;
        ++runCount;
        if (fromSource) {
            writePrefix();
            WriteSourceEvent(chunk, next);
            next = NextEvent(next);
            continue;
        }
        if (candidate->Time() > 0) writePrefix();
        const uint32_t delta = chunk.DeltaTo(candidate->cell->tick);
        if (candidate == &tempo) chunk.Tempo(delta, candidate->cell);
        else if (candidate == &signature) chunk.TimeSignature(delta, candidate->cell);
        else chunk.KeySignature(delta, candidate->cell);
        candidate->Advance();
    }
    writeSettings();
    writePrefix();
}

// Of the tempo cells at or before the song start only the last is written.
EventCell* FirstTempoToWrite(EventCell* first)
{
    EventCell* cell = first;
    while (cell != nullptr && !IsEndCell(cell)) {
        EventCell* following = NextCell(cell);
        if (IsEndCell(following) || following->tick > kSongStartTick) break;
        cell = following;
    }
    return cell;
}

} // namespace

void MidiFileBytes::PutBigEndian32(uint32_t value)
{
    const uint32_t swapped = SwapBytes32(value);
    Put(&swapped, 4);
}

void MidiFileBytes::PutBigEndian16(uint16_t value)
{
    const uint16_t swapped = SwapBytes16(value);
    Put(&swapped, 2);
}

void MidiFileBytes::PatchBigEndian32(size_t offset, uint32_t value)
{
    const uint32_t swapped = SwapBytes32(value);
    mBytes.replace(offset, 4, reinterpret_cast<const char*>(&swapped), 4);
}

uint32_t SwapBytes32(uint32_t value)
{
    if constexpr (std::endian::native == std::endian::big) return value;
    return __builtin_bswap32(value);
}

uint16_t SwapBytes16(uint16_t value)
{
    if constexpr (std::endian::native == std::endian::big) return value;
    return __builtin_bswap16(value);
}

uint32_t LittleEndian32(uint32_t value)
{
    if constexpr (std::endian::native == std::endian::big) return __builtin_bswap32(value);
    return value;
}

int DenominatorExponent(int denominator)
{
    if (denominator <= 0) return -1;
    return std::bit_width(unsigned(denominator)) - 1;
}

void WriteVariableLength(MidiFileBytes& out, uint32_t value)
{
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.Put(uint8_t(groups[--n] | 0x80));
    out.Put(groups[0]);
}

void WriteMetaEventHeader(MidiFileBytes& out, uint32_t delta, uint8_t status, uint8_t type, uint32_t length)
{
    WriteVariableLength(out, delta);
    out.Put(status);
    out.Put(type);
    WriteVariableLength(out, length);
}

void WriteSongSettingsMeta(MidiFileBytes& out, uint32_t delta)
{
    WriteMetaEventHeader(out, delta, kMeta, kMetaSequencerSpecific, kSongSettingsLength);
    out.Put(kSongSettingsIdentifier, sizeof kSongSettingsIdentifier);
    out.Put(kSongSettingsTag, sizeof kSongSettingsTag);
    out.PutBigEndian32(uint32_t(gPlayerState->loopStart.load()));
    out.PutBigEndian32(uint32_t(gPlayerState->loopEnd.load()));
    out.Put(gPlayerState->loopOn.load());
    for (int channel = 0; channel < 16; ++channel) out.Put(uint8_t(gPlayerState->mutedChannels[channel].load()));
    const int transpose = gFileTranspose + gCurrentSong->transpose.load(std::memory_order_relaxed);
    out.PutBigEndian16(uint16_t(int16_t(transpose)));
}

bool BuildMidiFileBytes(MidiFileBytes& out)
{
    SongSlot& slot = gSongStore->slots[0];
    std::vector<const TrackHeader*> tracks;
    for (int t = 0; t < kSyncTrack; ++t)
        if (IsUsedTrack(slot.tracks[t])) tracks.push_back(&slot.tracks[t]);
    if (std::none_of(tracks.begin(), tracks.end(), [](const TrackHeader* t) { return HoldsEvents(*t); })) return false;

    // A format-0 file holds one track; a song that came in as several (or got
    // more since) is saved as format 1 rather than as an invalid file.
    const int format = (gLoadedFileFormat == 0 && tracks.size() == 1) ? 0 : 1;
    const int chunkCount = format == 1 ? int(tracks.size()) + 1 : 1;
    const int32_t division = gSaveDivision > 0 ? gSaveDivision : kTicksPerQuarter;

    out.Put("MThd", 4);
    out.PutBigEndian32(6);
    out.PutBigEndian16(uint16_t(format));
    out.PutBigEndian16(uint16_t(chunkCount));
    out.PutBigEndian16(uint16_t(division));

    ConductorLists& lists = gConductorLists[0];
    EventCell songTempo[2] = {{0, 0, kStatusTempo, 0, 0}, {0, 0, kStatusEnd, 0, 0}};
    PackTempo(&songTempo[0], Clamp(gSongTempo, kMinTempo, kMaxTempo));
    EventCell* tempoFirst = gPlayerState->tempoMapOn ? FirstTempoToWrite(lists.tempo.first) : &songTempo[0];
    const ConductorList* signatures = gPlayerState->signatureList ? gPlayerState->signatureList : &lists.initialSignature;
    ConductorCursor conductor[3] = {{lists.keySignatures.first}, {tempoFirst}, {signatures->first}};

    ChunkWriter chunk(out, division);
    for (int c = 0; c < chunkCount; ++c) {
        chunk.Begin();
        ChunkSources sources;
        sources.track = format == 0 ? tracks[0] : (c == 0 ? nullptr : tracks[size_t(c - 1)]);
        sources.kept = format == 1 && c == 0 ? slot.conductorKept : (sources.track ? sources.track->kept : nullptr);
        if (c == 0) {
            sources.conductor = conductor;
            sources.songChunk = true;
            // A song without a name takes its first track's, unless the
            // chunk's own names, blank ones, are kept to be written back.
            const bool namesKept = KeptCursor(sources.kept).Any(kMetaSequenceName);
            sources.listedName = slot.name[0] || namesKept ? slot.name : tracks[0]->name;
        } else {
            sources.listedName = sources.track->name;
        }
        WriteChunk(chunk, sources);
        chunk.End();
    }
    return true;
}

bool PSaveMIDI(void* owner, const char* path, int /*mode*/, std::string* error)
{
    std::string failure;
    MidiFileBytes bytes;
    try {
        if (!BuildMidiFileBytes(bytes)) failure = "the song holds no event";
    } catch (const std::bad_alloc&) {
        ShowMessageBox(owner, "PSaveMIDI - Out of memory exception.", "", 3);
        failure = "out of memory";
    }
    if (failure.empty() && fnd::WriteFileAtomically(path, bytes.Bytes(), &failure)) return true;
    fprintf(stderr, "PSaveMIDI() failed: %s\n", failure.c_str());
    if (error) *error = failure;
    return false;
}
