/*
 * Collects a song in plain vectors and writes it into the global song store in one go. The setters
 * only record; build() fills the conductor lists first, then one event chain per used track, and
 * last sets the song end and locates to the start. The constructor resets the store that all
 * builders share, so creating a second builder wipes what the first one built. build() counts on
 * the state that reset left, so it is meant to run once per builder.
 */
#include "support/songmodel/SongBuilder.h"

#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/EventSeek.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

// Inserts a single-cell event into a conductor list after the last cell at or
// before its tick, so the list stays in tick order.
void InsertConductorCell(ConductorList& list, const EventCell& event)
{
    EventCell* at = list.first;
    // Stepping past the last event at or before the tick puts the new one behind those with an
    // equal tick, so they stay in call order. If the list is empty or starts later, the new cell
    // goes to the front.
    if (IsEventStart(at) && at->tick <= event.tick) at = NextEvent(FindLastEventAtOrBefore(list.first, event.tick));
    InsertEventCell(at);
    *at = event;
}

void RemakeList(ConductorList& list, void (*init)(ConductorList&))
{
    // The old chain is given back while list.first still points to it, before init sets the list
    // up again.
    ReleaseEventChain(list.first);
    init(list);
}

}  // namespace

bool EnsureSongStore() { return IsSongStoreInitialized() || InitSongStore(); }

SongBuilder::SongBuilder()
{
    // The store has to be up before ResetSong can empty it.
    if (!EnsureSongStore()) throw std::runtime_error("the song store could not be initialised");
    ResetSong();
}

SongBuilder::Track& SongBuilder::trackAt(int track)
{
    if (track < 0 || track >= kTracksPerSlot) throw std::out_of_range("track index");
    // Asking for track 5 first makes six entries; build() skips the ones left untouched. Growing
    // can move the tracks, so a returned reference holds only until the next call that grows the
    // vector.
    if (static_cast<int>(mTracks.size()) <= track) mTracks.resize(static_cast<size_t>(track) + 1);
    return mTracks[static_cast<size_t>(track)];
}

SongBuilder& SongBuilder::message(int track, int32_t tick, uint8_t status, uint8_t data1, uint8_t data2)
{
    // Program change and channel pressure have a single data byte, so a second one passed by
    // mistake is stored as 0.
    const bool twoBytes = status >= 0xC0 && status <= 0xDF;
    trackAt(track).events.push_back({tick, status, data1, twoBytes ? uint8_t{0} : data2, 0, {}});
    return *this;
}

SongBuilder& SongBuilder::noteOn(int track, int32_t tick, int channel, int note, int velocity)
{
    // The channel is not masked here or in the methods below, so it must be 0 to 15: 32 would turn
    // 0x90 into 0xB0.
    return message(track, tick, static_cast<uint8_t>(0x90 | channel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity));
}

SongBuilder& SongBuilder::noteOff(int track, int32_t tick, int channel, int note) { return noteOn(track, tick, channel, note, 0); }

SongBuilder& SongBuilder::note(int track, int32_t tick, int32_t length, int channel, int note, int velocity)
{
    // The note-off is recorded right after its note-on. Since build() keeps the recorded order at
    // equal ticks, a repeated key is released before it is struck again when the notes are added
    // in time order.
    noteOn(track, tick, channel, note, velocity);
    return noteOff(track, tick + length, channel, note);
}

SongBuilder& SongBuilder::controller(int track, int32_t tick, int channel, int number, int value)
{
    return message(track, tick, static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(number), static_cast<uint8_t>(value));
}

SongBuilder& SongBuilder::program(int track, int32_t tick, int channel, int program)
{
    return message(track, tick, static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(program));
}

SongBuilder& SongBuilder::pitchBend(int track, int32_t tick, int channel, int value14)
{
    // The low seven bits come first, as in the MIDI message: the centre, 8192, becomes 00 40.
    return message(track, tick, static_cast<uint8_t>(0xE0 | channel), static_cast<uint8_t>(value14 & 0x7F),
                   static_cast<uint8_t>((value14 >> 7) & 0x7F));
}

