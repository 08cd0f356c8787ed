#include "songmodel/ConductorLookups.h"

#include "engine/PlayerState.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/EventSeek.h"
#include "songmodel/SongTime.h"
#include "songmodel/TimeBase.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Without a store (the program ending) no signature change: 4/4 throughout.
EventCell* ActiveSignatureList()
{
    const ConductorList* list = GetPlayerState()->signatureList;
    return list ? list->first : EmptyConductorList();
}

// The next cell of a conductor list after `cell`, or nullptr at its end.
EventCell* FollowingCell(EventCell* cell)
{
    if (!IsEventStart(cell)) return nullptr;
    EventCell* next = NextEvent(cell);
    return IsEventStart(next) ? next : nullptr;
}

// Every cell of a conductor list in order, and whether their ticks never go down.
std::vector<EventCell*> CellsOf(EventCell* first, bool& inTickOrder)
{
    std::vector<EventCell*> cells;
    inTickOrder = true;
    for (EventCell* cell = IsEventStart(first) ? first : nullptr; cell != nullptr; cell = FollowingCell(cell)) {
        if (!cells.empty() && cell->tick < cells.back()->tick) inTickOrder = false;
        cells.push_back(cell);
    }
    return cells;
}

// --- The walks -------------------------------------------------------------

EventCell* WalkToSignature(int32_t tick) { return FindLastEventAtOrBefore(ActiveSignatureList(), tick); }

// The count moves on to the signature change `next`. The first change
// counts its bars from tick 0 in the first signature and carries the beats
// and ticks it lies past a bar line; each later one counts from the change
// before it.
void CountChange(BarCount& count, EventCell* next)
{
    if (count.current == count.first) {
        const int64_t beat0 = BeatLengthOfCell(count.first);
        const int64_t bar0 = BarLengthOfCell(count.first);
        count.bars = FloorDiv(next->tick, bar0);
        const int64_t rest = next->tick - count.bars * bar0;
        count.carriedBeats = rest / beat0;
        count.carriedTicks = rest % beat0;
    } else {
        count.bars += FloorDiv(next->tick - count.segmentStart, BarLengthOfCell(count.current));
    }
    count.current = next;
    count.segmentStart = next->tick;
}

BarCount StartCount(EventCell* first)
{
    BarCount count;
    count.first = count.current = first;
    return count;
}

BarCount WalkBarCount(int32_t tick)
{
    BarCount count = StartCount(WalkToSignature(kSongStartTick));
    for (EventCell* next = FollowingCell(count.first); next != nullptr && next->tick <= tick; next = FollowingCell(next))
        CountChange(count, next);
    return count;
}

// Bars keep their length from one signature change to the next, so each
// run of them is stepped over at once: callers ask for every bar of songs
// that can hold hundreds of thousands of short bars. `atRun` sees the start
// tick, the bar number and the bar length of each run taken. Past the last
// possible tick no bar can start; the walk stops there rather than go on for
// an absurd bar number.
template <typename SignatureAt, typename AtRun>
int32_t WalkBarRuns(int bar, SignatureAt signatureAt, AtRun atRun)
{
    int64_t tick = kSongStartTick;
    for (int n = 1; n < bar && tick < kMaxSongTick;) {
        EventCell* signature = signatureAt(static_cast<int32_t>(tick));
        const int64_t length = BarLengthOfCell(signature);
        EventCell* next = IsEventStart(signature) ? FollowingCell(signature) : nullptr;
        if (!IsEventStart(signature)) {
            EventCell* first = ActiveSignatureList();
            next = IsEventStart(first) ? first : nullptr;
        }
        const int64_t limit = next ? std::min<int64_t>(next->tick, kMaxSongTick) : kMaxSongTick;
        const int64_t steps = std::max<int64_t>(1, std::min<int64_t>(bar - n, (limit - tick + length - 1) / length));
        atRun(tick, n, length);
        tick += steps * length;
        n += static_cast<int>(steps);
    }
    return static_cast<int32_t>(std::min<int64_t>(tick, kMaxSongTick));
}

MusicKey WalkToKey(int32_t tick)
{
    MusicKey key;
    if (gConductorLists == nullptr) return key;
    EventCell* cell = gConductorLists[0].keySignatures.first;
    for (; cell != nullptr && !IsEndCell(cell) && cell->tick <= tick; cell = NextCell(cell)) {
        if (cell->status != kStatusKeySignature) continue;
        key.sharps = int8_t(Clamp<int>(int8_t(cell->data1), -7, 7));
        key.minor = cell->data2;
    }
    return key;
}

// --- The index -------------------------------------------------------------

// The number of ticks at or before a tick in a list of ticks in order. A
// rebuild mostly asks for ticks in order, each at or a little after the one
// before: the count found last is tried first, and the one after it, before
// the list is searched.
class TickCounter {
public:
    explicit TickCounter(std::vector<int32_t> ticks) : ticks_(std::move(ticks)) {}
    const std::vector<int32_t>& ticks() const { return ticks_; }
    size_t AtOrBefore(int32_t tick) const
    {
        for (size_t n = last_; n <= last_ + 1 && n <= ticks_.size(); ++n)
            if ((n == 0 || ticks_[n - 1] <= tick) && (n == ticks_.size() || ticks_[n] > tick)) return last_ = n;
        return last_ = size_t(std::upper_bound(ticks_.begin(), ticks_.end(), tick) - ticks_.begin());
    }

private:
    std::vector<int32_t> ticks_;
    mutable size_t last_ = 0;
};

