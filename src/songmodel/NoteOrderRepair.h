#pragma once

struct EventCell;

// Within one tick a note-on may be followed by the note-off of the same
// channel and note: when that note is already sounding, the off belongs to
// the earlier note, so the two cells are exchanged (off first) and the new
// note keeps sounding. Runs on each track as it is read.
void RepairNoteOrder(EventCell* first);
