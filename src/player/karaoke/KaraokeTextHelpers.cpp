/*
 * Measures and draws lyric text through one font slot per thread. Measuring and drawing use the
 * same font and kerning, so a width measured here matches the line drawn later.
 */
#include "player/karaoke/KaraokeTextHelpers.h"

#include "platform/foundation/Utf8.h"
#include "platform/graphics/Text.h"

#include <algorithm>
#include <string>
#include <vector>

const gfx::Font& GetCachedCTFont(std::string_view name, float size)
{
    // One slot, as the lyrics use one font whose size changes only with the line height.
    thread_local std::string cachedName;
    // No real font size is negative, so the first call builds the font even when the name asked
    // for is empty.
    thread_local float cachedSize = -1;
    thread_local gfx::Font cachedFont;
    if (size != cachedSize || name != cachedName) {
        cachedName = std::string(name);
        cachedSize = size;
        cachedFont = gfx::Font(name, size);
    }
    // The reference is to the slot itself: a later call on this thread with another name or size
    // changes the font behind it.
    return cachedFont;
}

float MeasureTextWithCoreText(std::string_view name, float size, std::string_view utf8)
{
    return gfx::MeasureLine(GetCachedCTFont(name, size), utf8, kLyricKerning);
}

void DrawTextRunsWithCoreText(gfx::Context& cx, std::string_view name, float size, const gfx::Color* runColors,
                              const int* runBytes, int runCount, std::string_view utf8, float x, float y)
{
    if (utf8.empty()) return;
    std::vector<gfx::TextRun> runs;
    runs.reserve(size_t(std::max(0, runCount)));
    // A negative length counts as 0, since converted to size_t it would become huge.
    for (int k = 0; k < runCount; ++k) runs.push_back({runColors[k], size_t(std::max(0, runBytes[k]))});
    gfx::DrawLine(cx, GetCachedCTFont(name, size), utf8, {x, y}, runs, kLyricKerning);
}

int CountUTF8Characters(std::string_view utf8) { return static_cast<int>(fnd::CharacterCount(utf8)); }

float FontDescender(std::string_view name, float size) { return GetCachedCTFont(name, size).descender(); }
