/*
 * Builds a grid of chord points, gives them roots from the bass line and pitch classes from the
 * harmony slices, thins them and turns the rest into named chord events. The steps work in place
 * on generator.grid, so their order in BuildChordTrack matters: collapsing needs the bar-start
 * marks, and naming needs the detected keys. Nearest serves both bass notes and slices, with a
 * rule for the choice between two neighbours passed in by the caller. NameGrid gathers the chords
 * bar by bar so that a bar can be refined as a whole before its events are passed on.
 */
#include "songmodel/ChordTrackBuilder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "songmodel/ChannelRoles.h"
#include "songmodel/ChordBarRefinement.h"
#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/ChordRecognition.h"
#include "songmodel/ChordResolution.h"
#include "songmodel/KeyDetection.h"
#include "songmodel/MusicNames.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace {

using BassMap = std::multimap<int32_t, ChannelNote>;
using SliceMap = std::multimap<int32_t, ChordSlice>;

// A note held this long before the point keeps its place against a closer
// later one.
constexpr int32_t kHeldLength = 192;

// These overloads let Nearest read the length of either kind of element.
int32_t LengthOf(const ChannelNote& note) { return note.length; }
int32_t LengthOf(const ChordSlice& slice) { return slice.length; }

// The element that gives the point at `tick`: one starting there, the first
// or the last one, a long one held up to the next, or the nearer of the two
// around it as `preferPrevious` decides on their distances.
template <typename Map, typename Prefer>
typename Map::const_iterator Nearest(const Map& map, int32_t tick, Prefer&& preferPrevious)
{
    if (map.empty()) return map.end();
    auto next = map.lower_bound(tick);
    // With nothing before the point the first element is taken even though it starts later, so the
    // end iterator comes back only for an empty map.
    if (next != map.end() && (next->first == tick || next == map.begin())) return next;
    if (next == map.end()) return std::prev(next);
    auto previous = std::prev(next);
    const int32_t length = LengthOf(previous->second);
    // Applies when the long element ends before the next begins: one at 0 with length 200 wins
    // over the next at 400 even for a point at 390.
    if (length >= kHeldLength && previous->first + length < next->first) return previous;
    return preferPrevious(tick - previous->first <= next->first - tick) ? previous : next;
}

}  // namespace

// At equal distance the earlier note wins.
BassMap::const_iterator NearestBassNote(const BassMap& bass, int32_t tick)
{
    return Nearest(bass, tick, [](bool notFarther) { return notFarther; });
}

SliceMap::const_iterator NearestChordSlice(const ChordGenerator& generator, const SliceMap& slices, int32_t tick)
{
    const auto& bits = generator.barBitmap;
    return Nearest(slices, tick, [&](bool notFarther) {
        // Without a bitmap, or with a share of 50 or more, distance alone decides. Otherwise the
        // earlier slice also needs the bit of the point's bar, and without it the later slice wins
        // even when farther away. Bars count from 1 and bits from 0; bars beyond the bitmap count
        // as unset.
        if (bits.empty() || generator.barStartShare >= 50) return notFarther;
        const int bar = BarNumber(tick);
        return notFarther && bar >= 1 && size_t(bar - 1) < bits.size() && bits[size_t(bar - 1)];
    });
}

// Reduces a bar to its first point when its roots and pitch classes show too little variety for
// several chords. Bars are found by their startsBar marks, so those points must still be in the
// grid.
void CollapseSimpleBars(ChordGenerator& generator)
{
    auto& grid = generator.grid;
    for (auto barBegin = grid.begin(); barBegin != grid.end();) {
        auto barEnd = std::next(barBegin);
        while (barEnd != grid.end() && !barEnd->startsBar) ++barEnd;
        if (barEnd == grid.end()) break;  // the song's last bar stays as it is

        const int n = int(std::distance(barBegin, barEnd));
        int numerator = 4;
        BarOfTick(barBegin->tick, &numerator, nullptr);
        // Converts the number of points to beats: in 4/4, eight points at resolution 8 and two at
        // resolution 2 both make 4 beats.
        double beats = n;
        switch (generator.workingResolution) {
        case 8: beats = n / 2.0; break;
        case 2: beats = n * numerator / 2.0; break;
        case 1: beats = double(n) * numerator; break;
        default: break;
        }
        std::vector<uint8_t> roots;
        PitchClassSet all;
        for (auto e = barBegin; e != barEnd; ++e) {
            if (std::find(roots.begin(), roots.end(), e->root) == roots.end()) roots.push_back(e->root);
            for (int pc : e->set) all.insert(pc);
        }
        const int u = all.size();
        bool keep;
        // Over a single root the bar needs more than three pitch classes, and from three beats up
        // at least one more than it has beats. In 4/4, C E G with a later C F A makes five and
        // stays split; C E G with C E G Bb makes four and collapses.
        if (roots.size() == 1) {
            keep = u > 3 && (beats == 2 ? CountTriadRoots(all, 2) > 1 : (beats < 3 || u >= beats + 1));
        } else {
            // A moving bass is evidence of its own, so fewer pitch classes are enough: three with
            // two roots, two with more.
            keep = roots.size() == 2 ? u > 2 : u > 1;
        }
        // The first point keeps its own set, not the union of the bar. barEnd itself is not erased
        // and stays valid for the next round.
        if (!keep) grid.erase(std::next(barBegin), barEnd);
        barBegin = barEnd;
    }
}

