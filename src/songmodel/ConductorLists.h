#pragma once

#include "songmodel/EventCell.h"

#include <cstdint>

// A conductor list: single-cell events (tempo, signature or key cells) in a
// chain of its own, with the walkers' cursors and the loop-start snapshot.
struct ConductorList {
    EventCell* first;
    EventCell* cursor;       // the conductor walker's play cursor
    EventCell* loopCursor;   // the cell in effect at the loop start
    int32_t loopTempo;       // tempo list: BPM x 100 at the loop start
    int16_t loopTicksPerBeat;
    int16_t loopTickInBeat;
    int16_t loopBeatsPerBar;
    int16_t loopBeat;
};

// Per song slot, in this order.
struct ConductorLists {
    ConductorList tempo;             // 0xF1 cells
    ConductorList signatureChanges;  // 0xF2 cells
    ConductorList initialSignature;  // one 0xF2 cell at tick 3072
    ConductorList keySignatures;     // 0xF4 cells
};

// Slot 0's lists are gConductorLists[0]; set by InitSongStore.
extern ConductorLists* gConductorLists;

void InitTempoList(ConductorList& list);           // 120.00 BPM from tick 0
void InitTimeSignatureList(ConductorList& list);   // 4/4 at tick 3072
void InitKeySignatureList(ConductorList& list);    // empty
void ReleaseConductorLists(int slot);

// The tempo cell of slot 0's tempo list at or before the tick, and its BPM x 100.
EventCell* TempoAtTick(int32_t tick, int32_t* bpmTimes100);

// The first cell of slot 0's tempo list. Once the store is shut down (the
// program ending while a screen still draws its last frame) it is the end
// cell of an empty list, so the song reads as one without tempo changes.
EventCell* TempoListStart();
// The end cell of an empty conductor list.
EventCell* EmptyConductorList();
