// Text measuring and drawing with the project's fonts (FONTCONFIG_FILE points
// at resources/fonts/fonts.conf for every test).

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace gfx;

namespace {

// The hue of a pixel as the lyric colours differ: red (1,0,0), yellow (1,0.8,0), black.
enum class Hue { Black, Red, Yellow, Other };

Hue HueOf(const Color& c)
{
    if (c.red() < 0.2f && c.green() < 0.2f && c.blue() < 0.2f) return Hue::Black;
    if (c.red() > 0.5f && c.green() < 0.25f && c.blue() < 0.25f) return Hue::Red;
    if (c.red() > 0.5f && c.green() > 0.4f && c.blue() < 0.25f) return Hue::Yellow;
    return Hue::Other;
}

// The text drawn black on white in a box of its own.
std::shared_ptr<Image> DrawnBox(const Font& f, const std::string& text, Size size, const TextBoxStyle& style = {})
{
    ImageContext ic(size);
    Context& cx = ic.context();
    cx.setFillColor(Color::white());
    cx.fillRect({{0, 0}, size});
    DrawTextBox(cx, f, text, {{0, 0}, size}, Color::black(), style);
    return ic.makeImage();
}

// The pixels two pictures of one size differ in, within their first `rows` rows (all when 0).
int DifferingPixels(const Image& a, const Image& b, int rows = 0)
{
    int differing = 0;
    for (int y = 0; y < (rows > 0 ? rows : a.pixelHeight()); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) differing += !(a.pixelColor(x, y) == b.pixelColor(x, y));
    return differing;
}

TextBoxStyle Wrapping()
{
    TextBoxStyle style;
    style.lineBreak = LineBreak::WordWrap;
    style.maxLines = 0;
    return style;
}

} // namespace

TEST(Text, FontsResolveThroughTheProjectConfiguration)
{
    EXPECT_EQ(Font("Helvetica", 20).resolvedFamily(), "DejaVu Sans");
    EXPECT_EQ(Font::systemFont(20).resolvedFamily(), "DejaVu Sans");
    EXPECT_EQ(Font::monospacedFont(20).resolvedFamily(), "DejaVu Sans Mono");
    Font bold("Helvetica-Bold", 12);
    EXPECT_EQ(bold.family(), "Helvetica");
    EXPECT_EQ(bold.weight(), FontWeight::Bold);
    EXPECT_GT(MeasureLine(bold, "Word"), MeasureLine(Font("Helvetica", 12), "Word"));
    EXPECT_EQ(Font("Helvetica", -3).size(), 1);
}

TEST(Text, OnePointIsOneUnit)
{
    // At 72 dpi a 41-point font has a line box a little above 41 units
    // (at 96 dpi it would be a third larger), and widths scale linearly.
    Font f("Helvetica", 41);
    EXPECT_GT(f.lineHeight(), 41);
    EXPECT_LT(f.lineHeight(), 41 * 1.2f);
    EXPECT_LT(f.descender(), 0);
    EXPECT_GT(f.ascender(), -f.descender());
    float w12 = MeasureLine(Font("Helvetica", 12), "Karaoke line");
    float w24 = MeasureLine(Font("Helvetica", 24), "Karaoke line");
    EXPECT_NEAR(w24, 2 * w12, 0.01);
    Rect ink = LineInkBounds(Font::boldSystemFont(20), "W");
    EXPECT_GT(ink.height(), 10);
    EXPECT_LT(ink.height(), 20);
}