SongBuilder& SongBuilder::sysEx(int track, int32_t tick, std::vector<uint8_t> bytes)
{
    // The frame bytes are added only where they are missing. After this line the vector cannot be
    // empty, which the call to back() needs; empty input becomes F0 F7.
    if (bytes.empty() || bytes.front() != 0xF0) bytes.insert(bytes.begin(), 0xF0);
    if (bytes.back() != 0xF7) bytes.push_back(0xF7);
    trackAt(track).events.push_back({tick, kStatusSysEx, 0, 0, 0, std::move(bytes)});
    return *this;
}

SongBuilder& SongBuilder::text(int track, int32_t tick, uint8_t kind, const std::string& text)
{
    std::vector<uint8_t> bytes(text.begin(), text.end());
    trackAt(track).events.push_back({tick, kStatusText, 0, 0, kind, std::move(bytes)});
    return *this;
}

SongBuilder& SongBuilder::lyric(int track, int32_t tick, const std::string& text) { return this->text(track, tick, kTextKindLyric, text); }

SongBuilder& SongBuilder::trackName(int track, const std::string& name)
{
    Track& t = trackAt(track);
    t.name = name;
    // Kept apart from the name so that even an empty name makes build() write a track without
    // events.
    t.named = true;
    return *this;
}

SongBuilder& SongBuilder::songName(const std::string& name)
{
    mSongName = name;
    return *this;
}

SongBuilder& SongBuilder::kept(int track, const KeptEvent& event)
{
    (track < 0 ? mConductorKept : trackAt(track).kept).push_back(event);
    return *this;
}

SongBuilder& SongBuilder::tempo(int32_t tick, int32_t bpmTimes100)
{
    Event e{tick, kStatusTempo, 0, 0, 0, {}};
    // PackTempo spreads the value over aux and both data bytes of a cell. A scratch cell does the
    // packing, and build() puts the same fields back into a real cell.
    EventCell cell{};
    PackTempo(&cell, bpmTimes100);
    e.aux = cell.aux;
    e.data1 = cell.data1;
    e.data2 = cell.data2;
    mTempos.push_back(e);
    return *this;
}

SongBuilder& SongBuilder::timeSignature(int32_t tick, int numerator, int denominator)
{
    // The denominator is stored as the plain number, 4 for 3/4, not as the power of two that a
    // MIDI file holds.
    mSignatures.push_back({tick, kStatusTimeSignature, static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominator), 0, {}});
    return *this;
}

SongBuilder& SongBuilder::keySignature(int32_t tick, int sharps, bool minor)
{
    // Flats are kept as a signed byte, so -2 is stored as FE.
    mKeys.push_back({tick, kStatusKeySignature, static_cast<uint8_t>(static_cast<int8_t>(sharps)), static_cast<uint8_t>(minor ? 1 : 0), 0, {}});
    return *this;
}

