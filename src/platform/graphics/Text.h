#pragma once
// Measuring and drawing UTF-8 text with pango.
//
// Single lines (the lyrics): `MeasureLine` and `DrawLine` lay the text out
// on one line, never wrapped. With a kerning k every glyph (grapheme) is
// followed by k points, the last one included, which is what the lyrics'
// line wrapping was made for. A line is drawn from the top of its line box:
// the glyphs' baseline lies the font's ascender below the given y.
//
// Colour runs cover the UTF-8 bytes of the text in order; a run that would
// end inside a character is extended to that character's end, runs beyond
// the text are cut at its end, and text after the last run takes the last
// run's colour. Pattern colours draw as black.
//
// Text boxes (labels, buttons): wrapped or truncated to a width and a number
// of lines, aligned left, centred or right.
//
// Text that is not valid UTF-8 measures 0 and draws nothing. Layouts and font
// descriptions are cached per thread, so measuring the same font again is cheap.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace gfx {

class Context;

struct TextRun {
    Color color;
    std::size_t length = 0;  // UTF-8 bytes
};

float MeasureLine(const Font& font, std::string_view utf8, float kerning = 0);

// The box the glyphs' ink covers, relative to the top left of the line box
// (empty for an empty or blank text).
Rect LineInkBounds(const Font& font, std::string_view utf8);

void DrawLine(Context& cx, const Font& font, std::string_view utf8, Point lineTop, std::span<const TextRun> runs,
              float kerning = 0);
void DrawLine(Context& cx, const Font& font, std::string_view utf8, Point lineTop, const Color& color,
              float kerning = 0);

// A caret in a single line: the x (from the line's left) where the caret at
// the byte offset stands, and the character boundary (a byte offset) nearest
// to an x. Both follow the line's shaping and its directions, as pango's
// cursor does: in a line of Hebrew or Arabic the text's start is at its
// right end and its end at the left; where directions meet the caret stands
// where the paragraph's direction puts it (pango's strong cursor).
float LineOffsetOfIndex(const Font& font, std::string_view utf8, std::size_t index);
std::size_t LineIndexAtOffset(const Font& font, std::string_view utf8, float x);

// What the text between two byte offsets covers of a single line, as
// stretches from left to right (x from the line's left): one where the line
// runs in one direction, several where directions mix (a selection in bidi text).
struct LineSpan {
    float from = 0, to = 0;
};
std::vector<LineSpan> LineSpansOfRange(const Font& font, std::string_view utf8, std::size_t start, std::size_t end);

// The glyphs no font of the configuration has (drawn as boxes): 0 when the
// script is covered.
int UnknownGlyphCount(const Font& font, std::string_view utf8);

enum class TextAlignment { Left, Center, Right };
enum class LineBreak { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

struct TextBoxStyle {
    TextAlignment alignment = TextAlignment::Left;
    LineBreak lineBreak = LineBreak::TruncateTail;
    int maxLines = 1;  // 0: as many as the text needs
};

// The size the text takes within the width (a width of 0 or less: unbounded).
Size MeasureTextBox(const Font& font, std::string_view utf8, float maxWidth, const TextBoxStyle& style = {});
// Draws from the top of the rectangle, within its width; lines beyond the
// style's count (or below the rectangle when it is 0) are not drawn.
void DrawTextBox(Context& cx, const Font& font, std::string_view utf8, const Rect& box, const Color& color,
                 const TextBoxStyle& style = {});

} // namespace gfx
