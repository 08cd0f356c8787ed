#include "songmodel/ChordTrackBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/PlayerState.h"
#include "songmodel/ChannelRoles.h"
#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/ChordRecognition.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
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
    if (next != map.end() && (next->first == tick || next == map.begin())) return next;
    if (next == map.end()) return std::prev(next);
    auto previous = std::prev(next);
    const int32_t length = LengthOf(previous->second);
    if (length >= kHeldLength && previous->first + length < next->first) return previous;
    return preferPrevious(tick - previous->first <= next->first - tick) ? previous : next;
}

int BarOf(int32_t tick) { return BarOfTick(tick, nullptr, nullptr); }

bool Nested(PitchClassSet a, PitchClassSet b) { return a.includes(b) || b.includes(a); }

// The duration-weighted sum of a conductor list's value over [from, to): each
// cell's value holds from its tick on, the first cell's also before it.
template <typename Value>
double WeightedOverList(EventCell* first, int32_t from, int32_t to, Value&& valueOf, double& weight)
{
    weight = 0;
    if (!first || !IsEventStart(first) || to <= from) return 0;
    double sum = 0;
    int32_t at = from;
    double value = valueOf(first);
    for (EventCell* cell = first; IsEventStart(cell);) {
        if (cell->tick >= to) break;
        if (cell->tick > at) {
            sum += value * double(cell->tick - at);
            at = cell->tick;
        }
        value = valueOf(cell);
        EventCell* next = NextEvent(cell);
        if (next == cell) break;
        cell = next;
    }
    sum += value * double(to - at);
    weight = double(to - from);
    return sum;
}

void AddBassPatterns(ChordGenerator& generator, const BassMap& bass, double& meanPatternSize, double& meanNotes,
                     int& bassBars)
{
    int repeats = 0, notes = 0, patternSizes = 0;
    bassBars = 0;
    PitchClassSet previous;
    for (auto it = bass.begin(); it != bass.end();) {
        const int bar = BarOf(it->first);
        const int firstPitch = it->second.pitch;
        PitchClassSet pattern;
        for (; it != bass.end() && BarOf(it->first) == bar; ++it) {
            pattern.insert(it->second.pitch - firstPitch);
            ++notes;
        }
        if (pattern.size() > 1 && pattern == previous) {
            ++repeats;
            for (int pc : pattern) generator.bassPattern.insert(pc);
        }
        patternSizes += pattern.size();
        previous = pattern;
        ++bassBars;
    }
    const int members = generator.bassPattern.size();
    generator.repeatingBass = members >= 1 && members <= 4 && double(repeats) / double(bassBars) > 0.35 ? 1 : 0;
    meanPatternSize = double(patternSizes) / double(bassBars);
    meanNotes = double(notes) / double(bassBars);
}

}  // namespace

int AverageSongTempo()
{
    const PlayerState* state = GetPlayerState();
    const int32_t end = DetectionSongEndTick();
    if (state && state->tempoMapOn && gConductorLists && end < kMaxSongTick) {
        double weight = 0;
        const double sum = WeightedOverList(
            gConductorLists[0].tempo.first, kSongStartTick, int32_t(0.9 * double(end)),
            [](const EventCell* cell) { return double(UnpackTempo(cell) / 100); }, weight);
        if (weight > 0) return int(std::lround(sum / weight));
    }
    return gSongTempo / 100;
}

int AverageBeatsPerBar()
{
    const PlayerState* state = GetPlayerState();
    const int32_t end = DetectionSongEndTick();
    if (!state || !state->signatureList || end >= kMaxSongTick) return 4;
    double weight = 0;
    const double sum = WeightedOverList(
        state->signatureList->first, kSongStartTick, end,
        [](const EventCell* cell) { return double(NumeratorOfCell(cell)); }, weight);
    return sum > 0 ? int(std::lround(sum / weight)) : 4;
}

BassMap::const_iterator NearestBassNote(const BassMap& bass, int32_t tick)
{
    return Nearest(bass, tick, [](bool notFarther) { return notFarther; });
}

SliceMap::const_iterator NearestChordSlice(const ChordGenerator& generator, const SliceMap& slices, int32_t tick)
{
    const auto& bits = generator.barBitmap;
    return Nearest(slices, tick, [&](bool notFarther) {
        if (bits.empty() || generator.barStartShare >= 50) return notFarther;
        const int bar = BarOf(tick);
        return notFarther && bar >= 1 && size_t(bar - 1) < bits.size() && bits[size_t(bar - 1)];
    });
}