TEST(Text, KerningAddsOnePointAfterEveryGlyph)
{
    Font f("Helvetica", 30);
    struct Case {
        const char* text;
        int glyphs;
    } cases[] = {{"A", 1}, {"AV", 2}, {"Hello world", 11}, {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(MeasureLine(f, c.text, 1.0f), MeasureLine(f, c.text) + c.glyphs, 0.01);
    }
    EXPECT_EQ(MeasureLine(f, "", 1.0f), 0);
    EXPECT_EQ(MeasureLine(f, "bad \xff\xfe utf8", 1.0f), 0);
}

TEST(Text, EveryLyricScriptHasGlyphs)
{
    struct Case {
        const char* script;
        const char* text;
    } cases[] = {
        {"Japanese", "\xe3\x81\x8b\xe3\x82\x89\xe3\x81\x8a\xe3\x81\x91 \xe6\xad\x8c\xe3\x81\x86"},  // からおけ 歌う
        {"Chinese", "\xe6\x88\x91\xe7\x88\xb1\xe5\x94\xb1\xe6\xad\x8c \xe6\x84\x9b"},              // 我爱唱歌 愛
        {"Korean", "\xeb\x85\xb8\xeb\x9e\x98\xeb\xb0\xa9"},                                        // 노래방
        {"Thai", "\xe0\xb8\xaa\xe0\xb8\xa7\xe0\xb8\xb1\xe0\xb8\xaa\xe0\xb8\x94\xe0\xb8\xb5"},      // สวัสดี
        {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},                                            // שלום
        {"Arabic", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7"},                                    // مرحبا
        {"Greek", "\xce\x93\xce\xb5\xce\xb9\xce\xac \xcf\x83\xce\xbf\xcf\x85"},                    // Γειά σου
        {"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"},                          // Привет
        {"Vietnamese", "Ti\xe1\xba\xbfng Vi\xe1\xbb\x87t"},                                        // Tiếng Việt
        {"Central Europe", "\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87"},                                    // żółć
    };
    Font f("Helvetica", 24);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(UnknownGlyphCount(f, c.text), 0);
        EXPECT_GT(MeasureLine(f, c.text), 10);
    }
    // The check itself sees a gap: a private-use character no font has.
    EXPECT_GT(UnknownGlyphCount(f, "\xee\x80\x80"), 0);
}

TEST(Text, ColourRunsPaintTheirBytesInOrder)
{
    Font f("Helvetica", 40);
    const std::string text = "HHHHHHHH";
    float w = MeasureLine(f, text);
    ImageContext ic({w + 20, 50});
    Context& cx = ic.context();
    cx.setFillColor(Color::black());
    cx.fillRect({0, 0, w + 20, 50});
    TextRun runs[] = {{Color(1, 0, 0), 4}, {Color(1, 0.8f, 0), 40}};  // the second run overshoots the text
    DrawLine(cx, f, text, {10, 0}, runs);
    auto img = ic.makeImage();
    // Walk the middle of the glyph band: reds first, yellows after, never the other way.
    int row = int(f.ascender() * 0.6f);
    bool seenYellow = false;
    int reds = 0, yellows = 0;
    for (int x = 0; x < img->pixelWidth(); ++x) {
        Hue h = HueOf(img->pixelColor(x, row));
        if (h == Hue::Red) {
            EXPECT_FALSE(seenYellow) << "red after yellow at x=" << x;
            ++reds;
            EXPECT_LT(x, 10 + w / 2 + 1);
        }
        if (h == Hue::Yellow) {
            seenYellow = true;
            ++yellows;
            EXPECT_GT(x, 10 + w / 2 - 1);
        }
    }
    EXPECT_GT(reds, 10);
    EXPECT_GT(yellows, 10);
}

TEST(Text, RunsEndingInsideACharacterAreHarmless)
{
    // One-byte runs over two-byte characters: each boundary moves to the next character.
    Font f("Helvetica", 20);
    ImageContext ic({200, 30});
    TextRun runs[] = {{Color(1, 0, 0), 1}, {Color(0, 0, 1), 1}, {Color(0, 1, 0), 1}};
    DrawLine(ic.context(), f, "\xc3\xa9\xc3\xa9\xc3\xa9", {0, 0}, runs);
    DrawLine(ic.context(), f, "", {0, 0}, runs);
    DrawLine(ic.context(), f, "abc", {0, 0}, std::span<const TextRun>{});
    SUCCEED();
}

TEST(Text, ADirectionOverrideInsideATextCannotReorderIt)
{
    // "song<RLO>dim.exe" would read "songexe.mid": drawn, it reads as written.
    Font f("Helvetica", 20);
    const std::string spoofed = "song\xE2\x80\xAE" "dim.exe", isolated = "\xE2\x81\xA7song\xE2\x81\xA9" "dim.exe";
    auto line = [&f](const std::string& text) {
        ImageContext ic({220, 30});
        Context& cx = ic.context();
        cx.setFillColor(Color::white());
        cx.fillRect({0, 0, 220, 30});
        DrawLine(cx, f, text, {0, 0}, Color::black());
        return ic.makeImage();
    };
    for (const std::string& text : {spoofed, isolated}) {
        EXPECT_EQ(DifferingPixels(*line("songdim.exe"), *line(text)), 0) << "a line";
        EXPECT_EQ(DifferingPixels(*DrawnBox(f, "songdim.exe", {220, 30}), *DrawnBox(f, text, {220, 30})), 0) << "a box";
    }
    EXPECT_EQ(MeasureLine(f, spoofed), MeasureLine(f, "songdim.exe"));
}

TEST(Text, ACaretInHebrewOrArabicStandsWhereItsDirectionPutsIt)
{
    Font f("Helvetica", 20);
    struct Case {
        const char* script;
        std::string text;
        bool rightToLeft;
    } cases[] = {
        {"Hebrew", "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xd7\xa2\xd7\x95\xd7\x9c\xd7\x9d", true},  // שלום עולם
        {"Arabic", "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd9\x83\xd9\x85", true},  // مرحبا بكم
        {"Latin", "Moon River", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const float width = MeasureLine(f, c.text);
        const size_t end = c.text.size();
        // The text's start and end, and a click beyond either side of the line.
        EXPECT_NEAR(LineOffsetOfIndex(f, c.text, 0), c.rightToLeft ? width : 0, 0.5);
        EXPECT_NEAR(LineOffsetOfIndex(f, c.text, end), c.rightToLeft ? 0 : width, 0.5);
        EXPECT_EQ(LineIndexAtOffset(f, c.text, -5), c.rightToLeft ? end : 0);
        EXPECT_EQ(LineIndexAtOffset(f, c.text, width + 5), c.rightToLeft ? 0 : end);
        EXPECT_EQ(LineIndexAtOffset(f, c.text, 1), c.rightToLeft ? end : 0) << "the left half of the leftmost letter";
        // The whole text is one stretch, from the line's left to its right.
        const std::vector<LineSpan> all = LineSpansOfRange(f, c.text, 0, end);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_NEAR(all[0].from, 0, 0.5);
        EXPECT_NEAR(all[0].to, width, 0.5);
    }
    // "ab שלום": from "b" to the first Hebrew letter are two stretches, "b " on
    // the left and the Hebrew letter at the right end of the line.
    const std::string mixed = "ab \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d";
    const std::vector<LineSpan> spans = LineSpansOfRange(f, mixed, 1, 5);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].from, MeasureLine(f, "a"), 0.5);
    EXPECT_NEAR(spans[0].to, MeasureLine(f, "ab "), 0.5);
    EXPECT_NEAR(spans[1].to, MeasureLine(f, mixed), 0.5);
    EXPECT_NEAR(spans[1].to - spans[1].from, MeasureLine(f, "\xd7\xa9"), 1);
}

