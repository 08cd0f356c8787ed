#include "songmodel/NoteOrderRepair.h"

#include <cstring>
#include <utility>

#include "songmodel/EventCell.h"

namespace {

bool IsNoteOn(const EventCell* cell)
{
    return (cell->status & 0xF0) == 0x90 && cell->data2 > 0;
}

bool IsNoteOff(const EventCell* cell)
{
    uint8_t kind = cell->status & 0xF0;
    return kind == 0x80 || (kind == 0x90 && cell->data2 == 0);
}

bool SameNote(const EventCell* a, const EventCell* b)
{
    return (a->status & 0x0F) == (b->status & 0x0F) && a->data1 == b->data1;
}

}  // namespace

void NoteOrderRepair::Reset()
{
    std::memset(sounding_, 0, sizeof sounding_);
    pendingNoteOn_ = nullptr;
}

void NoteOrderRepair::ChannelEventStored(EventCell* cell)
{
    EventCell* noteOn = pendingNoteOn_;
    pendingNoteOn_ = nullptr;
    if (cell->status < 0x80 || cell->status > 0x9F) return;
    int32_t& count = sounding_[cell->status & 0x0F][cell->data1 & 0x7F];
    if (noteOn && IsNoteOff(cell) && cell->tick == noteOn->tick && SameNote(noteOn, cell)) {
        std::swap(*noteOn, *cell);
        // The exchanged off ends the earlier note: without counting it the
        // count stays one high, and a later zero-length pair of this note
        // would be turned round into a stuck note. The moved note-on is not
        // tried again.
        --count;
        return;
    }
    if (IsNoteOn(cell)) {
        if (++count > 1) pendingNoteOn_ = cell;
    } else if (IsNoteOff(cell)) {
        --count;
    }
}
