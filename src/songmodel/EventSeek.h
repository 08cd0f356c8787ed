#pragma once

#include "songmodel/EventCell.h"

#include <cstdint>

// Seeks that skip whole blocks by their first event.
//
// FindEventAtOrAfter: the first event at or after the tick, or the chain's own
// end cell. Never a link, a head or the sentinel.
EventCell* FindEventAtOrAfter(EventCell* first, int32_t tick);
// FindLastEventAtOrBefore (single-cell lists): the last cell at or before the
// tick; the first cell when even that lies later; the end cell only when the
// list is empty.
EventCell* FindLastEventAtOrBefore(EventCell* first, int32_t tick);
