/*
 * Builds and gives back each song slot's tempo, signature and key lists, and answers tempo queries
 * on slot 0. MakeList takes one block from the event pool, so the pool must be set up before an
 * Init function runs. ReleaseConductorLists hands the blocks back.
 */
#include "songmodel/ConductorLists.h"

#include "songmodel/EventBlockPool.h"
#include "songmodel/EventSeek.h"
#include "songmodel/SongStore.h"
#include "songmodel/TimeBase.h"

ConductorLists* gConductorLists = nullptr;

namespace {

// A fresh single-block list holding `cell` (or nothing) and its end cell.
void MakeList(ConductorList& list, const EventCell* cell)
{
    EventBlock* block = TakeEventBlock();
    EventCell* first = FirstEventCell(block);
    EventCell* end = first;
    if (cell != nullptr) {
        *first = *cell;
        end = first + 1;
    }
    *end = EventCell{0, 0, kStatusEnd, 0, 0};
    list.first = first;
    list.cursor = first;
    list.loopCursor = first;
}

}  // namespace

void InitTempoList(ConductorList& list)
{
    EventCell tempo{0, 0, kStatusTempo, 0, 0};
    // 12000 (120.00 BPM) packs as data1 = 120 with data2 and aux 0.
    PackTempo(&tempo, kDefaultTempo);
    MakeList(list, &tempo);
    list.loopTempo = kDefaultTempo;
}

void InitTimeSignatureList(ConductorList& list)
{
    const EventCell fourFour{kSongStartTick, 0, kStatusTimeSignature, 4, 4};
    MakeList(list, &fourFour);
}

void InitKeySignatureList(ConductorList& list) { MakeList(list, nullptr); }

void ReleaseConductorLists(int slot)
{
    if (gConductorLists == nullptr) return;
    ConductorLists& lists = gConductorLists[slot];
    for (ConductorList* list : {&lists.tempo, &lists.signatureChanges, &lists.initialSignature, &lists.keySignatures}) {
        // This also nulls list->first, so a second release does nothing; the cursors must follow,
        // or they would point into free blocks.
        ReleaseEventChain(list->first);
        list->cursor = nullptr;
        list->loopCursor = nullptr;
    }
}

EventCell* EmptyConductorList()
{
    // This cell lies in no pool block, so BlockOfCell and ReleaseEventChain must not be used on
    // it.
    static EventCell end{0, 0, kStatusEnd, 0, 0};
    return &end;
}

EventCell* TempoListStart() { return gConductorLists ? gConductorLists[0].tempo.first : EmptyConductorList(); }

EventCell* TempoAtTick(int32_t tick, int32_t* bpmTimes100)
{
    EventCell* cell = FindLastEventAtOrBefore(TempoListStart(), tick);
    // An empty list yields its end cell, which holds no tempo, so gSongTempo answers instead.
    if (bpmTimes100 != nullptr) *bpmTimes100 = IsEventStart(cell) ? UnpackTempo(cell) : gSongTempo;
    return cell;
}
