/*
 * Turns platform font names into a family, weight and slant, and selects the fontconfig setup they
 * resolve against. A Font is a plain value that holds no font file. Its metrics come from the
 * calling thread's TextEngine, which is asked on each call.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <cmath>
#include <cstdio>

namespace gfx {

namespace {

constexpr const char* kSystemFamily = "sans-serif";
constexpr const char* kMonospaceFamily = "monospace";

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

} // namespace

Font::Font(std::string_view name, float size) : size_(std::isfinite(size) && size > 0 ? size : 1)
{
    // "Family-Style" as the platform names its fonts: the style after the last hyphen.
    auto dash = name.rfind('-');
    std::string_view style = dash == std::string_view::npos ? std::string_view{} : name.substr(dash + 1);
    bool bold = style.starts_with("Bold");
    bool italic = EndsWith(style, "Oblique") || EndsWith(style, "Italic");
    // Only a recognised style is cut off: "Helvetica-BoldOblique" becomes bold italic "Helvetica",
    // while "sans-serif" stays whole because "serif" is no style. A name such as "-Bold" leaves
    // nothing and falls back to the system family.
    if (bold || italic || style == "Regular" || style == "Roman") name = name.substr(0, dash);
    family_ = name.empty() ? kSystemFamily : std::string(name);
    weight_ = bold ? FontWeight::Bold : FontWeight::Regular;
    italic_ = italic;
}

Font Font::systemFont(float size) { return Font(kSystemFamily, size); }

Font Font::boldSystemFont(float size)
{
    Font f(kSystemFamily, size);
    f.weight_ = FontWeight::Bold;
    return f;
}

Font Font::monospacedDigitSystemFont(float size, FontWeight weight)
{
    Font f(kSystemFamily, size);
    f.weight_ = weight;
    f.tabularDigits_ = true;
    return f;
}

Font Font::monospacedFont(float size) { return Font(kMonospaceFamily, size); }

Font Font::withSize(float size) const
{
    Font f = *this;
    // Repeats the constructor's rule, since the member is set directly.
    f.size_ = std::isfinite(size) && size > 0 ? size : 1;
    return f;
}

float Font::ascender() const { return detail::TextEngine::forThisThread().entry(*this).ascent; }
float Font::descender() const { return -detail::TextEngine::forThisThread().entry(*this).descent; }
float Font::lineHeight() const
{
    // Adds the engine's own descent because descender() flips its sign: 9 and 3 make 12, where
    // ascender() + descender() would give 6.
    const auto& e = detail::TextEngine::forThisThread().entry(*this);
    return e.ascent + e.descent;
}

std::string Font::resolvedFamily() const { return detail::TextEngine::forThisThread().resolvedFamily(*this); }

bool UseFontConfiguration(const std::string& path)
{
    FcConfig* config = FcConfigCreate();
    // Parsing and font scanning both finish before the configuration becomes current, so a failure
    // leaves the previous one in use.
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        std::printf("FcConfigParseAndLoad(%s) failed\n", path.c_str());
        FcConfigDestroy(config);
        return false;
    }
    FcConfigSetCurrent(config);  // takes its own reference
    FcConfigDestroy(config);
    return true;
}

} // namespace gfx