void MergeNestedEntriesInBar(ChordGenerator& generator)
{
    auto& grid = generator.grid;
    for (auto e = grid.begin(); e != grid.end(); ++e) {
        auto next = std::next(e);
        // The earlier entry stays unchanged and is compared with each follower until one does not
        // fit, so a whole run can fold into it. Comparing bar numbers rather than startsBar keeps
        // this working after entries have been removed.
        while (next != grid.end() && next->bar == e->bar && next->root == e->root && SetsNest(e->set, next->set)) {
            next = grid.erase(next);
        }
    }
}

namespace {

void LayGrid(ChordGenerator& generator, const ChordAnalyser& analyser)
{
    const int32_t end = DetectionSongEndTick();
    // Leaves the grid empty, and the later steps then produce no chords.
    if (end <= kSongStartTick || end >= kMaxSongTick) return;
    const int bassChannel = FindChannelWithRole(analyser, kRoleBass, 0);
    const BassMap* bass = bassChannel >= 0 ? &analyser.notes[size_t(bassChannel)] : nullptr;
    // Carried from point to point: where the nearest bass note lies in a later bar, the last root
    // goes on.
    uint8_t root = kNoGridRoot;
    int previousBar = INT32_MIN;
    for (int32_t tick = kSongStartTick; tick < end;) {
        int numerator = 4, denominator = 4;
        const int bar = BarOfTick(tick, &numerator, &denominator);
        if (bass) {
            auto note = NearestBassNote(*bass, tick);
            // A note from a later bar must not set the root early; one from an earlier bar may.
            if (note != bass->end() && BarNumber(note->first) <= bar) root = uint8_t(PitchClass(note->second.pitch));
        }
        generator.grid.push_back({tick, root, {}, uint8_t(bar != previousBar), bar});
        previousBar = bar;

        const int32_t beat = kTicksPerWhole / std::max(1, denominator);
        int32_t step = beat;
        // With a denominator of 8 the step stays one eighth at any resolution. Otherwise 3/4 at
        // resolution 2 steps by one and a half beats, and 4/4 at resolution 1 by four.
        if (denominator != 8) {
            switch (generator.workingResolution) {
            case 1: step = beat * numerator; break;
            case 2: step = beat * numerator / 2; break;
            case 8: step = beat / 2; break;
            default: break;
            }
        }
        // A step of at least one tick guarantees that the loop ends.
        tick += std::max<int32_t>(1, step);
    }
}

// Each point takes the nearest slice's notes, unless that slice was struck
// before the point's bar and nothing follows it for the next bar or two.
void FillGridSets(ChordGenerator& generator, const ChordAnalyser& analyser)
{
    const SliceMap& slices = analyser.slices;
    if (slices.empty()) return;
    bool previousLeftEmpty = false;
    for (ChordGridEntry& entry : generator.grid) {
        auto slice = NearestChordSlice(generator, slices, entry.tick);
        bool leaveEmpty = false;
        if (slice->first < BarStartTick(entry.tick)) {
            const int32_t nextBar = NextBarStartTick(entry.tick);
            // For a point in bar 5 with an older slice, the set stays empty if the next slice
            // starts in bar 7 or later. Right after an empty point, a start in bar 6 is already
            // too late, so old harmony does not return in the middle of a gap.
            const int32_t limit = previousLeftEmpty ? nextBar : NextBarStartTick(nextBar);
            auto after = std::next(slice);
            leaveEmpty = after == slices.end() || after->first >= limit;
        }
        if (!leaveEmpty) entry.set = slice->second.set;
        previousLeftEmpty = leaveEmpty;
    }
}

void DropEntriesBeforeFirstNote(ChordGenerator& generator)
{
    const int32_t firstBar = BarStartTick(FirstNoteTick());
    generator.grid.remove_if([firstBar](const ChordGridEntry& e) {
        // An entry with a root or a set alone is kept, since NameEntry can still make a chord of
        // it.
        return e.tick < firstBar || (e.root == kNoGridRoot && e.set.empty());
    });
}

// The chord text of a grid entry, or the empty text for none.
std::string NameEntry(ChordGenerator& generator, const ChordGridEntry& entry, MusicKey key)
{
    const std::string rootName = entry.root == kNoGridRoot ? std::string() : SpellNote(key, entry.root, 0);
    const std::string suffix = RecognizeChord(entry.root, entry.set, key);
    // A leading "?" means that no chord was recognised, and the caller skips the empty text.
    if (!suffix.empty() && suffix[0] == '?') return {};
    const size_t slash = suffix.find("//");
    if (slash != std::string::npos && entry.root != kNoGridRoot) {
        const std::string rest = suffix.substr(slash + 2);
        const size_t from = rest.find_first_of("0123456789");
        const size_t to = rest.find_last_of("0123456789");
        const int n = from == std::string::npos ? 0 : std::atoi(rest.substr(from, to - from + 1).c_str());
        // The number after "//" is how far the bass lies above the chord root: bass E is 4, and
        // "//4" leads to 0, so the name is "C/E". The statistics count that interval, with chords
        // on their own root under 0.
        const std::string chordRoot = SpellNote(key, PitchClass(entry.root - n), 0);
        generator.statistics[size_t(NoteNameInterval(chordRoot, rootName))]++;
        return chordRoot + suffix.substr(0, slash) + "/" + rootName;
    }
    // After "^" comes a complete name that needs no root in front, so this test precedes the one
    // for a missing root.
    if (!suffix.empty() && suffix[0] == '^') return suffix.substr(1);
    if (entry.root == kNoGridRoot) return {};
    generator.statistics[0]++;
    // The "!" marks a chord known by its bass note alone.
    return rootName + (entry.set.empty() ? std::string("!") : suffix);
}

void NameGrid(ChordGenerator& generator, KaraokeChordList& chords)
{
    std::vector<BarChord> bar;
    int32_t barStart = INT32_MIN;
    // The last bar is not thinned, but one chord per bar holds there too: in
    // 6/8 the grid has a point on every eighth whatever the resolution.
    auto flush = [&](bool refine) {
        // Refinement is skipped for the last bar, so at resolution 1 it is cut to its first chord
        // here.
        if (!refine && generator.workingResolution == 1 && bar.size() > 1) bar.resize(1);
        if (refine && bar.size() > 1) {
            if (generator.repeatingBass && generator.workingResolution != 1) {
                RefineBarChordsOverBassPattern(generator, bar);
            } else {
                RefineBarChords(generator, bar);
            }
        }
        for (BarChord& c : bar) chords.push_back(std::move(c.chord));
        bar.clear();
    };
    for (const ChordGridEntry& entry : generator.grid) {
        const MusicKey key = KeyAtTickInMap(generator, entry.tick);
        std::string text = NameEntry(generator, entry, key);
        if (text.empty()) continue;
        const int32_t start = BarStartTick(entry.tick);
        // A bar is closed when the first named chord of another bar turns up; unnamed entries are
        // skipped and close nothing. The first call finds an empty bar and does nothing.
        if (start != barStart) {
            flush(true);
            barStart = start;
        }
        bar.push_back({entry, std::make_shared<CKaraokeChordEvent>(std::move(text), entry.tick, key, false)});
    }
    // The last bar has no successor to close it, so its chords would be lost without this call.
    flush(false);
}

}  // namespace

