#pragma once
// Laying out a lyrics view's copy of the lyric lines for its rectangle and
// number of text lines: too-wide lines are wrapped at syllable boundaries into
// display lines of balanced width, single-syllable lines are split at spaces,
// separators and blanks are tidied, and the display ticks are written as the
// sync track (KaraokeSyncTrack.h).

#include "songmodel/KaraokeEvents.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/KaraokeRect.h"

#include <string>
#include <string_view>
#include <vector>

class KaraokeTextMeasure;
struct PKaraokeLanguage;

struct KaraokeLayoutContext {
    const KaraokeChordList& chords;  // the model's chord list
    // The lyrics view laying out (its display ticks join those of the other
    // live views in the sync track); null for a layout of no view's own.
    const void* owner = nullptr;
};

// Measures through the installed text measurer (all text fits when none is).
// A line count below 1 counts as 1.
void LayoutKaraokeLines(KaraokeLayoutContext& context, const Rect& view, PKaraokeLanguage& converter, int lines,
                        std::vector<CKaraokeLine>& karaokeLines);

// The display lines of one too-wide line, appended to `out`.
void WrapKaraokeLine(KaraokeTextMeasure& drawer, const CKaraokeLine& line, std::vector<CKaraokeLine>& out);
void SplitOneSyllableLines(KaraokeTextMeasure& drawer, std::vector<CKaraokeLine>& lines);
void TrimLineSpaces(std::vector<CKaraokeLine>& lines);
void StripLeadingMarks(std::vector<CKaraokeLine>& lines);
void RemoveBlankRepeats(std::vector<CKaraokeLine>& lines);
void ReplaceUnderscores(std::vector<CKaraokeLine>& lines);

std::string ConcatSyllableTexts(const std::vector<CKaraokeEvent>& syllables);
// Removes characters of the set from both ends; an all-set string becomes empty.
std::string TrimCharacters(std::string_view text, std::string_view set);
