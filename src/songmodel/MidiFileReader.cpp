#include "songmodel/MidiFileReader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReading.h"
#include "songmodel/MusicNames.h"
#include "songmodel/MyException.h"
#include "songmodel/NoteOrderRepair.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/PostLoadSteps.h"
#include "songmodel/RWCache.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongSettingsMeta.h"
#include "songmodel/SongStore.h"
#include "songmodel/TimeBase.h"

int32_t gLoadedFileFormat = 0;
int32_t gSaveDivision = kTicksPerQuarter;
bool gSaveFileInOriginalTimeBase = false;

namespace {

constexpr int kMaxFileTracks = 63;           // track 63 is the generated sync track
constexpr int kMaxChunks = 64;               // chunk indices read: below 64
constexpr int64_t kMaxNameBytes = 100;       // names hold 100 characters
constexpr int64_t kMaxSequencerSpecificBytes = 127;  // one 0xF5 cell counts them in a data byte
constexpr int64_t kMaxSkipAfterEndOfTrack = 1000;
constexpr int32_t kHeaderLength = 6;
constexpr int kMessageType = 3;

// The messages of a load, as the user sees them.
constexpr const char* kCouldNotOpen = "Could not open file";
constexpr const char* kNoHeader = "File lacks header chunk.";
constexpr const char* kNotTicks =
    "MIDI file delta-time must be specified as \"ticks\", can't handle this file.";
constexpr const char* kMissingMTrk = "Invalid MIDI file! Missing MTrk header.";
constexpr const char* kTooLong = "This file is too long!\nCan't load it.";
constexpr const char* kTooLongLoadedSome = "This file is too long!\nDid load as much as possible.";
constexpr const char* kUnknownMessage = "Unknown message!!\nLoading interrupted!.";
constexpr const char* kOutOfMemory = "PLoadMIDI - Out of memory exception.";

std::string TrackLimitNotice()
{
    return "Can't load more than " + std::to_string(kMaxFileTracks) + " tracks.";
}

std::string TracksLeftOutNotice()
{
    return "Some tracks are not loaded!\nMaximum is " + std::to_string(kMaxFileTracks) + " tracks.";
}

uint8_t DataByte(uint8_t byte)
{
    return byte >= 0x80 ? 0x7F : byte;
}

uint8_t TextKind(uint8_t metaType)
{
    switch (metaType) {
    case 0x01: return kTextKindText;
    case 0x02: return kTextKindCopyright;
    case 0x04: return kTextKindInstrumentName;
    case 0x05: return kTextKindLyric;
    case 0x06: return kTextKindMarker;
    case 0x07: return kTextKindCuePoint;
    default: return 0;
    }
}

// Opens a cell for a conductor list right after `last` (at the list's start
// when it has none yet).
EventCell* AppendConductorCell(ConductorList& list, EventCell* last, int32_t tick, uint8_t status)
{
    EventCell* at = last ? NextCell(last) : list.first;
    InsertEventCell(at);
    std::memset(at, 0, sizeof *at);
    at->tick = tick;
    at->status = status;
    return at;
}

void RemakeList(ConductorList& list, void (*init)(ConductorList&))
{
    ReleaseEventChain(list.first);
    init(list);
}

enum class TrackEnd {
    Finished,  // read to its end-of-track (or as far as the song may go)
    Damaged,   // ran out without an end-of-track: the load fails, no message
    Refused,   // a message the reader cannot handle: the load fails with a message
};

class MidiFileLoader {
public:
    MidiFileLoader(void* owner, CRWCache& cache, bool quiet, bool silent)
        : owner_(owner), cache_(cache), quiet_(quiet), silent_(silent), fileSize_(cache.FileSize())
    {
    }

    bool Load();
    void Fail(const char* text) const
    {
        if (!silent_) ShowMessageBox(owner_, text, nullptr, kMessageType);
    }

private:
    void Notice(const std::string& text) const
    {
        if (!quiet_) ShowMessageBox(owner_, text.c_str(), nullptr, kMessageType);
    }