void SongBuilder::build()
{
    PlayerState& state = *GetPlayerState();
    ConductorLists& lists = gConductorLists[0];
    auto cellOf = [](const Event& e) { return EventCell{e.tick, e.aux, e.status, e.data1, e.data2}; };

    for (size_t i = 0; i < mTempos.size(); ++i) {
        EventCell cell = cellOf(mTempos[i]);
        // First means first in call order, not lowest tick. This tempo is moved to the song start
        // and becomes the song's tempo; the later ones keep their ticks and turn the tempo map on.
        if (i == 0) {
            gSongTempo = UnpackTempo(&cell);
            RemakeList(lists.tempo, InitTempoList);
            PackTempo(lists.tempo.first, gSongTempo);
            cell.tick = kSongStartTick;
            InsertConductorCell(lists.tempo, cell);
            state.currentTempo = gSongTempo;
            ApplyTempoChangePercent(gSongTempo);
        } else {
            InsertConductorCell(lists.tempo, cell);
            state.tempoMapOn = 1;
        }
    }
    for (size_t i = 0; i < mSignatures.size(); ++i) {
        EventCell cell = cellOf(mSignatures[i]);
        if (i == 0) {
            RemakeList(lists.signatureChanges, InitTimeSignatureList);
            // The first signature overwrites the opening cell of both lists instead of being
            // inserted, so its own tick is not used. The pointer and flag for signature changes
            // are set only from the second one on.
            for (EventCell* first : {lists.initialSignature.first, lists.signatureChanges.first}) {
                first->data1 = cell.data1;
                first->data2 = cell.data2;
            }
        } else {
            InsertConductorCell(lists.signatureChanges, cell);
            state.signatureList = &lists.signatureChanges;
            state.hasSignatureChanges = 1;
        }
    }
    for (size_t i = 0; i < mKeys.size(); ++i) {
        // Unlike the first tempo and signature, the first key keeps its own tick; it only causes
        // the list to be made afresh.
        if (i == 0) RemakeList(lists.keySignatures, InitKeySignatureList);
        InsertConductorCell(lists.keySignatures, cellOf(mKeys[i]));
    }

    SongSlot& slot = gSongStore->slots[0];
    std::strncpy(slot.name, mSongName.c_str(), kNameCapacity - 1);
    int32_t firstNote = kNoFirstNote;
    for (size_t index = 0; index < mTracks.size(); ++index) {
        Track& track = mTracks[index];
        if (track.events.empty() && track.kept.empty() && !track.named) continue;
        // The sort must be stable: events on the same tick, such as a program change and the note
        // after it, have to stay in the order given.
        std::stable_sort(track.events.begin(), track.events.end(), [](const Event& a, const Event& b) { return a.tick < b.tick; });
        TrackHeader& header = slot.tracks[index];
        header.first = BeginEventChain();
        EventCell* cell = header.first;
        uint16_t channels = 0;
        for (const Event& e : track.events) {
            // cell is the free cell at the end of the chain. Its fields are filled before the call
            // that moves on to the next free one, so the tick has to be set ahead of every branch.
            cell->tick = e.tick;
            if (e.status == kStatusSysEx) {
                cell = StoreEventBytes(e.payload.data(), static_cast<int>(e.payload.size()), cell, 0);
                continue;
            }
            cell->aux = e.aux;
            cell->status = e.status;
            if (e.status == kStatusText) {
                cell = StoreEventText(reinterpret_cast<const char*>(e.payload.data()), static_cast<int>(e.payload.size()), cell, 1);
                continue;
            }
            cell->data1 = e.data1;
            cell->data2 = e.data2;
            // One bit per channel used; channel 2 sets 0x0004.
            if (e.status < 0xF0) channels |= static_cast<uint16_t>(1u << (e.status & 0x0F));
            // A note-on with velocity 0 is a release and does not count as the first note.
            if ((e.status & 0xF0) == 0x90 && e.data2 > 0) firstNote = std::min(firstNote, e.tick);
            cell = NextEventCell(cell);
        }
        EndEventChain(cell);
        header.cursor = header.first;
        header.inUse = 1;
        // Clearing the lowest set bit leaves zero only if a single channel was used. 0x0004 gives
        // channel 2, while 0x0005, or a track without channel messages, gives 16.
        const bool oneChannel = channels != 0 && (channels & (channels - 1)) == 0;
        header.channel = oneChannel ? static_cast<uint8_t>(__builtin_ctz(channels)) : uint8_t{16};
        SetTrackName(0, static_cast<int>(index), track.name.c_str());
        if (!track.kept.empty()) header.kept = StoreKeptChain(track.kept);
    }
    if (!mConductorKept.empty()) slot.conductorKept = StoreKeptChain(mConductorKept);
    gFirstNoteTick = firstNote;

    // These come last because the song end depends on the finished chains and locating on the
    // finished song.
    SetLoadedSongEnd();
    LocateSong(kSongStartTick, 0);
}
