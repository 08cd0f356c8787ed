#pragma once

#include "songmodel/EventCell.h"
#include "songmodel/EventSeek.h"
#include "songmodel/SongLocate.h"
#include "songmodel/TimeBase.h"

#include <atomic>
#include <cstdint>

struct TrackHeader {
    EventCell* first;   // first cell of the track's chain
    EventCell* cursor;  // the sequencer's play cursor: next event to send
    uint8_t inUse;
    uint8_t channel;    // the track's one channel 0-15, or 16 for several or none
    char name[kNameCapacity];
    // The file's events of this track the store does not act on, for a
    // save to write back (KeptEvents.h); nullptr when there are none.
    EventCell* kept;
};

struct SongSlot {
    TrackHeader tracks[kTracksPerSlot];
    char name[kNameCapacity];
    // A format 1 file's first chunk, the conductor track, is the song's own
    // and never a track of the store (its events live in the conductor
    // lists, or in the first track when they are of a kind those do not hold;
    // those the store does not act on, here).
    EventCell* conductorKept;
};

// Slot 0 holds the loaded song and is the only one played, edited and saved.
struct SongStore {
    SongSlot slots[kSongSlotCount];
};

struct CurrentSong {
    SongSlot* slot;                   // always slot 0
    std::atomic<int32_t> transpose;   // written by the screens, read by the sequencer
};

extern SongStore* gSongStore;
extern CurrentSong* gCurrentSong;

extern int32_t gSongTempo;        // BPM x 100 of the song's first tempo
extern std::atomic<bool> gSongLoaded;
extern int32_t gFileTranspose;    // the transpose stored in the loaded file
extern int32_t gFirstNoteTick;    // kNoFirstNote until the post-load scan sets it
inline constexpr int32_t kNoFirstNote = 0xFFF000;

// The player screen's shown position lives above the song model; the screen
// installs a listener so that a reset can move it back to the song start.
class ShownPositionListener {
public:
    virtual ~ShownPositionListener() = default;
    virtual void setShownPosition(int32_t tick) = 0;
};
void SetShownPositionListener(ShownPositionListener* listener);

bool InitSongStore();
void ShutdownSongStore();
bool IsSongStoreInitialized();
void ResetSong();
void ResetTrackTable();
void ClearSongSlot(int slot);
void SetTrackName(int slot, int track, const char* text);
void FreeTrack(int slot, int track);
// In use with at least one event: a track a file named and left empty (or
// that held only what the store does not keep) is in use with none.
bool HoldsEvents(const TrackHeader& track);

int LastEventTick(int slot);   // -1 when the slot holds no event
int SongEndBar(int slot);      // -1 when the slot holds no event
int FirstNoteTick();

