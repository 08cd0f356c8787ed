#pragma once
// Lyric lines written out in the tests: each syllable with its tick.

#include "songmodel/KaraokeEvents.h"
#include "songmodel/KaraokeLayout.h"

#include <string>
#include <utility>
#include <vector>

struct Syllable {
    int32_t tick;
    std::string text;
};

inline CKaraokeLine MakeLine(std::vector<Syllable> syllables, uint8_t info = 0, uint8_t wrapped = 0)
{
    CKaraokeLine line;
    for (auto& s : syllables) line.syllables.emplace_back(s.text, s.tick, info);
    line.text = ConcatSyllableTexts(line.syllables);
    line.tick = syllables.empty() ? kSongStartTick : syllables.front().tick;
    line.info = info;
    line.wrapped = wrapped;
    line.displayTick = kSongStartTick;
    return line;
}

// An empty line (a paragraph break) at a tick.
inline CKaraokeLine EmptyLine(int32_t tick)
{
    CKaraokeLine line;
    line.tick = tick;
    return line;
}

// A line of `count` words, one syllable each, `spacing` ticks apart: "w w w ... w".
inline CKaraokeLine WordLine(const std::string& word, int count, int32_t tick, int32_t spacing = 48)
{
    std::vector<Syllable> s;
    for (int i = 0; i < count; ++i) s.push_back({tick + i * spacing, i + 1 < count ? word + " " : word});
    return MakeLine(std::move(s));
}

inline std::vector<std::string> TextsOf(const std::vector<CKaraokeLine>& lines)
{
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.text);
    return texts;
}
