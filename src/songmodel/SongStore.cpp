/*
 * Sets up, empties and tears down the store of song slots, and works out where a slot's events
 * end. InitSongStore starts the sequencer and points the globals at storage held by the player
 * state, so the functions that touch slots need it to have succeeded first. ResetSong stops
 * playback, moves the position back to the song start, gives the event chains back and leaves
 * playback stopped. The smaller clearing functions do not stop playback themselves.
 */
#include "songmodel/SongStore.h"

#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/MyException.h"
#include "songmodel/SongTime.h"

#include <cstring>

SongStore* gSongStore = nullptr;
CurrentSong* gCurrentSong = nullptr;
int32_t gSongTempo = kDefaultTempo;
std::atomic<bool> gSongLoaded{false};
int32_t gFileTranspose = 0;
int32_t gFirstNoteTick = kNoFirstNote;

namespace {

bool gStoreInitialized = false;
ShownPositionListener* gShownPositionListener = nullptr;

PlayerState& State() { return *GetPlayerState(); }

// Each chain is released while its list still points at it, and only then is the list set up
// again. The initial signature list is the exception: it stays in place from InitSongStore.
void ResetSlotZeroConductorLists(PlayerState& state)
{
    ConductorLists& lists = gConductorLists[0];
    ReleaseEventChain(lists.tempo.first);
    InitTempoList(lists.tempo);
    state.tempoMapOn = 0;
    ReleaseEventChain(lists.signatureChanges.first);
    InitTimeSignatureList(lists.signatureChanges);
    ReleaseEventChain(lists.keySignatures.first);
    InitKeySignatureList(lists.keySignatures);
    state.hasSignatureChanges = 0;
    // Rewriting the one cell as 4/4 gives bars of 4 x 768 / 4 = 768 ticks, and the active list
    // then points here.
    EventCell* initial = lists.initialSignature.first;
    initial->data1 = 4;
    initial->data2 = 4;
    state.signatureList = &lists.initialSignature;
}

}  // namespace

void SetShownPositionListener(ShownPositionListener* listener) { gShownPositionListener = listener; }

bool InitSongStore()
{
    if (gStoreInitialized) return true;
    PlayerState& state = State();
    if (InitSequencer() != 0) return false;
    gConductorLists = state.tempoList;
    try {
        ConductorLists& lists = gConductorLists[0];
        InitTempoList(lists.tempo);
        InitTimeSignatureList(lists.signatureChanges);
        InitTimeSignatureList(lists.initialSignature);
        InitKeySignatureList(lists.keySignatures);
    } catch (const MyException&) {
        return false;
    }
    state.signatureList = &gConductorLists[0].initialSignature;
    gSongStore = state.songStore;
    gCurrentSong = state.currentSong;
    // Writes through both pointers set just above, so it cannot come earlier.
    ResetTrackTable();
    gSongLoaded = false;  // a new store holds no song, whatever the last one held
    gStoreInitialized = true;
    return true;
}

void ShutdownSongStore()
{
    if (!gStoreInitialized) return;
    ShutdownSequencer();
    gSongLoaded = false;
    gSongStore = nullptr;
    gConductorLists = nullptr;
    gCurrentSong = nullptr;
    gStoreInitialized = false;
}

bool IsSongStoreInitialized() { return gStoreInitialized; }

// Only marks the headers as free and releases no chain. Tracks in use must go through FreeTrack
// first, or the mark that leads to their chains is lost.
void ResetTrackTable()
{
    for (SongSlot& slot : gSongStore->slots) {
        for (int i = 0; i < kTracksPerSlot; ++i) {
            TrackHeader& track = slot.tracks[i];
            track.inUse = 0;
            // Channels repeat every 16 tracks: tracks 0, 16, 32 and 48 get channel 0, track 63
            // gets 15.
            track.channel = static_cast<uint8_t>(i % 16);
            track.name[0] = 0;
        }
        slot.name[0] = 0;
    }
    gCurrentSong->slot = &gSongStore->slots[0];
    gCurrentSong->transpose = 0;
}

