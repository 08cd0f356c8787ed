#include "songmodel/SongTime.h"

#include "engine/PlayerState.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/ConductorLookups.h"
#include "songmodel/EventChain.h"
#include "songmodel/EventSeek.h"
#include "songmodel/PositionText.h"
#include "songmodel/SongStore.h"
#include "songmodel/TimeBase.h"

#include <algorithm>
#include <limits>

namespace {

EventCell* SignatureAt(int32_t tick) { return SignatureCellAt(tick); }

int32_t SignatureTick(const EventCell* signature) { return IsEventStart(signature) ? signature->tick : kSongStartTick; }

// The next cell of a conductor list after `cell`, or nullptr at its end.
EventCell* FollowingCell(EventCell* cell)
{
    if (!IsEventStart(cell)) return nullptr;
    EventCell* next = NextEvent(cell);
    return IsEventStart(next) ? next : nullptr;
}

// Milliseconds per tick at a tempo: 750 / q with q = floor(T x 24 / 1000),
// which is 60000 / (T / 100 x 192) rounded the way the position display
// always has. The product is 64-bit: a long segment overflows 32 bits.
int64_t TempoQuotient(int32_t tempo) { return std::max<int64_t>(1, int64_t{tempo} * 24 / 1000); }

int64_t SegmentMilliseconds(int64_t ticks, int32_t tempo) { return ticks * 750 / TempoQuotient(tempo); }

}  // namespace

int32_t BeatLengthOfCell(const EventCell* signature)
{
    const int denominator = IsEventStart(signature) ? signature->data2 : 4;
    return kTicksPerWhole / (denominator >= 1 && denominator <= 32 ? denominator : 32);
}

int32_t NumeratorOfCell(const EventCell* signature)
{
    const int numerator = IsEventStart(signature) ? signature->data1 : 4;
    return numerator > 0 ? numerator : 1;
}

int32_t BarLengthOfCell(const EventCell* signature) { return NumeratorOfCell(signature) * BeatLengthOfCell(signature); }

int32_t BarLengthAt(int32_t tick) { return BarLengthOfCell(SignatureAt(tick)); }

int TickToBarBeatTick(char* text, int32_t tick, int* numerator, int* denominator)
{
    // Whole bars before the current signature's segment, counted from tick 0
    // in the first signature, then from each change at its own tick.
    const BarCount count = CountBarsTo(tick);
    EventCell* first = count.first;
    EventCell* current = count.current;
    const int32_t n0 = NumeratorOfCell(first);
    const int32_t d0 = kTicksPerWhole / BeatLengthOfCell(first);
    const int64_t bars = count.bars;
    const int64_t carriedBeats = count.carriedBeats;
    const int64_t carriedTicks = count.carriedTicks;
    const int64_t segmentStart = count.segmentStart;
    const int64_t barLength = BarLengthOfCell(current);
    const int64_t beatLength = BeatLengthOfCell(current);
    const int64_t m = carriedTicks + tick - segmentStart;
    const int64_t bar = bars + FloorDiv(m, barLength);
    const int64_t inBar = FloorMod(m, barLength);
    const int64_t beatIndex = inBar / beatLength;
    const int64_t tickInBeat = inBar % beatLength;

    // The 3072-tick lead-in is 4 x D0 beats of the first signature.
    const int64_t leadInBars = (4 * d0) / n0;
    const int64_t leadInBeats = (4 * d0) % n0;
    const int64_t shiftedBeat = beatIndex + carriedBeats - leadInBeats;
    const int resultBar = static_cast<int>(bar + (shiftedBeat >= 0 ? 1 : 0) - leadInBars);
    const int resultBeat = static_cast<int>(shiftedBeat + (shiftedBeat < 0 ? n0 : 0) + 1);

    if (text != nullptr) {
        FormatBarNumber(text, resultBar);
        FormatThreeChars(text + 4, resultBeat);
        FillSpaces(text + 7, 1);
        FormatThreeChars(text + 8, static_cast<int>(tickInBeat));
        FillSpaces(text + 11, 2);
    }
    if (numerator != nullptr) *numerator = NumeratorOfCell(current);
    if (denominator != nullptr) *denominator = kTicksPerWhole / BeatLengthOfCell(current);
    return resultBar;
}

