/*
 * Thins out chords that add little to their neighbours. The two bar functions compare the
 * pitch-class sets and roots of the grid entries, while the two list functions work on the
 * finished chord texts. Each edits its argument in place, and the first chord of a bar or list is
 * never removed.
 */
#include "songmodel/ChordBarRefinement.h"

#include <string>
#include <utility>

#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/ChordRecognition.h"
#include "songmodel/MusicNames.h"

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

    // With two chords, the second must stand a fifth above a first one that holds its full triad.
    // After C E G, a chord on G with the notes C E G goes, while G B D stays because it lacks the
    // E.
    if (bar.size() < 3) {
        if (!roots.contains(r) || !roots.contains(r + 7)) return;
        const int third = first.set.contains(r + 4) ? 4 : 3;
        if (!first.set.contains(r + third) || !first.set.contains(r + 7)) return;
        const PitchClassSet second = bar[1].entry.set;
        if ((second.contains(r + third) && second.contains(r + 7)) || first.set.includes(second)) bar.pop_back();
        return;
    }
    // Roots that spell exactly the first chord's triad suggest a broken chord in the bass. The
    // first two chords then stay, and later ones go if they hold both its third and fifth.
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
    // Otherwise neighbours are taken in pairs. The chord after a dropped one is kept without being
    // compared with the one before, so of four chords with equal sets the first and third remain.
    std::vector<BarChord> kept;
    for (size_t a = 0; a < bar.size();) {
        kept.push_back(bar[a]);
        const size_t b = a + 1;
        if (b < bar.size() && SetsNest(bar[a].entry.set, bar[b].entry.set)) {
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
        // Roots and notes are taken relative to the first root, the form the pattern has: roots C
        // and G over a first C give 0 and 7.
        if (c.entry.root != kNoGridRoot) roots.insert(c.entry.root - r);
        for (int pc : c.entry.set) all.insert(pc - r);
    }
    if (generator.bassPattern.includes(roots)) {
        // The roots only walk the bass pattern: chords that keep the first
        // one's notes are the same chord.
        std::vector<BarChord> kept{bar[0]};
        for (size_t i = 1; i < bar.size(); ++i) {
            if (!SetsNest(bar[i].entry.set, first.set)) kept.push_back(bar[i]);
        }
        bar = std::move(kept);
        return;
    }
    // Tests whether the bar's notes together could belong to one chord on the first root. Both
    // thirds at once, as in C minor followed by C major, rule that out and leave the bar
    // unchanged.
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
    // Exactly 40 % is enough: counts of 2, 3 and 5 for these intervals among 25 in total go on to
    // the renaming.
    if (double(s[3] + s[4] + s[7]) / double(total) * 100.0 < 40.0) return;
    // Inversions are the song's habit here: name the chords without their bass.
    for (auto& chord : chords) {
        std::string& text = chord->text;
        const size_t slash = text.find('/');
        if (slash == std::string::npos) continue;
        const size_t letter = text.find_first_of("ABCDEFGH", slash + 1);
        if (letter == std::string::npos) continue;
        const int interval = NoteNameInterval(text, std::string_view(text).substr(letter));
        // C/E has its bass 4 above the root and becomes C; C/D, at 2, keeps its bass.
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
            // A repeat stays when another chord follows in its bar: with C in bar 1, then C and G
            // in bar 2, the second C shows what sounds before the G.
            if (last || BarNumber(chords[i + 1]->tick) != BarNumber(chord->tick)) continue;
        }
        kept.push_back(chord);
    }
    chords = std::move(kept);
}
