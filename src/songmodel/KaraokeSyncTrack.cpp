#include "songmodel/KaraokeSyncTrack.h"

#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeLayout.h"
#include "songmodel/MyException.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <new>

namespace {

// The ticks each live lyrics view asked for in its last layout (main thread).
std::map<const void*, std::vector<int32_t>>& ViewTicks()
{
    static std::map<const void*, std::vector<int32_t>> ticks;
    return ticks;
}

// A single syllable this long is a whole line of text, not a sung syllable:
// its end says nothing about when the next line is due.
constexpr std::size_t kLongSingleSyllable = 15;

int32_t DisplayTickAfter(const CKaraokeLine& previous, const CKaraokeLine& line)
{
    const int32_t o = previous.syllables.back().tick;
    const int32_t t = line.tick;
    const int32_t bar = BarLengthAt(t);
    if (t - o > 2 * bar) {
        // A long gap: show the line from the start of its bar, or of the bar
        // before when it begins in the first half of its own.
        const int32_t barStart = BarStartTick(t);
        return t < barStart + bar / 2 ? BarStartTick(barStart - 1) : barStart;
    }
    return t - (t - o) / 2;  // halfway between the previous line's last syllable and the line
}

// Writes the chain of sync events; throws MyFatalErrorException when the pool runs out.
EventCell* WriteSyncChain(const std::vector<int32_t>& ticks)
{
    EventCell* first = BeginEventChain();
    EventCell* cell = first;
    try {
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            if (i > 0) cell = NextEventCell(cell);
            cell->tick = ticks[i];
            cell->aux = 0;
            cell->status = 0xB0;
            cell->data1 = kSyncController;
            cell->data2 = kSyncValue;
        }
        EndEventChain(ticks.empty() ? first : NextEventCell(cell));
    } catch (...) {
        // The open chain goes back to the pool: abandoning closes it as one
        // empty block, which is released at once.
        try {
            AbandonEventChain();
            ReleaseEventChain(first);
        } catch (...) {
        }
        throw;
    }
    return first;
}

} // namespace

std::vector<int32_t> ComputeDisplayTicks(std::vector<CKaraokeLine>& lines)
{
    std::vector<int32_t> computed;
    for (auto& line : lines) line.displayTick = line.tick;
    std::size_t previous = 0;  // the nearest earlier line with text, or the first line
    for (std::size_t i = 1; i < lines.size(); ++i) {
        CKaraokeLine& line = lines[i];
        if (line.text.empty()) continue;
        const CKaraokeLine& p = lines[previous];
        bool keep = p.syllables.empty() || (p.syllables.size() == 1 && p.syllables[0].text.size() >= kLongSingleSyllable) ||
                    line.wrapped;
        if (!keep) {
            line.displayTick = DisplayTickAfter(p, line);
            computed.push_back(line.displayTick);
        }
        previous = i;
    }
    // No line but the first may appear after a later line with text: each is
    // lowered to the earliest display tick of the lines with text after it.
    // (The ticks above depend only on syllable ticks, so one pass from the end
    // gives what lowering after every line would.)
    int32_t earliestLater = INT32_MAX;
    for (std::size_t i = lines.size(); i-- > 1;) {
        CKaraokeLine& line = lines[i];
        line.displayTick = std::min(line.displayTick, earliestLater);
        if (!line.text.empty()) earliestLater = line.displayTick;
    }
    return computed;
}

void WriteKaraokeSyncTrack(KaraokeLayoutContext& context, std::vector<CKaraokeLine>& lines)
{
    if (!IsSongStoreInitialized() || !gPlayerState) {
        // No store, no song: nothing to time lines by and no track to write.
        for (auto& line : lines) line.displayTick = line.tick;
        return;
    }
    std::vector<int32_t> own = ComputeDisplayTicks(lines);
    for (const auto& chord : context.chords)
        if (chord) own.push_back(chord->tick);

    TrackHeader& track = gSongStore->slots[0].tracks[kSyncTrack];
    // An emptied track means a new song (or none): the other views' ticks
    // belong to the old one, and each view adds its own again as it lays out.
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    auto& views = ViewTicks();
    if (!track.inUse) views.clear();
    std::vector<int32_t>& mine = views[context.owner] = std::move(own);
    // One view (the usual case) writes its own list as it stands.
    std::vector<int32_t> merged;
    if (views.size() > 1) {
        for (const auto& [owner, viewTicks] : views) merged.insert(merged.end(), viewTicks.begin(), viewTicks.end());
        std::sort(merged.begin(), merged.end());
        merged.erase(std::unique(merged.begin(), merged.end()), merged.end());
    }
    const std::vector<int32_t>& ticks = views.size() > 1 ? merged : mine;

    const bool wasPlaying = SuspendPlayback() == 1;
    if (track.inUse) FreeTrack(0, kSyncTrack);
    track.first = track.cursor = nullptr;
    try {
        EventCell* first = WriteSyncChain(ticks);
        track.first = track.cursor = first;
        track.inUse = 1;
        track.channel = 0;
        SetTrackName(0, kSyncTrack, kSyncTrackName);
        if (wasPlaying) SeekTrack(gPlayerState->nextTick, 0, kSyncTrack);
    } catch (const MyFatalErrorException&) {
        std::printf("WriteKaraokeSyncTrack() out of memory: the lyrics refresh without sync events\n");
    } catch (const std::bad_alloc&) {
        std::printf("WriteKaraokeSyncTrack() out of memory: the lyrics refresh without sync events\n");
    }
    if (wasPlaying) ResumePlayback();
}

void ForgetKaraokeSyncTicks(const void* owner) { ViewTicks().erase(owner); }