void ChooseChordResolution(ChordGenerator& generator, const ChordAnalyser& analyser)
{
    generator.repeatingBass = 0;
    generator.bassPattern.clear();
    generator.barBitmap.clear();
    generator.barStartShare = 0;
    const int bassChannel = FindChannelWithRole(analyser, kRoleBass, 0);
    if (bassChannel < 0) return;
    const BassMap& bass = analyser.notes[size_t(bassChannel)];
    if (bass.empty()) return;

    double meanPatternSize = 0, density = 0;
    int bassBars = 0;
    AddBassPatterns(generator, bass, meanPatternSize, density, bassBars);
    if (!generator.automaticResolution) return;

    // Chord changes per bar: a slice counts when neither it nor the slice
    // before holds the other.
    std::vector<int> changes;
    int barStartBars = 0;
    int currentBar = 0, count = 0;
    PitchClassSet previous;
    auto setBit = [&](int bar) {
        if (bar < 1) return;
        if (generator.barBitmap.size() < size_t(bar)) generator.barBitmap.resize(size_t(bar), false);
        generator.barBitmap[size_t(bar - 1)] = true;
    };
    for (const auto& [tick, slice] : analyser.slices) {
        const int bar = BarOf(tick);
        if (bar != currentBar) {
            if (currentBar != 0) changes.push_back(count);
            currentBar = bar;
            count = 1;
            if (BarStartTick(tick) == tick) {
                setBit(bar);
                ++barStartBars;
            }
        } else if (!Nested(slice.set, previous)) {
            ++count;
        }
        previous = slice.set;
    }
    const int bars = SongBarCount();
    if (generator.barBitmap.size() < size_t(std::max(0, bars))) generator.barBitmap.resize(size_t(bars), false);
    // One bar of slices records no count: there is nothing to choose from.
    if (changes.empty()) return;

    // The share is an integer percentage; the means and the thresholds they
    // are held against are in double precision.
    generator.barStartShare = barStartBars * 100 / int(changes.size());
    double mean = 0;
    for (int c : changes) mean += c;
    mean /= double(changes.size());
    const int most = *std::max_element(changes.begin(), changes.end());
    double u = AverageBeatsPerBar() * 0.25;
    const int tempo = AverageSongTempo();

    auto lowerTo = [&](int r) {
        if (generator.userResolution > r) generator.workingResolution = r;
    };
    if (generator.repeatingBass) {
        lowerTo(mean <= u ? 1 : mean <= 2 * u ? 2 : 4);
        return;
    }
    if (tempo <= 90 && meanPatternSize > 2.5 * u && most > 5) {
        lowerTo(8);
        return;
    }
    if (tempo > 120) {
        if (density <= 1.5 * u || density > 5 * u) {
            lowerTo(1);
            return;
        }
        if (density > 3 * u) {
            lowerTo(2);
            return;
        }
    }
    u = u * std::min(tempo, 150) / 80.0;
    lowerTo(mean <= u ? 1 : mean <= 2 * u ? 2 : mean <= 4 * u ? 4 : 8);
}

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
        if (roots.size() == 1) {
            keep = u > 3 && (beats == 2 ? CountTriadRoots(all, 2) > 1 : (beats < 3 || u >= beats + 1));
        } else {
            keep = roots.size() == 2 ? u > 2 : u > 1;
        }
        if (!keep) grid.erase(std::next(barBegin), barEnd);
        barBegin = barEnd;
    }
}

void MergeNestedEntriesInBar(ChordGenerator& generator)
{
    auto& grid = generator.grid;
    for (auto e = grid.begin(); e != grid.end(); ++e) {
        auto next = std::next(e);
        while (next != grid.end() && next->bar == e->bar && next->root == e->root && Nested(e->set, next->set)) {
            next = grid.erase(next);
        }
    }
}