void ResetSong()
{
    PlayerState& state = State();
    // A reset gives chains back to the pool: the sequencer must not be inside
    // one. It stays stopped: the emptied store holds nothing to play, and a
    // song read into it next starts from its own beginning, not at once from
    // wherever the last one had got to.
    SuspendPlayback();
    state.tempoChangePercent = 0;
    state.nextTick = kSongStartTick;
    state.targetTick = kSongStartTick;
    // The accumulator counts in 1/4096 of a tick, so tick 3072 is stored as 12582912. It has to
    // agree with the two tick fields above.
    state.positionAccumulator = static_cast<uint64_t>(kSongStartTick) << 12;
    if (gShownPositionListener != nullptr) gShownPositionListener->setShownPosition(kSongStartTick);
    gSongLoaded = false;

    ResetSlotZeroConductorLists(state);
    if (state.loopOn && state.stopAtSongEnd == 0) state.loopOn = 0;

    for (SongSlot& slot : gSongStore->slots) {
        const int index = static_cast<int>(&slot - gSongStore->slots);
        for (int track = 0; track < kTracksPerSlot; ++track)
            if (slot.tracks[track].inUse) FreeTrack(index, track);
        ReleaseEventChain(slot.conductorKept);
    }
    ResetTrackTable();

    gSongTempo = kDefaultTempo;
    ApplyTempoChangePercent(kDefaultTempo);
    ClearChannelMixerState();
    if (gAfterLoadingOptions & 3) ResetChannelMixerTables();
    gFileTranspose = 0;
    // The tracks of these slots were freed above, which leaves their conductor lists. Slot 0 is
    // left out because its lists have just been set up afresh.
    for (int slot : {2, 1, 3}) ClearSongSlot(slot);
}

void ClearSongSlot(int slot)
{
    for (int track = 0; track < kTracksPerSlot; ++track)
        if (gSongStore->slots[slot].tracks[track].inUse) FreeTrack(slot, track);
    ReleaseEventChain(gSongStore->slots[slot].conductorKept);
    ReleaseConductorLists(slot);
}

// The channel keeps its value; only ResetTrackTable puts the default back.
void FreeTrack(int slot, int track)
{
    TrackHeader& header = gSongStore->slots[slot].tracks[track];
    ReleaseEventChain(header.first);
    ReleaseEventChain(header.kept);
    header.inUse = 0;
    header.name[0] = 0;
}

bool HoldsEvents(const TrackHeader& track)
{
    return track.inUse && track.first != nullptr && !IsEndCell(track.first);
}

void SetTrackName(int slot, int track, const char* text)
{
    char* name = gSongStore->slots[slot].tracks[track].name;
    // strncpy writes no terminator when the text has 100 bytes or more, so the last byte is set
    // separately. A null text clears the name.
    std::strncpy(name, text != nullptr ? text : "", kNameCapacity - 1);
    name[kNameCapacity - 1] = 0;
}

int LastEventTick(int slot)
{
    int last = -1;
    for (TrackHeader& track : gSongStore->slots[slot].tracks) {
        if (!track.inUse || track.first == nullptr) continue;
        EventCell* event = LastEvent(track.first);
        if (IsEventStart(event) && event->tick > last) last = event->tick;
    }
    return last;
}

// Returns a tick, not a bar number: the start of the bar after the last event. In 4/4 from tick
// 3072, a last event at 4000 is 160 ticks into its bar, giving 4000 + 768 - 160 = 4608. An event
// exactly on a bar line, such as 3840, still gets its whole bar and also gives 4608.
int SongEndBar(int slot)
{
    const int last = LastEventTick(slot);
    if (last < 0) return -1;
    const EventCell* signature = FindLastEventAtOrBefore(State().signatureList->first, last);
    const int32_t barLength = BarLengthOfCell(signature);
    const int32_t from = IsEventStart(signature) ? signature->tick : kSongStartTick;
    return static_cast<int>(last + barLength - FloorMod(last - from, barLength));
}

int FirstNoteTick() { return gFirstNoteTick == kNoFirstNote ? kSongStartTick : gFirstNoteTick; }
