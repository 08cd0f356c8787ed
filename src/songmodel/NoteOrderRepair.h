#pragma once

#include <cstdint>

struct EventCell;

// Within one tick a note-on may be followed by the note-off of the same
// channel and note: when that note is already sounding, the off belongs to
// the earlier note, so the two cells are exchanged (off first) and the new
// note keeps sounding. The reader tells it each event of a track as it is
// stored, so the repair costs no walk of its own.
class NoteOrderRepair {
public:
    NoteOrderRepair() { Reset(); }
    // A new track.
    void Reset();
    // A channel message has just been stored in `cell`, the cell after the
    // track's previous event; it may be exchanged with that event.
    void ChannelEventStored(EventCell* cell);
    // Any other event (SysEx, text, sequencer-specific) was stored.
    void OtherEventStored() { pendingNoteOn_ = nullptr; }

private:
    int32_t sounding_[16][128];
    // The previous event when it is a note-on of a note that was already
    // sounding: its note-off at the same tick, if that comes next, moves in
    // front of it.
    EventCell* pendingNoteOn_ = nullptr;
};
