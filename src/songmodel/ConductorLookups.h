#pragma once
// The lookups on slot 0's conductor lists that the bar and key functions are
// made of: the time signature in force at a tick (on the active signature
// list), the bars counted up to a tick, the start of a bar and the key in
// force. Each walks its list, which is slow for a song of tens of thousands
// of signature or key changes when a rebuild asks once per note, chord and
// bar. While a ConductorIndexScope is open they answer from an index of the
// lists made when it opened, in logarithmic time, with the same answers.

#include "songmodel/EventCell.h"
#include "songmodel/MusicKey.h"

#include <cstdint>

// The cell of the active signature list at or before the tick; the list's
// first cell when none is, its end cell when it is empty.
EventCell* SignatureCellAt(int32_t tick);

// Bars counted from tick 0 up to a tick: the signature at the song start,
// the signature in force at the tick and the tick its segment starts at,
// the whole bars before that segment, and the beats and ticks by which the
// first change lies past a bar line of the first signature.
struct BarCount {
    EventCell* first = nullptr;
    EventCell* current = nullptr;
    int64_t segmentStart = 0;
    int64_t bars = 0;
    int64_t carriedBeats = 0;
    int64_t carriedTicks = 0;
};
BarCount CountBarsTo(int32_t tick);

// The start tick of bar n (the song start for n of 1 or less).
int32_t BarStartOf(int bar);

// The key signature in force at the tick; C major before the first.
MusicKey KeyInForceAt(int32_t tick);

// While one lives, the lookups above answer from an index of the lists as
// they were when it opened; a scope opened inside another shares its index.
// Main thread only, and the lists must not change while a scope lives (a
// karaoke rebuild only reads them). A list that is not in tick order is not
// indexed: its lookups walk it as they always do.
class ConductorIndexScope {
public:
    ConductorIndexScope();
    ~ConductorIndexScope();
    ConductorIndexScope(const ConductorIndexScope&) = delete;
    ConductorIndexScope& operator=(const ConductorIndexScope&) = delete;
};