void RefineBarChords(const ChordGenerator& generator, std::vector<BarChord>& bar)
{
    if (bar.size() < 2) return;
    if (generator.workingResolution == 1) {
        bar.resize(1);
        return;
    }
    const ChordGridEntry& first = bar[0].entry;
    if (first.root == kNoGridRoot) return;
    const int r = first.root;
    PitchClassSet roots;
    for (const BarChord& c : bar) {
        if (c.entry.root != kNoGridRoot) roots.insert(c.entry.root);
    }

    if (bar.size() < 3) {
        if (!roots.contains(r) || !roots.contains(r + 7)) return;
        const int third = first.set.contains(r + 4) ? 4 : 3;
        if (!first.set.contains(r + third) || !first.set.contains(r + 7)) return;
        const PitchClassSet second = bar[1].entry.set;
        if ((second.contains(r + third) && second.contains(r + 7)) || first.set.includes(second)) bar.pop_back();
        return;
    }
    const bool major = roots == PitchClassSet{r, r + 4, r + 7};
    const bool minor = roots == PitchClassSet{r, r + 3, r + 7};
    if (major || minor) {
        const int third = major ? 4 : 3;
        const PitchClassSet second = bar[1].entry.set;
        if (!second.contains(r + third) && !second.contains(r + 7)) return;
        std::vector<BarChord> kept(bar.begin(), bar.begin() + 2);
        for (size_t i = 2; i < bar.size(); ++i) {
            const PitchClassSet set = bar[i].entry.set;
            if (!(set.contains(r + third) && set.contains(r + 7))) kept.push_back(bar[i]);
        }
        bar = std::move(kept);
        return;
    }
    std::vector<BarChord> kept;
    for (size_t a = 0; a < bar.size();) {
        kept.push_back(bar[a]);
        const size_t b = a + 1;
        if (b < bar.size() && Nested(bar[a].entry.set, bar[b].entry.set)) {
            a = b + 1;  // B goes; the walk goes on after it
        } else {
            a = b;
        }
    }
    bar = std::move(kept);
}

void RefineBarChordsOverBassPattern(const ChordGenerator& generator, std::vector<BarChord>& bar)
{
    // A bar of one chord has nothing to thin.
    if (bar.size() < 2) return;
    const ChordGridEntry& first = bar[0].entry;
    if (first.root == kNoGridRoot) return;
    const int r = first.root;
    PitchClassSet roots;
    PitchClassSet all;
    for (const BarChord& c : bar) {
        if (c.entry.root != kNoGridRoot) roots.insert(c.entry.root - r);
        for (int pc : c.entry.set) all.insert(pc - r);
    }
    if (generator.bassPattern.includes(roots)) {
        // The roots only walk the bass pattern: chords that keep the first
        // one's notes are the same chord.
        std::vector<BarChord> kept{bar[0]};
        for (size_t i = 1; i < bar.size(); ++i) {
            if (!Nested(bar[i].entry.set, first.set)) kept.push_back(bar[i]);
        }
        bar = std::move(kept);
        return;
    }
    const bool plain = !(all.contains(3) && all.contains(4)) && !(all.contains(10) && all.contains(11)) &&
                       !all.contains(1) && !all.contains(6) && !all.contains(8) && CountTriadRoots(all, 0) <= 1 &&
                       CountTriadRoots(all, 1) <= 1;
    if (plain) bar.resize(1);
}

void DropCommonSlashBasses(const ChordGenerator& generator, KaraokeChordList& chords)
{
    const auto& s = generator.statistics;
    int total = 0;
    for (int n : s) total += n;
    if (total == 0) return;
    if (double(s[3] + s[4] + s[7]) / double(total) * 100.0 < 40.0) return;
    // Inversions are the song's habit here: name the chords without their bass.
    for (auto& chord : chords) {
        std::string& text = chord->text;
        const size_t slash = text.find('/');
        if (slash == std::string::npos) continue;
        const size_t letter = text.find_first_of("ABCDEFGH", slash + 1);
        if (letter == std::string::npos) continue;
        const int interval = NoteNameInterval(text, std::string_view(text).substr(letter));
        if (interval == 3 || interval == 4 || interval == 7) text.erase(slash);
    }
}

void RemoveRepeatedChords(KaraokeChordList& chords)
{
    KaraokeChordList kept;
    kept.reserve(chords.size());
    for (size_t i = 0; i < chords.size(); ++i) {
        const auto& chord = chords[i];
        if (!kept.empty() && kept.back()->text == chord->text) {
            const bool last = i + 1 == chords.size();
            if (last || BarOf(chords[i + 1]->tick) != BarOf(chord->tick)) continue;
        }
        kept.push_back(chord);
    }
    chords = std::move(kept);
}