    TrackEnd ReadTrack(int track, uint32_t length, bool conductor, bool songChunk, bool lastChunk);
    void JoinLaterTempos();
    TrackEnd ReadEvent(TrackBytes& in, uint8_t status, int32_t tick, bool conductor, int64_t chunkStart,
                       uint32_t chunkLength, bool& finished);
    void ReadMeta(TrackBytes& in, uint8_t type, int64_t length, int32_t tick, bool conductor);
    void ReadName(int32_t tick, bool conductor);
    [[gnu::always_inline]] inline void StoreChannelMessage(TrackBytes& in, uint8_t status, uint8_t data1, int32_t tick);
    void StoreSysEx(TrackBytes& in, int64_t length, int32_t tick);
    void StoreText(uint8_t kind, int32_t tick);
    void StoreSequencerSpecific(int32_t tick);
    void ReadPayload(TrackBytes& in, int64_t length);
    void Keep(int32_t tick, uint8_t status, uint8_t type, uint8_t flags = 0);
    uint32_t StoredAtTick(int32_t tick);
    void ConductorEventStored(int32_t tick);
    void ReadTempo(int32_t tick, bool conductor);
    void SetSongTempo(int32_t tempo);
    void ReadTimeSignature(int32_t tick, bool conductor);
    void ReadKeySignature(int32_t tick, bool conductor);
    void SkipRestOfChunk(TrackBytes& in, int64_t chunkStart, uint32_t chunkLength);
    void FinishTrack(int track, bool songChunk);
    bool GiveWayEmptyTrack();
    void ApplySongEnd();
    EventCell* BeginChainIfNeeded();
    void DiscardOpenChain();

    void* owner_;
    CRWCache& cache_;
    bool quiet_;
    bool silent_;
    int64_t fileSize_;
    int32_t division_ = 0;

    SongSettingsMeta settings_;
    bool settingsRead_ = false;
    bool songNamed_ = false;

    // Per track chunk.
    uint8_t runningStatus_ = 0;
    uint16_t channelsUsed_ = 0;  // a bit per channel
    char trackName_[kNameCapacity] = {};
    bool trackNamed_ = false;    // a name that is not blank was taken
    bool carriedEvent_ = false;  // anything besides its end
    bool songChunk_ = false;     // a format 1 file's first chunk
    bool conductor_ = false;
    std::vector<KeptEvent> kept_;
    int keptNameGiver_ = -1;     // the kept name that gave the chunk's listed name
    // How many events of the chunk's track stood at a tick so far: the tick,
    // the newest cell counted and the count (StoredAtTick).
    int32_t countedTick_ = -1;
    EventCell* countedUpTo_ = nullptr;
    uint32_t countedAtTick_ = 0;
    int32_t conductorTick_ = -1;  // the same for the conductor lists' events
    uint32_t conductorAtTick_ = 0;
    bool chainBegun_ = false;
    EventCell* chainFirst_ = nullptr;
    EventCell* writeCell_ = nullptr;
    bool firstTempo_ = true;
    bool firstSignature_ = true;
    bool firstKey_ = true;
    EventCell* lastTempo_ = nullptr;
    EventCell* lastSignature_ = nullptr;
    EventCell* lastKey_ = nullptr;
    // Tempo changes of a format 1 file's later tracks, joined to the tempo
    // list once every track is read; the ticks the list holds a tempo at.
    bool songTempoSet_ = false;
    std::vector<std::pair<int32_t, int32_t>> laterTempos_;  // tick, BPM x 100
    std::set<int32_t> tempoTicks_;

