#include "platform/graphics/TextEngine.h"

#include "platform/foundation/Utf8.h"

#include <cairo.h>

#include <memory>

namespace gfx::detail {

namespace {

// One point is one unit of the drawing space.
constexpr double kResolution = 72.0;

std::string KeyOf(const Font& f)
{
    std::string key = f.family();
    key += '|';
    key += std::to_string(f.size());
    key += f.weight() == FontWeight::Bold ? "|b" : "|r";
    key += f.italic() ? "i" : "-";
    key += f.tabularDigits() ? "t" : "-";
    return key;
}

// More fonts than this in one run means sizes computed from something
// continuous (a zoom): start again rather than grow without end.
constexpr std::size_t kMaxCachedFonts = 256;
// A few pages of lyrics and the labels of a screen.
constexpr std::size_t kMaxCachedWidths = 2048;

} // namespace

TextEngine& TextEngine::forThisThread()
{
    thread_local std::unique_ptr<TextEngine> engine(new TextEngine);
    return *engine;
}

TextEngine::TextEngine()
{
    fontMap_ = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), kResolution);
    context_ = pango_font_map_create_context(fontMap_);
    // Unhinted, unrounded metrics: widths do not depend on the size drawn at or the target surface.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context_, FALSE);
    pango_context_set_language(context_, pango_language_from_string("en"));
    layout_ = pango_layout_new(context_);
}

void TextEngine::clearFonts()
{
    for (auto& [key, e] : fonts_) {
        pango_font_description_free(e.description);
        if (e.features) pango_attr_list_unref(e.features);
    }
    fonts_.clear();
    lineWidths_.clear();  // keyed by entries that are gone now
    lastEntry_ = nullptr;
}

TextEngine::~TextEngine()
{
    clearFonts();
    g_object_unref(layout_);
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

const FontEntry& TextEngine::entry(const Font& font)
{
    if (lastEntry_ && font == lastFont_) return *lastEntry_;
    std::string key = KeyOf(font);
    auto it = fonts_.find(key);
    if (it == fonts_.end()) {
        if (fonts_.size() >= kMaxCachedFonts) clearFonts();
        FontEntry e;
        e.description = pango_font_description_new();
        pango_font_description_set_family(e.description, font.family().c_str());
        pango_font_description_set_absolute_size(e.description, font.size() * PANGO_SCALE);
        pango_font_description_set_weight(e.description,
                                          font.weight() == FontWeight::Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(e.description, font.italic() ? PANGO_STYLE_OBLIQUE : PANGO_STYLE_NORMAL);
        pango_font_description_set_stretch(e.description, PANGO_STRETCH_NORMAL);
        pango_font_description_set_variant(e.description, PANGO_VARIANT_NORMAL);
        if (font.tabularDigits()) {
            e.features = pango_attr_list_new();
            pango_attr_list_insert(e.features, pango_attr_font_features_new("tnum=1"));
        }
        PangoFontMetrics* m = pango_context_get_metrics(context_, e.description, nullptr);
        e.ascent = float(pango_font_metrics_get_ascent(m)) / PANGO_SCALE;
        e.descent = float(pango_font_metrics_get_descent(m)) / PANGO_SCALE;
        pango_font_metrics_unref(m);
        it = fonts_.emplace(std::move(key), e).first;
    }
    lastFont_ = font;
    lastEntry_ = &it->second;
    return it->second;
}

std::string TextEngine::widthKey(const Font& font, std::string_view utf8, float kerning)
{
    // The font entry's address names the font while it is cached.
    const FontEntry* e = &entry(font);
    std::string key(reinterpret_cast<const char*>(&e), sizeof e);
    key.append(reinterpret_cast<const char*>(&kerning), sizeof kerning);
    key.append(utf8);
    return key;
}

std::optional<float> TextEngine::cachedLineWidth(const Font& font, std::string_view utf8, float kerning)
{
    auto it = lineWidths_.find(widthKey(font, utf8, kerning));
    if (it == lineWidths_.end()) return std::nullopt;
    return it->second;
}

void TextEngine::rememberLineWidth(const Font& font, std::string_view utf8, float kerning, float width)
{
    if (lineWidths_.size() >= kMaxCachedWidths) lineWidths_.clear();
    lineWidths_.emplace(widthKey(font, utf8, kerning), width);
}

std::string TextEngine::resolvedFamily(const Font& font)
{
    PangoFont* f = pango_font_map_load_font(fontMap_, context_, entry(font).description);
    if (!f) return {};
    PangoFontDescription* d = pango_font_describe(f);
    std::string family = pango_font_description_get_family(d) ? pango_font_description_get_family(d) : "";
    pango_font_description_free(d);
    g_object_unref(f);
    return family;
}

PangoLayout* TextEngine::lineLayout(const Font& font, std::string_view utf8, PangoAttrList* extra)
{
    const FontEntry& e = entry(font);
    pango_layout_set_font_description(layout_, e.description);
    pango_layout_set_width(layout_, -1);
    pango_layout_set_height(layout_, -1);
    pango_layout_set_wrap(layout_, PANGO_WRAP_WORD);
    pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE);
    pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT);
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
    // Every text drawn here may be a name from outside: direction controls
    // would let it pose as another name, so it is shown in its own order.
    const auto neutral = fnd::NeutralisedBidiControls(utf8);
    if (neutral) utf8 = *neutral;
    pango_layout_set_text(layout_, utf8.data(), int(utf8.size()));
    PangoAttrList* attrs = extra ? extra : pango_attr_list_new();
    if (e.features) {
        // The font's own attributes go first so that the caller's win where both speak.
        PangoAttrList* merged = pango_attr_list_copy(e.features);
        pango_attr_list_splice(merged, attrs, 0, 0);
        pango_attr_list_unref(attrs);
        attrs = merged;
    }
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);
    return layout_;
}

} // namespace gfx::detail