int BarOfTick(int32_t tick, int* numerator, int* denominator)
{
    return TickToBarBeatTick(nullptr, tick, numerator, denominator);
}

int32_t TickOfBar(int bar) { return BarStartOf(bar); }

int32_t BarStartTick(int32_t tick)
{
    const EventCell* signature = SignatureAt(tick);
    return static_cast<int32_t>(tick - FloorMod(tick - SignatureTick(signature), BarLengthOfCell(signature)));
}

int32_t NextBarStartTick(int32_t tick) { return BarStartTick(tick) + BarLengthAt(tick); }

namespace {

constexpr int64_t kNoSegmentEnd = std::numeric_limits<int64_t>::max();

// The tempo segments from tick 3072 on, as the time display has always
// summed them: `visit(start, end, tempo)` for each in order (the last one
// without an end) until it answers false.
template <class Visit>
void WalkTempoSegments(Visit visit)
{
    if (!GetPlayerState()->tempoMapOn) {
        visit(int64_t{kSongStartTick}, kNoSegmentEnd, gSongTempo);
        return;
    }
    EventCell* cell = FindLastEventAtOrBefore(TempoListStart(), kSongStartTick);
    int32_t tempo = IsEventStart(cell) ? UnpackTempo(cell) : gSongTempo;
    int64_t start = kSongStartTick;
    for (EventCell* next = FollowingCell(cell); next != nullptr; next = FollowingCell(next)) {
        if (next->tick > kSongStartTick) {
            if (!visit(start, int64_t{next->tick}, tempo)) return;
            start = next->tick;
        }
        tempo = UnpackTempo(next);
    }
    visit(start, kNoSegmentEnd, tempo);
}

// The player's tempo change makes the whole song shorter or longer.
float TempoChangeFactor()
{
    return std::max(0.01f, 1.0f + static_cast<float>(GetPlayerState()->tempoChangePercent.load()) / 100.0f);
}

} // namespace

int64_t TickToSignedMilliseconds(int32_t tick)
{
    int64_t sum = 0;
    WalkTempoSegments([&](int64_t start, int64_t end, int32_t tempo) {
        if (end >= tick) {
            sum += SegmentMilliseconds(tick - start, tempo);
            return false;
        }
        sum += SegmentMilliseconds(end - start, tempo);
        return true;
    });
    return static_cast<int64_t>(static_cast<float>(sum) / TempoChangeFactor());
}

uint32_t TickToMilliseconds(int32_t tick)
{
    // Ticks of the lead-in lie before the song's time zero: 0 ms, not a wrap.
    const int64_t ms = TickToSignedMilliseconds(tick);
    if (ms <= 0) return 0;
    return static_cast<uint32_t>(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

int32_t MillisecondsToTick(double ms)
{
    if (!(ms > 0)) return kSongStartTick;
    // Found from the same segment sums as the display's time, then held to
    // that time itself, so a time read off the display gives back its tick.
    const double raw = std::min(ms * TempoChangeFactor(), 1e15);
    double estimate = kMaxSongTick;
    double sum = 0;
    WalkTempoSegments([&](int64_t start, int64_t end, int32_t tempo) {
        const double length = end == kNoSegmentEnd ? raw : static_cast<double>(SegmentMilliseconds(end - start, tempo));
        if (end == kNoSegmentEnd || sum + length > raw) {
            estimate = static_cast<double>(start) + (raw - sum) * static_cast<double>(TempoQuotient(tempo)) / 750.0;
            return false;
        }
        sum += length;
        return true;
    });
    auto tick = static_cast<int32_t>(std::clamp(estimate, double{kSongStartTick}, double{kMaxSongTick}));
    while (tick < kMaxSongTick && TickToMilliseconds(tick + 1) <= ms) ++tick;
    while (tick > kSongStartTick && TickToMilliseconds(tick) > ms) --tick;
    return tick;
}
