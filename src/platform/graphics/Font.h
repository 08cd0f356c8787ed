#pragma once
// Fonts by name and size, resolved through fontconfig. Sizes are in points and
// text is laid out at 72 dpi, so one point is one unit of the drawing space
// (pango's own default of 96 dpi would make every text a third larger).
//
// Names are the platform's: a family ("Helvetica") optionally followed by a
// style after a hyphen ("Helvetica-Bold", "Helvetica-Oblique"). The program's
// fontconfig file (resources/fonts/fonts.conf, installed by
// `UseFontConfiguration` or the FONTCONFIG_FILE environment variable) maps
// every family onto the same fixed list of DejaVu and Noto fonts, so metrics
// are the same on every machine.

#include <string>
#include <string_view>

namespace gfx {

enum class FontWeight { Regular, Bold };

class Font {
public:
    Font() : Font("Helvetica", 12) {}
    // A size of 0 or less (or not a number) is held to 1 point.
    Font(std::string_view name, float size);

    static Font systemFont(float size);
    static Font boldSystemFont(float size);
    // The system font whose digits all have one width, so that changing numbers do not jiggle.
    static Font monospacedDigitSystemFont(float size, FontWeight weight = FontWeight::Regular);
    static Font monospacedFont(float size);

    const std::string& family() const { return family_; }
    float size() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool italic() const { return italic_; }
    bool tabularDigits() const { return tabularDigits_; }
    Font withSize(float size) const;

    // Above the baseline, positive.
    float ascender() const;
    // Below the baseline, negative (as the platform reports it).
    float descender() const;
    // Ascender plus descent: the height of one line box.
    float lineHeight() const;
    // The family of the font file the name resolves to (for diagnostics).
    std::string resolvedFamily() const;

    friend bool operator==(const Font&, const Font&) = default;

private:
    std::string family_;
    float size_ = 12;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
    bool tabularDigits_ = false;
};

// Makes the fontconfig file the configuration of every text layout made from
// now on (call before the first text is measured). False, with one printed
// line, when the file cannot be read.
bool UseFontConfiguration(const std::string& path);

} // namespace gfx
