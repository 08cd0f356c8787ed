#pragma once

#include <cstdint>
#include <utility>

#include "songmodel/EventCell.h"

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
    // track's previous event; it may be exchanged with that event. Inline:
    // the reader calls it for every channel message.
    void ChannelEventStored(EventCell* cell)
    {
        EventCell* noteOn = pendingNoteOn_;
        pendingNoteOn_ = nullptr;
        const uint8_t kind = cell->status & 0xF0;
        if (kind != 0x80 && kind != 0x90) return;
        int32_t& count = sounding_[cell->status & 0x0F][cell->data1 & 0x7F];
        if (kind == 0x90 && cell->data2 > 0) {
            if (++count > 1) pendingNoteOn_ = cell;
            return;
        }
        --count;
        if (noteOn && cell->tick == noteOn->tick && (noteOn->status & 0x0F) == (cell->status & 0x0F) &&
            noteOn->data1 == cell->data1) {
            // The exchanged off ends the earlier note, and is counted so: one
            // left uncounted would keep the count one high, and a later
            // zero-length pair of this note would be turned round into a
            // stuck note. The moved note-on is not tried again.
            std::swap(*noteOn, *cell);
        }
    }
    // Any other event (SysEx, text, sequencer-specific) was stored.
    void OtherEventStored() { pendingNoteOn_ = nullptr; }

private:
    int32_t sounding_[16][128];
    // The previous event when it is a note-on of a note that was already
    // sounding: its note-off at the same tick, if that comes next, moves in
    // front of it.
    EventCell* pendingNoteOn_ = nullptr;
};