struct SignatureIndex {
    EventCell* list = nullptr;  // the active list's first cell when the index was made
    TickCounter ticks{{}};      // of every cell
    std::vector<EventCell*> cells;
    TickCounter changeTicks{{}};  // of the cells after the song start's signature
    std::vector<BarCount> counts;  // counts[k]: after k of those changes
    struct Run {
        int64_t tick;
        int64_t bar;
        int64_t length;
    };
    std::vector<Run> runs;  // every run of bars the walk takes up to the last tick

    EventCell* SignatureAt(int32_t tick) const
    {
        const size_t n = ticks.AtOrBefore(tick);
        return cells[n == 0 ? 0 : n - 1];
    }
};

struct KeyIndex {
    TickCounter ticks{{}};
    std::vector<MusicKey> keys;  // keys[i]: in force once cell i is passed
};

struct ConductorIndex {
    std::unique_ptr<SignatureIndex> signatures;  // null when the list is empty or not in order
    std::unique_ptr<KeyIndex> keys;
};

std::unique_ptr<SignatureIndex> IndexSignatures()
{
    auto index = std::make_unique<SignatureIndex>();
    index->list = ActiveSignatureList();
    bool inOrder = false;
    index->cells = CellsOf(index->list, inOrder);
    if (!inOrder || index->cells.empty()) return nullptr;
    std::vector<int32_t> ticks;
    for (EventCell* cell : index->cells) ticks.push_back(cell->tick);
    index->ticks = TickCounter(std::move(ticks));

    BarCount count = StartCount(index->SignatureAt(kSongStartTick));
    index->counts.push_back(count);
    std::vector<int32_t> changeTicks;
    for (EventCell* next = FollowingCell(count.first); next != nullptr; next = FollowingCell(next)) {
        CountChange(count, next);
        changeTicks.push_back(next->tick);
        index->counts.push_back(count);
    }
    index->changeTicks = TickCounter(std::move(changeTicks));
    const SignatureIndex& made = *index;
    WalkBarRuns(
        std::numeric_limits<int>::max(), [&](int32_t tick) { return made.SignatureAt(tick); },
        [&](int64_t tick, int64_t bar, int64_t length) { index->runs.push_back({tick, bar, length}); });
    return index;
}

// The key list's cells as the walk above passes them.
std::unique_ptr<KeyIndex> IndexKeys()
{
    if (gConductorLists == nullptr) return nullptr;
    auto index = std::make_unique<KeyIndex>();
    std::vector<int32_t> ticks;
    MusicKey key;
    for (EventCell* cell = gConductorLists[0].keySignatures.first; cell != nullptr && !IsEndCell(cell);) {
        if (!ticks.empty() && cell->tick < ticks.back()) return nullptr;  // not in tick order
        if (cell->status == kStatusKeySignature) {
            key.sharps = int8_t(Clamp<int>(int8_t(cell->data1), -7, 7));
            key.minor = cell->data2;
        }
        ticks.push_back(cell->tick);
        index->keys.push_back(key);
        EventCell* next = NextCell(cell);
        if (next == cell) return nullptr;  // a list without its end cell: leave it to the walk
        cell = next;
    }
    index->ticks = TickCounter(std::move(ticks));
    return index;
}

int gScopeDepth = 0;
std::unique_ptr<ConductorIndex> gIndex;

// The signature index of the open scope while it still belongs to the active list.
const SignatureIndex* Signatures()
{
    if (!gIndex || !gIndex->signatures || gIndex->signatures->list != ActiveSignatureList()) return nullptr;
    return gIndex->signatures.get();
}

}  // namespace

EventCell* SignatureCellAt(int32_t tick)
{
    const SignatureIndex* index = Signatures();
    return index ? index->SignatureAt(tick) : WalkToSignature(tick);
}

BarCount CountBarsTo(int32_t tick)
{
    const SignatureIndex* index = Signatures();
    if (!index) return WalkBarCount(tick);
    return index->counts[index->changeTicks.AtOrBefore(tick)];
}

int32_t BarStartOf(int bar)
{
    const SignatureIndex* index = Signatures();
    if (!index) return WalkBarRuns(bar, WalkToSignature, [](int64_t, int64_t, int64_t) {});
    if (bar <= 1 || index->runs.empty()) return kSongStartTick;
    auto run = std::upper_bound(index->runs.begin(), index->runs.end(), int64_t{bar},
                                [](int64_t n, const SignatureIndex::Run& r) { return n < r.bar; });
    --run;
    return static_cast<int32_t>(std::min<int64_t>(run->tick + (bar - run->bar) * run->length, kMaxSongTick));
}

MusicKey KeyInForceAt(int32_t tick)
{
    if (!gIndex || !gIndex->keys) return WalkToKey(tick);
    const KeyIndex& index = *gIndex->keys;
    const size_t n = index.ticks.AtOrBefore(tick);
    return n == 0 ? MusicKey{} : index.keys[n - 1];
}

ConductorIndexScope::ConductorIndexScope()
{
    if (gScopeDepth++ > 0) return;
    auto index = std::make_unique<ConductorIndex>();
    if (GetPlayerState() && GetPlayerState()->signatureList) index->signatures = IndexSignatures();
    index->keys = IndexKeys();
    gIndex = std::move(index);
}

ConductorIndexScope::~ConductorIndexScope()
{
    if (--gScopeDepth == 0) gIndex.reset();
}
