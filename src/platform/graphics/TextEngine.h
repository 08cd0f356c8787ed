#pragma once
// Inside the graphics layer only: the pango objects behind Font and Text,
// one set per thread (pango objects must not be shared between threads).

#include "platform/graphics/Font.h"

#include <pango/pangocairo.h>

#include <optional>
#include <string>
#include <unordered_map>

namespace gfx::detail {

struct FontEntry {
    PangoFontDescription* description = nullptr;
    PangoAttrList* features = nullptr;  // font features the description cannot hold (tabular digits)
    float ascent = 0;                   // positive
    float descent = 0;                  // positive
};

class TextEngine {
public:
    static TextEngine& forThisThread();
    ~TextEngine();

    const FontEntry& entry(const Font& font);
    std::string resolvedFamily(const Font& font);

    // Widths of single lines measured before (the lyrics measure the same
    // lines on every redraw): none when this text was not measured yet.
    std::optional<float> cachedLineWidth(const Font& font, std::string_view utf8, float kerning);
    void rememberLineWidth(const Font& font, std::string_view utf8, float kerning, float width);

    // The shared layout, reset to one unwrapped line of the text in the font,
    // with the extra attributes (which it takes over) on top of the font's.
    PangoLayout* lineLayout(const Font& font, std::string_view utf8, PangoAttrList* extra);

private:
    TextEngine();
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLayout* layout_ = nullptr;
    std::string widthKey(const Font& font, std::string_view utf8, float kerning);
    void clearFonts();

    std::unordered_map<std::string, FontEntry> fonts_;
    std::unordered_map<std::string, float> lineWidths_;
    Font lastFont_;                   // the last font asked for and its entry: the common case is one font
    const FontEntry* lastEntry_ = nullptr;
};

} // namespace gfx::detail
