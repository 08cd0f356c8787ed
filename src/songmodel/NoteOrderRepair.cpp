#include "songmodel/NoteOrderRepair.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "songmodel/EventCell.h"
#include "songmodel/EventChain.h"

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

void RepairNoteOrder(EventCell* first)
{
    if (!first) return;
    int32_t sounding[16][128];
    std::memset(sounding, 0, sizeof sounding);
    for (EventCell* cell = first; !IsEndCell(cell); cell = NextEvent(cell)) {
        if (cell->status < 0x80 || cell->status > 0x9F) continue;
        int32_t& count = sounding[cell->status & 0x0F][cell->data1 & 0x7F];
        if (IsNoteOn(cell)) {
            ++count;
            EventCell* next = NextEvent(cell);
            if (count > 1 && !IsEndCell(next) && next->tick == cell->tick && IsNoteOff(next) &&
                SameNote(cell, next)) {
                std::swap(*cell, *next);
                // The exchanged off ends the earlier note: without counting it
                // the count stays one high, and a later zero-length pair of
                // this note would be turned round into a stuck note.
                --count;
                cell = next;  // go on after the note-on in its new place
            }
        } else if (IsNoteOff(cell)) {
            --count;
        }
    }
}
