#include "songmodel/TrackInsertion.h"

#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/MyException.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongStore.h"

#include <algorithm>
#include <cstring>

namespace {

// Resets, SysEx and texts before this tick are the events set-up values follow.
constexpr int32_t kEarlyEventLimit = 3840;
constexpr uint8_t kResetAllControllers = 121;
constexpr uint8_t kProgramChange = 0xC0;

bool IsPlaceMarker(const EventCell* cell)
{
    if ((cell->status & 0xF0) == 0xB0) return cell->data1 == kResetAllControllers;
    return cell->status == kStatusSysEx || cell->status == kStatusText;
}

bool IsSoundingNoteOn(const EventCell* cell) { return (cell->status & 0xF0) == 0x90 && cell->data2 > 0; }

// Where a run of insertions lands. One insertion goes before the event at
// the place found; later ones find the same place again, because inserted
// set-up messages are never resets, SysEx or texts. So all of them share one
// gap, and only their order in it depends on how the place was found.
struct InsertionPlace {
    EventCell* before;   // the cell the gap lies in front of
    int32_t tick;
    bool laterAtFront;   // each later event goes to the gap's front (else second place)
};

InsertionPlace FindInsertionPlace(EventCell* first)
{
    EventCell* marker = nullptr;
    for (EventCell* cell = first; !IsEndCell(cell) && cell->tick < kEarlyEventLimit; cell = NextEvent(cell))
        if (IsPlaceMarker(cell)) marker = cell;
    if (marker != nullptr) return {NextEvent(marker), marker->tick, true};
    if (IsEndCell(first)) return {first, kSongStartTick, false};
    // Before a sounding first note the first insertion takes the note's place
    // and becomes the track's first event; the ones after it follow it.
    if (IsSoundingNoteOn(first)) return {first, first->tick, false};
    return {NextEvent(first), first->tick, true};
}

// The events as one insertion after another leaves them in the gap.
std::vector<NewTrackEvent> OrderInGap(const std::vector<NewTrackEvent>& events, bool laterAtFront)
{
    std::vector<NewTrackEvent> gap;
    gap.reserve(events.size());
    for (const NewTrackEvent& e : events) {
        const size_t at = (laterAtFront || gap.empty()) ? 0 : 1;
        gap.insert(gap.begin() + ptrdiff_t(at), e);
    }
    return gap;
}

// The position just past the last event cell of the block before the one
// whose first event cell `firstCell` is.
EventCell* EndOfPreviousBlock(EventCell* firstCell)
{
    return &BlockFromRef(PreviousBlockRef(BlockOfCell(firstCell)))->cells[kLinkCell];
}

// Moves the cells from `first` up to `last` (not included) of a chain on to
// end just before `to` (the same number of cells further on in the chain),
// from the back, one run of a block at a time.
void MoveCellsOn(EventCell* first, EventCell* last, EventCell* to)
{
    EventCell* from = last;
    while (from != first) {
        if (CellIndexInBlock(from) == kFirstEventCell) from = EndOfPreviousBlock(from);
        if (CellIndexInBlock(to) == kFirstEventCell) to = EndOfPreviousBlock(to);
        ptrdiff_t run = std::min(CellIndexInBlock(from), CellIndexInBlock(to)) - kFirstEventCell;
        if (BlockOfCell(first) == BlockOfCell(from - 1) && first < from) run = std::min(run, from - first);
        from -= run;
        to -= run;
        std::memmove(to, from, size_t(run) * sizeof(EventCell));
    }
}

// Opens `count` free cells in front of `before` by growing the chain at its
// end and moving the cells after `before` once. The cells left behind by the
// growing end are made inert (a payload status every walker skips) until the
// move fills them, so the chain stays whole if the pool runs out of memory.
void OpenCells(EventCell* before, size_t count)
{
    EventCell* oldEnd = FindChainEnd(before);
    EventCell* end = oldEnd;
    for (size_t i = 0; i < count; ++i) {
        InsertEventCell(end);
        EventCell* moved = NextCell(end);
        end->status = 0; // the end moved on; this cell holds no event yet
        end = moved;
    }
    if (before != oldEnd) MoveCellsOn(before, oldEnd, end);
}

void WriteNewEvent(EventCell* cell, const NewTrackEvent& e, int32_t tick)
{
    cell->tick = tick;
    cell->aux = 0;
    cell->status = uint8_t(e.kind | (e.channel & 0x0F));
    cell->data1 = e.data1;
    cell->data2 = e.kind == kProgramChange ? 0 : e.data2;
}

} // namespace

int32_t InsertionTick(int track)
{
    EventCell* first = gSongStore->slots[0].tracks[track].first;
    return first == nullptr ? kSongStartTick : FindInsertionPlace(first).tick;
}

bool InsertNewEventsWhileSuspended(int track, const std::vector<NewTrackEvent>& events)
{
    TrackHeader& header = gSongStore->slots[0].tracks[track];
    if (events.empty() || header.first == nullptr) return true;
    try {
        BeginEventChain(); // the pool's current block is the chain-start block before a block is taken
        const InsertionPlace place = FindInsertionPlace(header.first);
        for (const NewTrackEvent& e : events)
            gChannelSetupEndTick[e.channel & 0x0F] = std::max(gChannelSetupEndTick[e.channel & 0x0F], place.tick);
        OpenCells(place.before, events.size());
        EventCell* cell = place.before;
        for (const NewTrackEvent& e : OrderInGap(events, place.laterAtFront)) {
            WriteNewEvent(cell, e, place.tick);
            cell = NextCell(cell);
        }
    } catch (const MyFatalErrorException&) {
        ShowMessageBox(nullptr, "InsertNewEventIntoExistingTrack() - Out of memory exception.", "", 3);
        return false;
    }
    return true;
}

void ResumeAfterEdit(int wasRunning, int editedTrack)
{
    if (!wasRunning) return;
    if (editedTrack >= 0) {
        RequestTrackNotesOff(int8_t(editedTrack));
        LocateSong(gPlayerState->nextTick, 0);
    }
    ResumePlayback();
}

void InsertNewEventsIntoExistingTrack(int track, const std::vector<NewTrackEvent>& events)
{
    const int wasRunning = SuspendPlayback();
    if (!InsertNewEventsWhileSuspended(track, events)) return; // playback stays stopped
    ResumeAfterEdit(wasRunning, track);
}

void InsertNewEventIntoExistingTrack(int track, uint8_t kind, uint8_t channel, uint8_t data1, uint8_t data2)
{
    InsertNewEventsIntoExistingTrack(track, {NewTrackEvent{kind, channel, data1, data2}});
}