    std::vector<uint8_t> payload_;
    NoteOrderRepair noteOrder_;
    // The post-load scan's findings, gathered as the events are stored. A
    // track's channel is the channel of its every message, so the status
    // gives it.
    SongChannelScan channelScan_;
    // A bit per track that holds a SysEx, text or sequencer-specific event:
    // the only tracks the karaoke rebuild needs to look at.
    uint64_t otherEventTracks_ = 0;
    bool trackHasOtherEvents_ = false;
};

EventCell* MidiFileLoader::BeginChainIfNeeded()
{
    if (!chainBegun_) {
        writeCell_ = chainFirst_ = BeginEventChain();
        chainBegun_ = true;
    }
    return writeCell_;
}

// A track that cannot be read to its end belongs to no track header: its
// chain is closed and given back whole, so that no failed load leaves the
// pool in the middle of a chain or keeps blocks nobody can free.
void MidiFileLoader::DiscardOpenChain()
{
    if (!chainBegun_) return;
    EndEventChain(writeCell_);
    ReleaseEventChain(chainFirst_);
    chainBegun_ = false;
}

bool MidiFileLoader::Load()
{
    ResetSong();
    int32_t searched = 0;
    if (!FindMidiHeader(cache_, searched)) {
        Fail(kNoHeader);
        return false;
    }
    int32_t headerLength = ReadBigEndian32(cache_);
    int format = static_cast<uint16_t>(ReadBigEndian16(cache_));
    int trackCount = static_cast<uint16_t>(ReadBigEndian16(cache_));
    division_ = ReadBigEndian16(cache_);
    if (division_ == 0) return false;
    if (headerLength > kHeaderLength) cache_.Skip(headerLength - kHeaderLength);
    if (division_ < 0) {
        Fail(kNotTicks);
        return false;
    }
    gSaveDivision = gSaveFileInOriginalTimeBase ? division_ : kTicksPerQuarter;
    if (format != 0 && format != 1) {
        Fail(kNotFormat01Message);
        return false;
    }
    gLoadedFileFormat = format;

    // Format 0 counts its one track from 1, so that it is the conductor track
    // by its format and never by its index.
    const int firstChunk = format == 1 ? 0 : 1;
    const int endChunk = format == 1 ? trackCount : trackCount + 1;
    SongSlot& slot = gSongStore->slots[0];
    int track = 0;
    for (int chunk = firstChunk; chunk < endChunk && chunk < kMaxChunks; ++chunk) {
        while (track < kMaxFileTracks && slot.tracks[track].inUse) ++track;
        if (track >= kMaxFileTracks && !GiveWayEmptyTrack()) {
            Notice(TrackLimitNotice());
            break;
        }
        track = std::min(track, kMaxFileTracks - 1);
        uint8_t tag[4];
        cache_.Read(tag, 4);
        uint32_t length = static_cast<uint32_t>(ReadBigEndian32(cache_));
        if (std::memcmp(tag, "MTrk", 4) != 0) {
            if (chunk == firstChunk) {
                ResetSong();
                throw MyShowInfoException(kMissingMTrk);
            }
            break;  // junk after the tracks: keep what was read
        }
        const bool conductor = format == 0 || chunk == 0;
        TrackEnd end = ReadTrack(track, length, conductor, format == 1 && chunk == 0, chunk == endChunk - 1);
        if (end == TrackEnd::Damaged) {
            DiscardOpenChain();
            ResetSong();
            return false;
        }
        if (end == TrackEnd::Refused) {
            Fail(kUnknownMessage);
            return false;
        }
    }
    if (endChunk > kMaxChunks) Notice(TracksLeftOutNotice());

    JoinLaterTempos();
    AlignTimeSignaturesToBars();
    ApplySongEnd();
    RunPostLoadSteps(channelScan_, otherEventTracks_);
    return true;
}

TrackEnd MidiFileLoader::ReadTrack(int track, uint32_t length, bool conductor, bool songChunk, bool lastChunk)
{
    runningStatus_ = 0;
    channelsUsed_ = 0;
    trackName_[0] = 0;
    trackNamed_ = false;
    carriedEvent_ = false;
    songChunk_ = songChunk;
    conductor_ = conductor;
    kept_.clear();
    keptNameGiver_ = -1;
    countedTick_ = conductorTick_ = -1;
    countedUpTo_ = nullptr;
    countedAtTick_ = conductorAtTick_ = 0;
    chainBegun_ = false;
    chainFirst_ = writeCell_ = nullptr;
    firstTempo_ = firstSignature_ = firstKey_ = true;
    trackHasOtherEvents_ = false;
    noteOrder_.Reset();

    TrackBytes in(cache_, fileSize_);
    const int64_t chunkStart = in.Tell();
    const DeltaTimeScale scale(division_);
    uint64_t deltaSum = 0;
    int64_t tick64 = kSongStartTick;
    for (;;) {
        // A track must close with its end-of-track: one that runs out of
        // chunk (or of file) first is damaged.
        if (in.Tell() - chunkStart >= static_cast<int64_t>(length)) return TrackEnd::Damaged;
        // Converted whether or not the delta is 0: which it is follows the
        // music, and a mispredicted test costs more than the multiplication.
        deltaSum += in.VariableLength();
        tick64 = kSongStartTick + static_cast<int64_t>(scale.StoreTicks(deltaSum));
        uint8_t status = in.Next();
        if (in.CutShort()) return TrackEnd::Damaged;
        if (tick64 > kMaxSongTick) {
            if (status == 0xFF) {
                uint8_t type = in.Next();
                if (type != 0x2F) {
                    DiscardOpenChain();
                    ResetSong();
                    throw MyShowInfoException(kTooLong);
                }
                SkipRestOfChunk(in, chunkStart, length);
                break;
            }
            if (!lastChunk) {
                DiscardOpenChain();
                ResetSong();
                throw MyShowInfoException(kTooLong);
            }
            Notice(kTooLongLoadedSome);
            break;
        }
        bool finished = false;
        TrackEnd end = ReadEvent(in, status, static_cast<int32_t>(tick64), conductor, chunkStart, length, finished);
        if (end != TrackEnd::Finished) return end;
        if (in.CutShort()) return TrackEnd::Damaged;
        if (finished) break;
    }
    FinishTrack(track, songChunk);
    return TrackEnd::Finished;
}

// One event after its delta time. Running status: a data byte in place of a
// status repeats the last channel status; meta and SysEx events leave it as
// it was (the files that rely on this are common).
TrackEnd MidiFileLoader::ReadEvent(TrackBytes& in, uint8_t status, int32_t tick, bool conductor,
                                   int64_t chunkStart, uint32_t chunkLength, bool& finished)
{
    if (status < 0x80) {
        if (runningStatus_ == 0) status = 0xF1;  // refused below, like any unknown status
        else {
            StoreChannelMessage(in, runningStatus_, status, tick);
            return TrackEnd::Finished;
        }
    }
    if (status < 0xF0) {
        uint8_t data1 = in.Next();
        StoreChannelMessage(in, status, data1, tick);
        return TrackEnd::Finished;
    }
    switch (status) {
    case 0xF0: {
        int64_t length = in.VariableLength();
        if (in.Has(length)) StoreSysEx(in, length, tick);
        return TrackEnd::Finished;
    }
    case 0xF7: {
        carriedEvent_ = true;
        int64_t length = in.VariableLength();
        if (in.Has(length)) {
            ReadPayload(in, length);
            Keep(tick, 0xF7, 0);
        }
        return TrackEnd::Finished;
    }
    case 0xFF: {
        uint8_t type = in.Next();
        if (type == 0x2F) {
            // The skip to the chunk's end covers the length byte, so a file
            // cut right after "FF 2F" still ends its track.
            SkipRestOfChunk(in, chunkStart, chunkLength);
            finished = true;
            return TrackEnd::Finished;
        }
        carriedEvent_ = true;
        int64_t length = in.VariableLength();
        if (in.Has(length)) ReadMeta(in, type, length, tick, conductor);
        return TrackEnd::Finished;
    }
    default:
        // 0xF1-0xF6, 0xF8-0xFE have no place in a file.
        DiscardOpenChain();
        return TrackEnd::Refused;
    }
}

void MidiFileLoader::StoreChannelMessage(TrackBytes& in, uint8_t status, uint8_t data1, int32_t tick)
{
    uint8_t data2 = HasSecondDataByte(status) ? DataByte(in.Next()) : 0;
    EventCell* cell = BeginChainIfNeeded();
    // One store of the whole cell: byte stores may alias anything, and
    // would make the compiler read the reader's state back after each.
    *cell = EventCell{tick, 0, status, DataByte(data1), data2};
    channelsUsed_ |= static_cast<uint16_t>(1u << (status & 0x0F));
    channelScan_.Add(*cell, status & 0x0F);
    runningStatus_ = status;
    writeCell_ = NextEventCell(cell);
    noteOrder_.ChannelEventStored(cell);
}

// Stored from its status byte to a closing 0xF7 (added when the file has
// none). Body bytes of 0x80 or more would be taken for event starts where
// they land on a continuation cell's status byte, so they are stored as 0x7F.
void MidiFileLoader::StoreSysEx(TrackBytes& in, int64_t length, int32_t tick)
{
    payload_.clear();
    payload_.push_back(0xF0);
    for (int64_t i = 0; i < length; ++i) payload_.push_back(in.Next());
    if (payload_.size() == 1 || payload_.back() != 0xF7) payload_.push_back(0xF7);
    for (size_t i = 1; i + 1 < payload_.size(); ++i) payload_[i] = DataByte(payload_[i]);
    EventCell* cell = BeginChainIfNeeded();
    cell->tick = tick;
    cell->aux = 0;
    writeCell_ = StoreEventBytes(payload_.data(), static_cast<int>(payload_.size()), cell, 0);
    noteOrder_.OtherEventStored();
    trackHasOtherEvents_ = true;
}

// A text is kept whole; what is shown of it is its start (ReadEventText).
void MidiFileLoader::StoreText(uint8_t kind, int32_t tick)
{
    EventCell* cell = BeginChainIfNeeded();
    cell->tick = tick;
    cell->aux = kind;
    cell->status = kStatusText;
    writeCell_ = StoreEventText(reinterpret_cast<const char*>(payload_.data()), static_cast<int>(payload_.size()), cell, 1);
    noteOrder_.OtherEventStored();
    trackHasOtherEvents_ = true;
}

// Data of 1 to 127 bytes below 0x80, as the chord and lyric code read it.
void MidiFileLoader::StoreSequencerSpecific(int32_t tick)
{
    const size_t length = payload_.size();
    payload_.insert(payload_.begin(), {kStatusSequencerSpecific, 0x7F, static_cast<uint8_t>(length)});
    EventCell* cell = BeginChainIfNeeded();
    cell->tick = tick;
    cell->aux = 0;
    writeCell_ = StoreEventBytes(payload_.data(), static_cast<int>(payload_.size()), cell, 0);
    noteOrder_.OtherEventStored();
    trackHasOtherEvents_ = true;
}

// `length` bytes, known to be in the file, into payload_.
void MidiFileLoader::ReadPayload(TrackBytes& in, int64_t length)
{
    payload_.resize(static_cast<size_t>(length));
    if (length > 0) in.cache().Read(payload_.data(), static_cast<int32_t>(length));
}

// The event just read (payload_ its data) is one the store does not act on:
// kept by its bytes, after the events stored at its tick so far.
void MidiFileLoader::Keep(int32_t tick, uint8_t status, uint8_t type, uint8_t flags)
{
    uint32_t order = songChunk_ ? 0 : StoredAtTick(tick);
    if (conductor_ && conductorTick_ == tick) order += conductorAtTick_;
    kept_.push_back(KeptEvent{tick, order, status, type, flags, std::string(payload_.begin(), payload_.end())});
}

// The track's events stored at `tick` so far, counted back from the newest;
// the count carries on from the last call at the same tick, so a run of kept
// events among many events of one tick costs no walk each.
uint32_t MidiFileLoader::StoredAtTick(int32_t tick)
{
    if (!chainBegun_) return 0;
    if (tick != countedTick_) {
        countedTick_ = tick;
        countedUpTo_ = nullptr;
        countedAtTick_ = 0;
    }
    EventCell* newest = PreviousEvent(writeCell_);
    for (EventCell* c = newest; c != countedUpTo_ && IsEventStart(c) && c->tick == tick; c = PreviousEvent(c))
        ++countedAtTick_;
    if (IsEventStart(newest) && newest->tick == tick) countedUpTo_ = newest;
    return countedAtTick_;
}

// A tempo, signature or key of the conductor track went into its list.
void MidiFileLoader::ConductorEventStored(int32_t tick)
{
    if (tick != conductorTick_) {
        conductorTick_ = tick;
        conductorAtTick_ = 0;
    }
    ++conductorAtTick_;
}

// `length` bytes are known to be in the file.
void MidiFileLoader::ReadMeta(TrackBytes& in, uint8_t type, int64_t length, int32_t tick, bool conductor)
{
    CRWCache& cache = in.cache();
    if (type == 0x7F && IsSongSettingsMeta(cache, length)) {
        ReadSongSettingsMeta(cache, length, settings_);
        settingsRead_ = true;
        return;
    }
    ReadPayload(in, length);
    switch (type) {
    case 0x01: case 0x02: case 0x04: case 0x05: case 0x06: case 0x07:
        StoreText(TextKind(type), tick);
        return;
    case 0x03:
        ReadName(tick, conductor);
        return;
    case 0x51:
        ReadTempo(tick, conductor);
        return;
    case 0x58:
        ReadTimeSignature(tick, conductor);
        return;
    case 0x59:
        ReadKeySignature(tick, conductor);
        return;
    case 0x7F:
        if (length >= 1 && length <= kMaxSequencerSpecificBytes &&
            std::all_of(payload_.begin(), payload_.end(), [](uint8_t b) { return b < 0x80; }))
            StoreSequencerSpecific(tick);
        else
            Keep(tick, 0xFF, type);
        return;
    default:
        // Channel prefixes, ports, SMPTE offsets and every kind the store has
        // no place for.
        Keep(tick, 0xFF, type);
        return;
    }
}

// The song and each track keep their first name that is not blank: the one
// the file lists show. Files name the work first and then a movement or an
// arranger, credit the sequencer in a second name. A track named only blank
// keeps that. Every name is kept by its bytes besides; the one the chunk's
// listed name came from (the song's in the conductor track, else the
// track's) is marked, and a save writes it where it stood rather than a name
// of its own in front.
void MidiFileLoader::ReadName(int32_t tick, bool conductor)
{
    char name[kNameCapacity];
    const size_t kept = std::min<size_t>(payload_.size(), kMaxNameBytes);
    std::copy_n(payload_.begin(), kept, name);
    name[kept] = 0;
    const bool blank = IsBlankString(name);
    const bool namesTrack = !trackNamed_ && (!blank || trackName_[0] == 0);
    if (namesTrack) {
        std::memcpy(trackName_, name, kept + 1);
        trackNamed_ = !blank;
    }
    const bool namesSong = conductor && !songNamed_ && !blank;
    if (namesSong) {
        std::memcpy(gSongStore->slots[0].name, name, kept + 1);
        songNamed_ = true;
    }
    const bool listed = conductor ? namesSong : namesTrack;
    if (listed && keptNameGiver_ >= 0) kept_[size_t(keptNameGiver_)].flags &= uint8_t(~kKeptNameGiver);
    Keep(tick, 0xFF, 0x03, listed ? kKeptNameGiver : 0);
    if (listed) keptNameGiver_ = static_cast<int>(kept_.size()) - 1;
}

void MidiFileLoader::SetSongTempo(int32_t tempo)
{
    gSongTempo = tempo;
    ApplyTempoChangePercent(tempo);
    ConductorList& list = gConductorLists[0].tempo;
    RemakeList(list, InitTempoList);
    PackTempo(list.first, tempo);
    lastTempo_ = AppendConductorCell(list, list.first, kSongStartTick, kStatusTempo);
    PackTempo(lastTempo_, tempo);
    songTempoSet_ = true;
}

// The first tempo of the conductor track is the song's tempo from its very
// start (tick 0 and the song start 3072), wherever it stands; later ones are
// changes at their ticks. A format 1 file's later tracks may hold tempo
// changes too: they join the list once every track is read, each at its
// tick, except where a tempo stands at that tick already (the conductor's,
// or an earlier track's), which is kept as it was.
void MidiFileLoader::ReadTempo(int32_t tick, bool conductor)
{
    if (payload_.size() < 3) {
        Keep(tick, 0xFF, 0x51);
        return;
    }
    const int32_t tempo = TempoFromMicroseconds(uint32_t(payload_[0]) << 16 | uint32_t(payload_[1]) << 8 | payload_[2]);
    if (!conductor) {
        if (!tempoTicks_.insert(tick).second) Keep(tick, 0xFF, 0x51);
        else laterTempos_.emplace_back(tick, tempo);
        return;
    }
    tempoTicks_.insert(tick);
    ConductorEventStored(tick);
    if (firstTempo_) {
        firstTempo_ = false;
        SetSongTempo(tempo);
        return;
    }
    ConductorList& list = gConductorLists[0].tempo;
    lastTempo_ = AppendConductorCell(list, lastTempo_, tick, kStatusTempo);
    PackTempo(lastTempo_, tempo);
    gPlayerState->tempoMapOn = 1;
}

// The later tracks' tempo changes into the list, which is rewritten in tick
// order once. Where the conductor track had none, the earliest of them is
// the song's tempo from its start, as the conductor's first would be.
void MidiFileLoader::JoinLaterTempos()
{
    if (laterTempos_.empty()) return;
    std::stable_sort(laterTempos_.begin(), laterTempos_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    auto later = laterTempos_.begin();
    if (!songTempoSet_) SetSongTempo((later++)->second);
    ConductorList& list = gConductorLists[0].tempo;
    std::vector<std::pair<int32_t, int32_t>> merged;
    for (EventCell* c = list.first; !IsEndCell(c); c = NextCell(c)) {
        for (; later != laterTempos_.end() && later->first < c->tick; ++later) merged.push_back(*later);
        merged.emplace_back(c->tick, UnpackTempo(c));
    }
    merged.insert(merged.end(), later, laterTempos_.end());
    RemakeList(list, InitTempoList);
    PackTempo(list.first, merged.front().second);
    EventCell* last = list.first;
    for (size_t i = 1; i < merged.size(); ++i) {
        last = AppendConductorCell(list, last, merged[i].first, kStatusTempo);
        PackTempo(last, merged[i].second);
    }
    if (merged.size() > 2) gPlayerState->tempoMapOn = 1;
}

void MidiFileLoader::ReadTimeSignature(int32_t tick, bool conductor)
{
    if (!conductor || payload_.size() != 4) {
        Keep(tick, 0xFF, 0x58);
        return;
    }
    ConductorEventStored(tick);
    uint8_t numerator = Clamp<uint8_t>(payload_[0], 1, 32);
    uint8_t denominator = Clamp<uint8_t>(static_cast<uint8_t>(PowerOfTwo(payload_[1]) & 0xFF), 1, 32);
    ConductorLists& lists = gConductorLists[0];
    if (firstSignature_) {
        // The first signature holds from the song start, whatever its tick.
        firstSignature_ = false;
        RemakeList(lists.signatureChanges, InitTimeSignatureList);
        for (EventCell* cell : {lists.initialSignature.first, lists.signatureChanges.first}) {
            cell->data1 = numerator;
            cell->data2 = denominator;
        }
        lastSignature_ = lists.signatureChanges.first;
        return;
    }
    lastSignature_ = AppendConductorCell(lists.signatureChanges, lastSignature_, tick, kStatusTimeSignature);
    lastSignature_->data1 = numerator;
    lastSignature_->data2 = denominator;
    gPlayerState->signatureList = &lists.signatureChanges;
    gPlayerState->hasSignatureChanges = 1;
}

void MidiFileLoader::ReadKeySignature(int32_t tick, bool conductor)
{
    if (!conductor || payload_.size() != 2) {
        Keep(tick, 0xFF, 0x59);
        return;
    }
    ConductorEventStored(tick);
    int sharps = static_cast<int8_t>(payload_[0]);
    int minor = payload_[1];
    ConductorList& list = gConductorLists[0].keySignatures;
    if (firstKey_) {
        firstKey_ = false;
        RemakeList(list, InitKeySignatureList);
        lastKey_ = nullptr;
    }
    lastKey_ = AppendConductorCell(list, lastKey_, tick, kStatusKeySignature);
    lastKey_->data1 = static_cast<uint8_t>(static_cast<int8_t>(Clamp(sharps, -7, 7)));
    lastKey_->data2 = static_cast<uint8_t>(Clamp(minor, 0, 1));
}

// After an end-of-track the chunk's remaining bytes are skipped. A chunk that
// claims more than the whole file is not believed that far.
void MidiFileLoader::SkipRestOfChunk(TrackBytes& in, int64_t chunkStart, uint32_t chunkLength)
{
    int64_t count = in.Tell() - chunkStart;
    int64_t rest = static_cast<int64_t>(chunkLength) - count;
    if (static_cast<int64_t>(chunkLength) > fileSize_)
        rest = std::min({rest, kMaxSkipAfterEndOfTrack, fileSize_ - count});
    in.cache().Skip(rest);
}

// A chunk that carried anything besides its end is a track of the song, in
// its place among the others, even when the store keeps none of its events
// but those it does not act on: files keep credits in tracks that hold only
// a name, or a name and a port, key signatures in a track of their own, and
// a save must not lose them. Such a track plays nothing. A format 1 file's
// conductor chunk is the song's: its name, tempos, signatures, keys and the
// events kept by their bytes have their own places, and only events of the
// kinds a track holds make it one. A chunk of nothing but its end leaves its
// track free for the next chunk.
void MidiFileLoader::FinishTrack(int track, bool songChunk)
{
    SongSlot& slot = gSongStore->slots[0];
    TrackHeader& header = slot.tracks[track];
    if (chainBegun_ || (!songChunk && carriedEvent_)) {
        BeginChainIfNeeded();
        EndEventChain(writeCell_);
        chainBegun_ = false;
        header.first = header.cursor = chainFirst_;
        header.inUse = 1;
        // The one channel when exactly one was used.
        header.channel = std::has_single_bit(channelsUsed_) ? static_cast<uint8_t>(std::countr_zero(channelsUsed_)) : 16;
        SetTrackName(0, track, trackName_);
        if (trackHasOtherEvents_) otherEventTracks_ |= uint64_t{1} << track;
    }
    if (kept_.empty()) return;
    (songChunk ? slot.conductorKept : header.kept) = StoreKeptChain(kept_);
}

// With every file track taken, the last track that holds no event gives way,
// so that a file of more chunks than the store has tracks loads as much of
// its music as it can. The tracks after it move down one, in their order.
bool MidiFileLoader::GiveWayEmptyTrack()
{
    TrackHeader* tracks = gSongStore->slots[0].tracks;
    int empty = kMaxFileTracks - 1;
    while (empty >= 0 && (!tracks[empty].inUse || HoldsEvents(tracks[empty]))) --empty;
    if (empty < 0) return false;
    FreeTrack(0, empty);
    const TrackHeader freed = tracks[empty];
    std::memmove(&tracks[empty], &tracks[empty + 1], sizeof(TrackHeader) * size_t(kMaxFileTracks - 1 - empty));
    tracks[kMaxFileTracks - 1] = freed;
    const uint64_t below = (uint64_t{1} << empty) - 1;
    otherEventTracks_ = (otherEventTracks_ & below) | ((otherEventTracks_ >> 1) & ~below);
    return true;
}

// The song ends at the bar line after its last event. The settings meta's
// loop is taken only when it lies inside the song, and its transpose only
// within what the transpose picker can show.
void MidiFileLoader::ApplySongEnd()
{
    SetLoadedSongEnd();
    if (!settingsRead_) return;
    PlayerState& state = *gPlayerState;
    if (settings_.loopPointsPresent && settings_.loopStart >= kSongStartTick &&
        settings_.loopStart < settings_.loopEnd && settings_.loopEnd <= state.songEnd) {
        state.loopStart = settings_.loopStart;
        state.loopEnd = settings_.loopEnd;
        state.loopOn = 0;
    }
    if (settings_.mutesPresent)
        for (int c = 0; c < 16; ++c) state.mutedChannels[c] = settings_.mutes[c];
    if (settings_.transposePresent) gFileTranspose = Clamp<int32_t>(settings_.transpose, -24, 24);
}

}  // namespace

bool PLoadMIDI(void* owner, const char* path, bool quiet, bool silent)
{
    if (!IsSongStoreInitialized()) return false;
    CRWCache cache(0);
    if (!path || !cache.Open(path)) {
        if (!silent) ShowMessageBox(owner, kCouldNotOpen, nullptr, kMessageType);
        return false;
    }
    MidiFileLoader loader(owner, cache, quiet, silent);
    try {
        return loader.Load();
    } catch (const MyShowInfoException& e) {
        loader.Fail(e.message().c_str());
    } catch (const MyFatalErrorException&) {
        loader.Fail(kOutOfMemory);
    } catch (const std::bad_alloc&) {
        loader.Fail(kOutOfMemory);
    }
    return false;
}

void SetLoadedSongEnd()
{
    PlayerState& state = *gPlayerState;
    int end = SongEndBar(0);
    if (end == -1) {
        state.songEnd = kMaxSongTick;
        return;
    }
    state.loopStart = kSongStartTick;
    state.loopEnd = end;
    state.songEnd = end;
    gSongLoaded = true;
}

void AlignTimeSignaturesToBars()
{
    PlayerState& state = *gPlayerState;
    if (state.hasSignatureChanges == 0 || !state.signatureList) return;
    EventCell* previous = state.signatureList->first;
    if (!previous || IsEndCell(previous)) return;
    for (EventCell* cell = NextCell(previous); !IsEndCell(cell) && !IsLinkCell(cell); cell = NextCell(cell)) {
        int32_t barLength = (kTicksPerWhole / previous->data2) * previous->data1;
        int32_t distance = cell->tick - previous->tick;
        if (distance > 0) {
            int32_t bars = (distance + barLength - 1) / barLength;
            cell->tick = previous->tick + bars * barLength;
        } else {
            cell->tick = previous->tick;
        }
        previous = cell;
    }
}