TEST(Text, AFileNameTooLongForItsBoxBreaksAfterAnUnderscoreNotInsideAWord)
{
    Font f("Helvetica", 20);
    const std::string name = "usr_share_doc_aria_barb.m4a", broken = "usr_share_doc_aria_\nbarb.m4a";
    const Size box{std::ceil(MeasureLine(f, "usr_share_doc_aria_barb")), 60};
    EXPECT_EQ(DifferingPixels(*DrawnBox(f, name, box, Wrapping()), *DrawnBox(f, broken, box, Wrapping())), 0);
    EXPECT_EQ(MeasureTextBox(f, name, box.width, Wrapping()), MeasureTextBox(f, broken, box.width, Wrapping()));
}

TEST(Text, AWordTooLongForItsBoxBreaksWithoutAHyphenItDoesNotHave)
{
    // A long file name wraps where the box ends; a hyphen there would read as part of the name.
    Font f("Helvetica", 20);
    const std::string half = "WWWWWWWWWW";
    const Size box{std::ceil(MeasureLine(f, half)) + 1, 60};
    ASSERT_GT(MeasureTextBox(f, half + half, box.width, Wrapping()).height, f.lineHeight() * 1.5f) << "two lines";
    EXPECT_EQ(DifferingPixels(*DrawnBox(f, half + half, box, Wrapping()), *DrawnBox(f, half, box, Wrapping()), int(f.lineHeight())), 0);
}

