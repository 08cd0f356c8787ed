#include "platform/graphics/Text.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/TextEngine.h"

#include <cairo.h>

#include <algorithm>

namespace gfx {

namespace {

using detail::TextEngine;

bool IsDrawable(std::string_view utf8)
{
    return !utf8.empty() && g_utf8_validate(utf8.data(), gssize(utf8.size()), nullptr);
}

PangoAttrList* KerningAttrs(float kerning)
{
    PangoAttrList* attrs = pango_attr_list_new();
    if (kerning != 0) pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(int(kerning * PANGO_SCALE)));
    return attrs;
}

guint16 Channel(float v) { return guint16(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); }

void AddColor(PangoAttrList* attrs, const Color& c, float alpha, std::size_t start, std::size_t end)
{
    float r = 0, g = 0, b = 0, a = 1;
    c.getRGBA(&r, &g, &b, &a);  // a pattern keeps black
    PangoAttribute* fg = pango_attr_foreground_new(Channel(r), Channel(g), Channel(b));
    PangoAttribute* fa = pango_attr_foreground_alpha_new(std::max<guint16>(1, Channel(a * alpha)));
    for (PangoAttribute* at : {fg, fa}) {
        at->start_index = guint(start);
        at->end_index = guint(end);
        pango_attr_list_insert(attrs, at);
    }
}

// Moves a byte offset forward to the start of the next character.
std::size_t ToCharBoundary(std::string_view s, std::size_t i)
{
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    return i;
}

void Show(Context& cx, PangoLayout* layout, Point topLeft)
{
    cairo_t* cr = cx.cairo();
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, topLeft.x, topLeft.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

// The text with a break opportunity after each underscore: file names join
// their words with them, and the line-breaking rules give none there, so a
// long name would break inside a word instead ("...aria_ba" / "rb.m4a").
std::string BreakableAfterUnderscores(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size() + 8);
    for (size_t i = 0; i < utf8.size(); ++i) {
        out += utf8[i];
        if (utf8[i] == '_' && i + 1 < utf8.size()) out += "\u200B";
    }
    return out;
}

// A laid-out text box. Truncation needs a limit to truncate at: the line
// count, else the box's height (0: none, and the text just wraps).
PangoLayout* BoxLayout(const Font& font, std::string_view utf8, float width, const TextBoxStyle& style,
                       float boxHeight)
{
    const bool underscores = utf8.find('_') != std::string_view::npos;
    PangoLayout* layout =
        TextEngine::forThisThread().lineLayout(font, underscores ? BreakableAfterUnderscores(utf8) : utf8, nullptr);
    // A box of one line keeps a text's line breaks on that line, shown as
    // such (a file name may hold one): no second line to be cut off.
    pango_layout_set_single_paragraph_mode(layout, style.maxLines == 1);
    pango_layout_set_width(layout, width > 0 ? int(width * PANGO_SCALE) : -1);
    pango_layout_set_wrap(layout, style.lineBreak == LineBreak::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    // A word too long for the box breaks where the box ends, without a hyphen
    // it does not have: such words are mostly file names, whose hyphens mean something.
    PangoAttrList* attrs = pango_layout_get_attributes(layout) ? pango_attr_list_copy(pango_layout_get_attributes(layout))
                                                               : pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    bool limited = style.maxLines > 0 || boxHeight > 0;
    if (limited) {
        switch (style.lineBreak) {
        case LineBreak::TruncateHead: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START); break;
        case LineBreak::TruncateTail: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END); break;
        case LineBreak::TruncateMiddle: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE); break;
        default: break;
        }
        // A negative height is a count of lines.
        pango_layout_set_height(layout, style.maxLines > 0 ? -style.maxLines : int(boxHeight * PANGO_SCALE));
    }
    pango_layout_set_alignment(layout, style.alignment == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                       : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                 : PANGO_ALIGN_LEFT);
    return layout;
}

// The logical extents of the first `maxLines` lines (all when 0).
PangoRectangle LinesExtent(PangoLayout* layout, int maxLines)
{
    PangoRectangle total{0, 0, 0, 0};
    int n = pango_layout_get_line_count(layout);
    if (maxLines > 0) n = std::min(n, maxLines);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    for (int i = 0; i < n; ++i) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        total.width = std::max(total.width, logical.width);
        total.height = logical.y + logical.height;
        if (!pango_layout_iter_next_line(it)) break;
    }
    pango_layout_iter_free(it);
    return total;
}

} // namespace

float MeasureLine(const Font& font, std::string_view utf8, float kerning)
{
    if (!IsDrawable(utf8)) return 0;
    TextEngine& engine = TextEngine::forThisThread();
    if (auto width = engine.cachedLineWidth(font, utf8, kerning)) return *width;
    PangoLayout* layout = engine.lineLayout(font, utf8, KerningAttrs(kerning));
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    // Pango spaces letters only between graphemes; the kerning also follows the last one.
    float width = float(logical.width) / PANGO_SCALE + kerning;
    engine.rememberLineWidth(font, utf8, kerning, width);
    return width;
}