namespace {

void LayGrid(ChordGenerator& generator, const ChordAnalyser& analyser)
{
    const int32_t end = DetectionSongEndTick();
    if (end <= kSongStartTick || end >= kMaxSongTick) return;
    const int bassChannel = FindChannelWithRole(analyser, kRoleBass, 0);
    const BassMap* bass = bassChannel >= 0 ? &analyser.notes[size_t(bassChannel)] : nullptr;
    uint8_t root = kNoGridRoot;
    int previousBar = INT32_MIN;
    for (int32_t tick = kSongStartTick; tick < end;) {
        int numerator = 4, denominator = 4;
        const int bar = BarOfTick(tick, &numerator, &denominator);
        if (bass) {
            auto note = NearestBassNote(*bass, tick);
            if (note != bass->end() && BarOf(note->first) <= bar) root = uint8_t(PitchClass(note->second.pitch));
        }
        generator.grid.push_back({tick, root, {}, uint8_t(bar != previousBar), bar});
        previousBar = bar;

        const int32_t beat = kTicksPerWhole / std::max(1, denominator);
        int32_t step = beat;
        if (denominator != 8) {
            switch (generator.workingResolution) {
            case 1: step = beat * numerator; break;
            case 2: step = beat * numerator / 2; break;
            case 8: step = beat / 2; break;
            default: break;
            }
        }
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
        return e.tick < firstBar || (e.root == kNoGridRoot && e.set.empty());
    });
}

// The chord text of a grid entry, or the empty text for none.
std::string NameEntry(ChordGenerator& generator, const ChordGridEntry& entry, MusicKey key)
{
    const std::string rootName = entry.root == kNoGridRoot ? std::string() : SpellNote(key, entry.root, 0);
    const std::string suffix = RecognizeChord(entry.root, entry.set, key);
    if (!suffix.empty() && suffix[0] == '?') return {};
    const size_t slash = suffix.find("//");
    if (slash != std::string::npos && entry.root != kNoGridRoot) {
        const std::string rest = suffix.substr(slash + 2);
        const size_t from = rest.find_first_of("0123456789");
        const size_t to = rest.find_last_of("0123456789");
        const int n = from == std::string::npos ? 0 : std::atoi(rest.substr(from, to - from + 1).c_str());
        const std::string chordRoot = SpellNote(key, PitchClass(entry.root - n), 0);
        generator.statistics[size_t(NoteNameInterval(chordRoot, rootName))]++;
        return chordRoot + suffix.substr(0, slash) + "/" + rootName;
    }
    if (!suffix.empty() && suffix[0] == '^') return suffix.substr(1);
    if (entry.root == kNoGridRoot) return {};
    generator.statistics[0]++;
    return rootName + (entry.set.empty() ? std::string("!") : suffix);
}

void NameGrid(ChordGenerator& generator, KaraokeChordList& chords)
{
    std::vector<BarChord> bar;
    int32_t barStart = INT32_MIN;
    // The last bar is not thinned, but one chord per bar holds there too: in
    // 6/8 the grid has a point on every eighth whatever the resolution.
    auto flush = [&](bool refine) {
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
        if (start != barStart) {
            flush(true);
            barStart = start;
        }
        bar.push_back({entry, std::make_shared<CKaraokeChordEvent>(std::move(text), entry.tick, key, false)});
    }
    flush(false);
}

}  // namespace

void BuildChordTrack(ChordGenerator& generator, const ChordAnalyser& analyser, KaraokeChordList& chords)
{
    generator.Clear();
    generator.workingResolution = generator.userResolution;
    if (SongBarCount() == 0) return;
    ChooseChordResolution(generator, analyser);
    LayGrid(generator, analyser);
    FillGridSets(generator, analyser);
    CollapseSimpleBars(generator);
    DropEntriesBeforeFirstNote(generator);
    MergeNestedEntriesInBar(generator);
    DetectKeys(generator);
    KaraokeChordList detected;
    NameGrid(generator, detected);
    DropCommonSlashBasses(generator, detected);
    RemoveRepeatedChords(detected);
    chords.insert(chords.end(), detected.begin(), detected.end());
    generator.Clear();
}
