#include "songmodel/EventSeek.h"

#include "songmodel/EventChain.h"

// Both seeks look ahead at the next block's first event before moving on, so
// that the candidate they hold is always a real event of the chain: a link, a
// head or the shared sentinel never becomes a result or a place to walk from.

EventCell* FindEventAtOrAfter(EventCell* first, int32_t tick)
{
    EventCell* cell = first;
    if (!IsEventStart(cell) || cell->tick >= tick) return cell;
    // Strictly before: events of one tick may straddle a block edge, and the
    // first of them lies in the earlier block.
    for (;;) {
        EventCell* ahead = NextBlockFirstEvent(cell);
        if (!IsEventStart(ahead) || ahead->tick >= tick) break;
        cell = ahead;
    }
    do {
        cell = NextEvent(cell);
    } while (IsEventStart(cell) && cell->tick < tick);
    return cell;
}

EventCell* FindLastEventAtOrBefore(EventCell* first, int32_t tick)
{
    EventCell* cell = first;
    if (!IsEventStart(cell)) return cell;  // the end cell of an empty list
    for (;;) {
        EventCell* ahead = NextBlockFirstEvent(cell);
        if (!IsEventStart(ahead) || ahead->tick > tick) break;
        cell = ahead;
    }
    for (;;) {
        EventCell* next = NextEvent(cell);
        if (!IsEventStart(next) || next->tick > tick) return cell;
        cell = next;
    }
}
