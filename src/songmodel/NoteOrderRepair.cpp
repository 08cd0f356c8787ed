/*
 * Zeroes the per-note counts and forgets the note-on awaiting exchange.
 */
#include "songmodel/NoteOrderRepair.h"

#include <cstring>

void NoteOrderRepair::Reset()
{
    std::memset(sounding_, 0, sizeof sounding_);
    pendingNoteOn_ = nullptr;
}