void BuildChordTrack(ChordGenerator& generator, const ChordAnalyser& analyser, KaraokeChordList& chords)
{
    // Detected chords are stored as the file's own are, with the letter B:
    // the display writes B natural "H" under the German option, and only
    // the letters A-G are transposed and respelled.
    struct StoredSpelling {
        // The member initialiser saves the option before the constructor body clears it, and the
        // destructor restores it on the early return as well.
        const uint8_t germanH = gChordUseGermanH;
        StoredSpelling() { gChordUseGermanH = 0; }
        ~StoredSpelling() { gChordUseGermanH = germanH; }
    } storedSpelling;
    generator.Clear();
    // Set after Clear and before ChooseChordResolution, which may lower it for this song.
    generator.workingResolution = generator.userResolution;
    if (SongBarCount() == 0) return;
    ChooseChordResolution(generator, analyser);
    LayGrid(generator, analyser);
    FillGridSets(generator, analyser);
    // Has to precede DropEntriesBeforeFirstNote: if that removed a bar's first point, the rest of
    // the bar would be counted with the bar before.
    CollapseSimpleBars(generator);
    DropEntriesBeforeFirstNote(generator);
    MergeNestedEntriesInBar(generator);
    // NameGrid looks up the key at each entry's tick, so the key map has to be ready by then.
    DetectKeys(generator);
    // A separate list keeps the clean-up below away from chords the caller already has; the result
    // is appended without sorting.
    KaraokeChordList detected;
    NameGrid(generator, detected);
    DropCommonSlashBasses(generator, detected);
    RemoveRepeatedChords(detected);
    chords.insert(chords.end(), detected.begin(), detected.end());
    generator.Clear();
}
