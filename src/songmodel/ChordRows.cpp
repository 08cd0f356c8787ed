#include <algorithm>

#include "songmodel/ChordEvent.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/SongTime.h"

// The chord rows under the lyrics: the chords in tick order with one "."
// for every bar that has none, so the rows keep the song's bar grid.

namespace {

// A chord this close after a bar line belongs on it (players come in early
// and late; the grid of the rows is the bar).
constexpr int32_t kBarStartSnapTicks = 48;
// This many empty bars in a row show as one ":".
constexpr int kEmptyBarRun = 8;
const std::string kEmptyBarText = ".";
const std::string kEmptyBarRunText = ":";

bool IsEmptyBar(const std::shared_ptr<CKaraokeChordEvent>& c)
{
    return c->literal && c->text == kEmptyBarText;
}

KaraokeChordList BarPlaceholders(int32_t songEnd)
{
    KaraokeChordList placeholders;
    for (int32_t t = kSongStartTick; t < songEnd;) {
        placeholders.push_back(std::make_shared<CKaraokeChordEvent>(kEmptyBarText, t, KeyAtTick(t), true));
        int32_t next = NextBarStartTick(t);
        if (next <= t) break;  // a bar can never be empty; stop rather than loop
        t = next;
    }
    return placeholders;
}

void SnapChordsToBarStarts(KaraokeChordList& chords)
{
    for (size_t i = 1; i < chords.size(); ++i) {
        if (IsEmptyBar(chords[i]) || !IsEmptyBar(chords[i - 1])) continue;
        if (chords[i]->tick - chords[i - 1]->tick > kBarStartSnapTicks) continue;
        chords[i]->tick = chords[i - 1]->tick;
        std::swap(chords[i - 1], chords[i]);
        ++i;  // the placeholder moved here; it does not pull the next chord too
    }
}

void DropPlaceholderOfBusyBars(KaraokeChordList& chords)
{
    KaraokeChordList kept;
    kept.reserve(chords.size());
    for (size_t begin = 0; begin < chords.size();) {
        const int32_t bar = BarStartTick(chords[begin]->tick);
        size_t end = begin;
        int realChords = 0;
        while (end < chords.size() && BarStartTick(chords[end]->tick) == bar) {
            if (!IsEmptyBar(chords[end])) ++realChords;
            ++end;
        }
        bool dropped = false;
        for (size_t i = begin; i < end; ++i) {
            if (realChords > 1 && !dropped && IsEmptyBar(chords[i])) {
                dropped = true;
                continue;
            }
            kept.push_back(chords[i]);
        }
        begin = end;
    }
    chords = std::move(kept);
}

void FoldEmptyBarRuns(KaraokeChordList& chords)
{
    KaraokeChordList kept;
    kept.reserve(chords.size());
    size_t runStart = 0;
    int run = 0;
    for (auto& c : chords) {
        if (!IsEmptyBar(c)) {
            run = 0;
            kept.push_back(c);
            continue;
        }
        if (run == 0) runStart = kept.size();
        kept.push_back(c);
        if (++run == kEmptyBarRun) {
            kept.resize(runStart + 1);
            kept.back()->text = kEmptyBarRunText;
            run = 0;
        }
    }
    chords = std::move(kept);
}

}  // namespace

void BuildChordLines(CKaraokeModel& model)
{
    auto& chords = model.chords;
    std::stable_sort(chords.begin(), chords.end(), [](const auto& a, const auto& b) { return a->tick < b->tick; });
    auto end = std::unique(chords.begin(), chords.end(),
                           [](const auto& previous, const auto& c) { return KaraokeEventsEqual(*previous, *c); });
    chords.erase(end, chords.end());
    FillChordsPerBar(model);
}

void FillChordsPerBar(CKaraokeModel& model)
{
    auto& chords = model.chords;
    if (chords.empty()) return;

    const int32_t songEnd = KaraokeSongEndTick();
    if (songEnd > kSongStartTick) {
        KaraokeChordList placeholders = BarPlaceholders(songEnd);
        KaraokeChordList merged;
        merged.reserve(placeholders.size() + chords.size());
        // On equal ticks the placeholder comes first, so a chord on a bar
        // line can take its place.
        std::merge(placeholders.begin(), placeholders.end(), chords.begin(), chords.end(), std::back_inserter(merged),
                   [](const auto& a, const auto& b) { return a->tick < b->tick; });
        chords = std::move(merged);
    }
    SnapChordsToBarStarts(chords);
    DropPlaceholderOfBusyBars(chords);
    auto firstReal = std::find_if(chords.begin(), chords.end(), [](const auto& c) { return !IsEmptyBar(c); });
    chords.erase(chords.begin(), firstReal);
    FoldEmptyBarRuns(chords);
}
