#pragma once

#include <string_view>

#include "songmodel/KaraokeModel.h"

// The conventions that lyric files write into their syllables, by index:
// 0 CR end of a line, 1 LF an empty line (paragraph break), 2 "\" paragraph
// mark at the start of a syllable, 3 "/" line mark at its start or end,
// 4 space word separator, 5 "_" break point of the layout, 6 "<" line start
// mark, 7 "%" chord mark, 8 "^" joining mark.
inline constexpr char kLyricSeparators[9] = {'\r', '\n', '\\', '/', ' ', '_', '<', '%', '^'};

// The passes that turn the collected lyric events into clean syllables and
// lines, run in this order: text-event lyrics CleanKarLyrics then
// MoveLineStartsBack; karaoke SysEx lyrics DropLineBreakRuns; every source
// FinishLyricLines, which builds model.lines.
void DropLineBreakRuns(CKaraokeModel& model);
void CleanKarLyrics(CKaraokeModel& model);
void MoveLineStartsBack(CKaraokeModel& model);
void FinishLyricLines(CKaraokeModel& model);

// An empty text, or exactly one CR or one LF.
bool IsEmptyOrLineBreak(std::string_view text);