Rect LineInkBounds(const Font& font, std::string_view utf8)
{
    if (!IsDrawable(utf8)) return {};
    PangoLayout* layout = TextEngine::forThisThread().lineLayout(font, utf8, nullptr);
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    return {float(ink.x) / PANGO_SCALE, float(ink.y) / PANGO_SCALE, float(ink.width) / PANGO_SCALE,
            float(ink.height) / PANGO_SCALE};
}

float LineOffsetOfIndex(const Font& font, std::string_view utf8, std::size_t index)
{
    if (!IsDrawable(utf8)) return 0;
    PangoLayout* layout = TextEngine::forThisThread().lineLayout(font, utf8, nullptr);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout, int(ToCharBoundary(utf8, std::min(index, utf8.size()))), &strong, nullptr);
    return float(strong.x) / PANGO_SCALE;
}

std::size_t LineIndexAtOffset(const Font& font, std::string_view utf8, float x)
{
    if (!IsDrawable(utf8)) return 0;
    PangoLayout* layout = TextEngine::forThisThread().lineLayout(font, utf8, nullptr);
    int index = 0, trailing = 0;
    // Beyond either end pango gives the end that lies there (the text's start
    // or end, as its direction has it).
    pango_layout_xy_to_index(layout, int(x * PANGO_SCALE), 0, &index, &trailing);
    // Past the middle of a character (on its trailing side) the caret goes after it.
    const char* at = utf8.data() + index;
    while (trailing-- > 0 && at < utf8.data() + utf8.size()) at = g_utf8_next_char(at);
    return std::min(utf8.size(), std::size_t(at - utf8.data()));
}

std::vector<LineSpan> LineSpansOfRange(const Font& font, std::string_view utf8, std::size_t start, std::size_t end)
{
    std::vector<LineSpan> spans;
    end = std::min(end, utf8.size());
    if (!IsDrawable(utf8) || start >= end) return spans;
    PangoLayout* layout = TextEngine::forThisThread().lineLayout(font, utf8, nullptr);
    int* ranges = nullptr;
    int count = 0;
    pango_layout_line_get_x_ranges(pango_layout_get_line_readonly(layout, 0), int(ToCharBoundary(utf8, start)),
                                   int(ToCharBoundary(utf8, end)), &ranges, &count);
    for (int i = 0; i < count; ++i)
        spans.push_back({float(ranges[2 * i]) / PANGO_SCALE, float(ranges[2 * i + 1]) / PANGO_SCALE});
    g_free(ranges);
    return spans;
}

void DrawLine(Context& cx, const Font& font, std::string_view utf8, Point lineTop, std::span<const TextRun> runs,
              float kerning)
{
    if (!IsDrawable(utf8)) return;
    PangoAttrList* attrs = KerningAttrs(kerning);
    std::size_t start = 0;
    const Color* last = &cx.fillColor();
    for (const TextRun& run : runs) {
        if (start >= utf8.size()) break;
        std::size_t end = ToCharBoundary(utf8, std::min(utf8.size(), start + run.length));
        if (end > start) AddColor(attrs, run.color, cx.alpha(), start, end);
        last = &run.color;
        start = end;
    }
    if (start < utf8.size()) AddColor(attrs, *last, cx.alpha(), start, utf8.size());
    PangoLayout* layout = TextEngine::forThisThread().lineLayout(font, utf8, attrs);
    // The baseline sits the font's own ascender below the top, whatever taller
    // fallback fonts (CJK, Thai) the line needed, so that lines of every script align.
    float baseline = float(pango_layout_get_baseline(layout)) / PANGO_SCALE;
    Show(cx, layout, {lineTop.x, lineTop.y + font.ascender() - baseline});
}

void DrawLine(Context& cx, const Font& font, std::string_view utf8, Point lineTop, const Color& color, float kerning)
{
    TextRun run{color, utf8.size()};
    DrawLine(cx, font, utf8, lineTop, std::span<const TextRun>(&run, 1), kerning);
}

int UnknownGlyphCount(const Font& font, std::string_view utf8)
{
    if (!IsDrawable(utf8)) return 0;
    return pango_layout_get_unknown_glyphs_count(TextEngine::forThisThread().lineLayout(font, utf8, nullptr));
}

Size MeasureTextBox(const Font& font, std::string_view utf8, float maxWidth, const TextBoxStyle& style)
{
    if (!IsDrawable(utf8)) return {};
    PangoRectangle r = LinesExtent(BoxLayout(font, utf8, maxWidth, style, 0), style.maxLines);
    float w = float(r.width) / PANGO_SCALE;
    return {maxWidth > 0 ? std::min(w, maxWidth) : w, float(r.height) / PANGO_SCALE};
}

void DrawTextBox(Context& cx, const Font& font, std::string_view utf8, const Rect& box, const Color& color,
                 const TextBoxStyle& style)
{
    if (!IsDrawable(utf8) || box.isEmpty()) return;
    Rect b = box.standardized();
    PangoLayout* layout = BoxLayout(font, utf8, b.width(), style, b.height());
    PangoAttrList* attrs = pango_attr_list_copy(pango_layout_get_attributes(layout));
    if (!attrs) attrs = pango_attr_list_new();
    AddColor(attrs, color, cx.alpha(), 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
    cx.saveGState();
    cx.clipToRect(b);
    Show(cx, layout, b.origin);
    cx.restoreGState();
}

} // namespace gfx