TEST(Text, BoxesWrapAndTruncateWithinTheirWidth)
{
    Font f = Font::systemFont(16);
    const char* text = "A label text long enough to need more than one line";
    float one = MeasureLine(f, text);
    Size wrapped = MeasureTextBox(f, text, one / 2, {TextAlignment::Left, LineBreak::WordWrap, 0});
    EXPECT_LE(wrapped.width, one / 2);
    EXPECT_GT(wrapped.height, 2.5f * f.lineHeight());
    Size two = MeasureTextBox(f, text, one / 4, {TextAlignment::Left, LineBreak::WordWrap, 2});
    EXPECT_NEAR(two.height, 2 * f.lineHeight(), 1);
    Size cut = MeasureTextBox(f, text, 100, {TextAlignment::Left, LineBreak::TruncateTail, 1});
    EXPECT_LE(cut.width, 100);
    EXPECT_NEAR(cut.height, f.lineHeight(), 1);
    // Any number of lines: truncating modes wrap like the others.
    Size all = MeasureTextBox(f, text, one / 4, {TextAlignment::Left, LineBreak::TruncateTail, 0});
    EXPECT_GT(all.height, 3.5f * f.lineHeight());
    Size free = MeasureTextBox(f, text, 0);
    EXPECT_NEAR(free.width, one, 0.5);

    Font digits = Font::monospacedDigitSystemFont(16);
    EXPECT_NEAR(MeasureLine(digits, "1111"), MeasureLine(digits, "8888"), 0.01);
}

// A name holding line breaks (a file named "two" LF "lines") in a box of one
// line draws as one line, the breaks shown, not as lines cut by the box.
TEST(Text, LineBreaksInATextOfOneLineStayOnThatLine)
{
    Font f = Font::systemFont(16);
    for (const char* text : {"two\nlines.mid", "two\r\nlines.mid", "two\rlines.mid", "two\u2028lines.mid"}) {
        SCOPED_TRACE(text);
        const TextBoxStyle oneLine{TextAlignment::Left, LineBreak::TruncateTail, 1};
        const Size size = MeasureTextBox(f, text, 300, oneLine);
        EXPECT_NEAR(size.height, f.lineHeight(), 1);
        EXPECT_GT(size.width, MeasureLine(f, "twolines.mid")) << "both parts on the line";
    }
}

TEST(Text, BaselineStaysPutWhateverFallbackFontsALineNeeds)
{
    // An "H" alone and an "H" followed by CJK and Thai (taller fallback fonts):
    // the H's bottom, on the baseline, is on the same row in both.
    Font f("Helvetica", 30);
    auto bottomOfH = [&](std::string_view text) {
        ImageContext ic({300, 60});
        DrawLine(ic.context(), f, text, {0, 5}, Color::black());
        auto img = ic.makeImage();
        int bottom = -1;
        for (int y = 0; y < img->pixelHeight(); ++y)
            for (int x = 0; x < 15; ++x)
                if (img->pixelColor(x, y).alpha() > 0.5f) bottom = y;
        return bottom;
    };
    int alone = bottomOfH("H");
    EXPECT_GT(alone, 5);
    EXPECT_NEAR(alone, 5 + f.ascender(), 1.5);
    EXPECT_EQ(bottomOfH("H\xe6\xad\x8c\xe0\xb8\xa3\xe0\xb9\x89"), alone);  // H歌ร้
}

TEST(Text, AMissingFontConfigurationIsRefusedAndChangesNothing)
{
    EXPECT_FALSE(UseFontConfiguration("/nonexistent/fonts.conf"));
    EXPECT_EQ(Font("Helvetica", 20).resolvedFamily(), "DejaVu Sans");
}

TEST(Text, TruncatingBoxShowsTheLinesThatFitItsHeight)
{
    // Any number of lines in a box two and a half lines tall: two whole lines
    // are drawn, the second cut with an ellipsis, nothing below.
    Font f = Font::systemFont(16);
    const char* text = "A label text long enough to need more than one line, and then some more words after it";
    float h = 2.5f * f.lineHeight();
    ImageContext ic({120, 100});
    DrawTextBox(ic.context(), f, text, {0, 0, 120, h}, Color::black(), {TextAlignment::Left, LineBreak::TruncateTail, 0});
    auto img = ic.makeImage();
    int lastInkRow = -1;
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x)
            if (img->pixelColor(x, y).alpha() > 0.3f) {
                lastInkRow = y;
                break;
            }
    EXPECT_GT(lastInkRow, f.lineHeight() * 1.2f);  // a second line
    EXPECT_LT(lastInkRow, 2 * f.lineHeight() + 1);  // not the cut third
}
