#pragma once
// Measuring and drawing lyric text (UTF-8) in a named font, with the lyrics'
// kerning of one point after every glyph, which their line wrapping relies on.
// The text engine is always present, so there is no second, glyph-by-glyph
// path for platforms without it.

#include "platform/graphics/Color.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Font.h"

#include <string_view>

inline constexpr float kLyricKerning = 1.0f;

// The font of the last name and size asked for, made again only when either differs.
const gfx::Font& GetCachedCTFont(std::string_view name, float size);

// Width of one line of the text with the lyric kerning; 0 for an empty or invalid text.
float MeasureTextWithCoreText(std::string_view name, float size, std::string_view utf8);

// Draws one line from the top of its line box at (x, y): run k in colour k
// over the next runBytes[k] bytes of the UTF-8 text (cut at the text's end).
void DrawTextRunsWithCoreText(gfx::Context& cx, std::string_view name, float size, const gfx::Color* runColors,
                              const int* runBytes, int runCount, std::string_view utf8, float x, float y);

// Characters of a UTF-8 text: its bytes that are not continuation bytes (0x80-0xBF).
int CountUTF8Characters(std::string_view utf8);

// The descender (negative) of the font of that name and size.
float FontDescender(std::string_view name, float size);
