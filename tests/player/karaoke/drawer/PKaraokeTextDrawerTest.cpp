// The karaoke text drawer against real pixels: geometry of the text lines,
// where a line lands (centred, or hugging an edge when too wide), the colour
// bands of its runs, and the scripts of the supported character sets.

#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "player/karaoke/PKaraokeTextDrawer.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Text.h"
#include "songmodel/TextEncoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

constexpr int kCP1252 = 0;

enum class Hue { Black, Green, Red, Yellow, White, Other };

Hue HueOf(const gfx::Color& c)
{
    auto lo = [](float v) { return v < 0.25f; };
    auto hi = [](float v) { return v > 0.6f; };
    if (lo(c.red()) && lo(c.green()) && lo(c.blue())) return Hue::Black;
    if (lo(c.red()) && hi(c.green()) && lo(c.blue())) return Hue::Green;
    if (hi(c.red()) && lo(c.green()) && lo(c.blue())) return Hue::Red;
    if (hi(c.red()) && c.green() > 0.5f && c.green() < 0.9f && lo(c.blue())) return Hue::Yellow;
    if (hi(c.red()) && hi(c.green()) && hi(c.blue())) return Hue::White;
    return Hue::Other;
}

// The first and last columns, within rows [top, bottom), of pixels that are not the background.
struct InkSpan {
    int first = -1, last = -1;
};

InkSpan InkColumns(const gfx::Image& img, int top, int bottom, Hue background = Hue::Black)
{
    InkSpan span;
    for (int x = 0; x < img.pixelWidth(); ++x)
        for (int y = std::max(0, top); y < std::min(bottom, img.pixelHeight()); ++y)
            if (HueOf(img.pixelColor(x, y)) != background) {
                if (span.first < 0) span.first = x;
                span.last = x;
                break;
            }
    return span;
}

Rect MakeRect(int top, int left, int bottom, int right)
{
    return {int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}

struct Canvas {
    explicit Canvas(int w, int h) : image({float(w), float(h)}) {}
    gfx::ImageContext image;
    gfx::Context& cx() { return image.context(); }
};

KaraokeColorRuns Runs(std::initializer_list<std::pair<int, int>> runs)
{
    KaraokeColorRuns r;
    for (auto [color, count] : runs) r.Add(color, count);
    return r;
}

} // namespace

TEST(KaraokeTextDrawer, LineGeometryFollowsTheViewHeight)
{
    struct Case {
        Rect view;
        int lines;
        float lineHeight;
        float fontSize;
    } cases[] = {
        {MakeRect(0, 0, 404, 300), 8, 50, 41},          // (404 - 4) / 8
        {MakeRect(0, 0, 768, 1024), 18, 764.0f / 18, 35},
        {MakeRect(0, 0, 320, 480), 12, 316.0f / 12, 21},
        {MakeRect(100, 0, 204, 50), 2, 50, 41},         // only the height counts, not where it starts
        {MakeRect(0, 0, 100, 100), 0, 96, 80},          // no lines: held to one
        {MakeRect(0, 0, 100, 100), -3, 96, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.bottom << "/" << c.lines);
        Canvas canvas(8, 8);
        PKaraokeLanguage lang(kCP1252);
        PKaraokeTextDrawer d(canvas.cx(), c.view, lang, c.lines, nullptr, true);
        EXPECT_FLOAT_EQ(d.LineHeight(), c.lineHeight);
        EXPECT_FLOAT_EQ(d.FontSize(), c.fontSize);
        EXPECT_EQ(d.TextRect().top, c.view.top + 2);
        EXPECT_EQ(d.TextRect().bottom, c.view.bottom - 2);
        EXPECT_EQ(d.TextRect().left, c.view.left);
        EXPECT_EQ(d.TextRect().right, c.view.right);
        EXPECT_LT(d.Descender(), 0);
    }
}

TEST(KaraokeTextDrawer, LinesLandInTheirLineBoxes)
{
    // 404 points over 8 lines: line i's box runs from 2 + 50 i to 2 + 50 (i + 1).
    Canvas canvas(300, 404);
    PKaraokeLanguage lang(kCP1252);
    auto colors = CKaraokeColors::Defaults();
    PKaraokeTextDrawer d(canvas.cx(), MakeRect(0, 0, 404, 300), lang, 8, &colors, false);
    d.DrawLine(3, "Hj", Runs({{kKaraokeToSingColor, 2}}));
    auto img = canvas.image.makeImage();
    int firstRow = -1, lastRow = -1;
    for (int y = 0; y < img->pixelHeight(); ++y)
        for (int x = 0; x < img->pixelWidth(); ++x)
            if (HueOf(img->pixelColor(x, y)) != Hue::Black) {
                if (firstRow < 0) firstRow = y;
                lastRow = y;
                break;
            }
    EXPECT_GE(firstRow, 152);
    EXPECT_LE(lastRow, 202);
    EXPECT_GT(lastRow - firstRow, 30);  // a 41-point "Hj" fills most of its box
}

TEST(KaraokeTextDrawer, AlignmentOfFittingAndTooWideLines)
{
    // One line in a view 81 points tall: line height 77, font size 64, at
    // which "_" advances 32 points, 33 with the kerning: ten of them measure
    // exactly 330, so the edge cases are exact.
    const std::string text = "__________";
    PKaraokeLanguage lang(kCP1252);
    auto colors = CKaraokeColors::Defaults();
    float w;
    {
        Canvas probe(8, 8);
        PKaraokeTextDrawer d(probe.cx(), MakeRect(0, 0, 81, 400), lang, 1, nullptr, true);
        ASSERT_FLOAT_EQ(d.FontSize(), 64);
        w = d.TextWidth(text);
    }
    ASSERT_FLOAT_EQ(w, 330);
    const float advance = w / 10;
    gfx::Rect ink = gfx::LineInkBounds(gfx::Font("Helvetica", 64), "_");
    const int left = 20;
    struct Case {
        const char* name;
        int space;
        KaraokeColorRuns runs;
        float x;  // where the line must start
    } cases[] = {
        {"fits exactly: centred", 330, Runs({{kKaraokeToSingColor, 10}}), left + 165 - w / 2},
        {"fits with room: centred", 401, Runs({{kKaraokeToSingColor, 10}}), left + 200 - w / 2},
        {"one point too wide, nothing sung: left + 10", 329, Runs({{kKaraokeToSingColor, 10}}), left + 10},
        {"one point too wide, 4 of 10 sung: left + 10", 329,
         Runs({{kKaraokeSungColor, 4}, {kKaraokeToSingColor, 6}}), left + 10},
        {"one point too wide, half sung: ends 10 from the right", 329,
         Runs({{kKaraokeSungColor, 5}, {kKaraokeToSingColor, 5}}), left + 329 - w - 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(left + c.space + 40, 90);
        PKaraokeTextDrawer d(canvas.cx(), MakeRect(0, left, 81, left + c.space), lang, 1, &colors, false);
        EXPECT_EQ(d.FitsOnLine(text), c.space >= 330);
        d.DrawLine(0, text, c.runs);
        InkSpan span = InkColumns(*canvas.image.makeImage(), 0, 81);
        // The first glyph's ink where it is not cut by the view, else the last glyph's.
        if (c.x >= left) {
            EXPECT_NEAR(span.first, c.x + ink.x(), 1.5);
        } else {
            EXPECT_NEAR(span.last, c.x + 9 * advance + ink.maxX(), 1.5);
        }
    }
}

TEST(KaraokeTextDrawer, FiveColoursWithAlphaForcedOpaque)
{
    // Colours of the scheme with translucent alphas: the drawer paints them opaque.
    CKaraokeColors colors = CKaraokeColors::Defaults();
    for (auto& c : colors.colors) c.alpha = 0.3f;
    Canvas canvas(600, 120);
    PKaraokeLanguage lang(kCP1252);
    PKaraokeTextDrawer d(canvas.cx(), MakeRect(0, 0, 104, 600), lang, 2, &colors, false);
    // Line 0: an information line. Line 1: sung "HHHH", still to sing "HHHH", next page "HHHH".
    d.DrawLine(0, "HHHHHHHH", Runs({{kKaraokeInfoColor, 8}}));
    d.DrawLine(1, "HHHHHHHHHHHH", Runs({{kKaraokeSungColor, 4}, {kKaraokeToSingColor, 4}, {kKaraokeNextPageColor, 4}}));
    auto img = canvas.image.makeImage();
    canvas.image.writePNG(testing::TempDir() + "karaoke_five_colours.png");

    EXPECT_FLOAT_EQ(img->pixelColor(2, 2).alpha(), 1.0f);
    EXPECT_EQ(HueOf(img->pixelColor(2, 2)), Hue::Black);
    // Walk the middle row of each line: its hues in order, background skipped.
    auto bands = [&](int row) {
        std::vector<Hue> seen;
        for (int x = 0; x < img->pixelWidth(); ++x) {
            gfx::Color c = img->pixelColor(x, row);
            Hue h = HueOf(c);
            if (h == Hue::Black || h == Hue::Other || c.alpha() < 1) continue;
            if (seen.empty() || seen.back() != h) seen.push_back(h);
        }
        return seen;
    };
    int middle0 = 2 + 25, middle1 = 2 + 50 + 25;
    EXPECT_EQ(bands(middle0), (std::vector<Hue>{Hue::Green}));
    EXPECT_EQ(bands(middle1), (std::vector<Hue>{Hue::Red, Hue::Yellow, Hue::White}));

    // New colours for the next lines (a fading view): still opaque.
    CKaraokeColors faded = colors;
    faded.colors[kKaraokeInfoColor] = {1, 0, 0, 0.1f};
    d.SetColors(faded);
    EXPECT_FLOAT_EQ(d.Color(kKaraokeInfoColor).alpha, 1);
    d.DrawLine(0, "HHHHHHHH", Runs({{kKaraokeInfoColor, 8}}));
    img = canvas.image.makeImage();
    EXPECT_EQ(bands(middle0), (std::vector<Hue>{Hue::Red}));
}

TEST(KaraokeTextDrawer, ClipsToTheViewAsHandedIn)
{
    // The view sits inside a larger canvas painted blue: nothing may land outside it.
    Canvas canvas(300, 100);
    canvas.cx().setFillColor(gfx::Color(0, 0, 1));
    canvas.cx().fillRect({0, 0, 300, 100});
    PKaraokeLanguage lang(kCP1252);
    auto colors = CKaraokeColors::Defaults();
    Rect view = MakeRect(20, 50, 74, 150);  // 100 wide, one 50-point line
    PKaraokeTextDrawer d(canvas.cx(), view, lang, 1, &colors, false);
    d.DrawLine(0, "A line far too wide for its view", Runs({{kKaraokeToSingColor, 40}}));
    auto img = canvas.image.makeImage();
    auto isBlue = [](const gfx::Color& c) { return c.blue() > 0.9f && c.red() < 0.1f && c.green() < 0.1f; };
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 300; x += 3) {
            bool inside = x >= view.left && x < view.right && y >= view.top && y < view.bottom;
            if (!inside) {
                ASSERT_TRUE(isBlue(img->pixelColor(x, y))) << x << "," << y;
            }
        }
    // The inset band above the text rectangle is still the view's: filled with the background.
    EXPECT_EQ(HueOf(img->pixelColor(60, 21)), Hue::Black);
    // The line starts 10 points into the view: its first glyph lies there, yellow.
    int yellow = 0;
    for (int y = view.top; y < view.bottom; ++y)
        for (int x = view.left + 10; x < view.left + 40; ++x) yellow += HueOf(img->pixelColor(x, y)) == Hue::Yellow;
    EXPECT_GT(yellow, 20);
}

TEST(KaraokeTextDrawer, EmptyTextsAndOverlongRuns)
{
    Canvas canvas(400, 60);
    PKaraokeLanguage lang(kCP1252);
    auto colors = CKaraokeColors::Defaults();
    PKaraokeTextDrawer d(canvas.cx(), MakeRect(0, 0, 54, 400), lang, 1, &colors, false);
    EXPECT_EQ(d.TextWidth(""), 0);
    EXPECT_TRUE(d.FitsOnLine(""));
    d.DrawLine(0, "", Runs({{kKaraokeSungColor, 5}}));
    EXPECT_EQ(InkColumns(*canvas.image.makeImage(), 0, 60).first, -1);
    // Runs adding up to far more than the text stop at its end; the text is whole.
    d.DrawLine(0, "HHHH", Runs({{kKaraokeSungColor, 2}, {kKaraokeToSingColor, 100}, {kKaraokeNextPageColor, 7}}));
    auto img = canvas.image.makeImage();
    std::vector<Hue> seen;
    for (int x = 0; x < img->pixelWidth(); ++x) {
        Hue h = HueOf(img->pixelColor(x, 27));
        if (h != Hue::Black && h != Hue::Other && (seen.empty() || seen.back() != h)) seen.push_back(h);
    }
    EXPECT_EQ(seen, (std::vector<Hue>{Hue::Red, Hue::Yellow}));
}

TEST(KaraokeTextDrawer, LyricsOfEveryScriptDrawWithTheProjectFonts)
{
    struct Case {
        const char* script;
        int characterSet;
        const char* utf8;
    } cases[] = {
        {"Japanese", 4, "\xe3\x81\x8b\xe3\x82\x89\xe3\x81\x8a\xe3\x81\x91\xe3\x81\xae\xe6\xad\x8c"},  // からおけの歌
        {"Chinese (Traditional)", 2, "\xe6\x88\x91\xe6\x84\x9b\xe5\x94\xb1\xe6\xad\x8c"},                // 我愛唱歌
        {"Chinese (Simplified)", 3, "\xe6\x88\x91\xe7\x88\xb1\xe5\x94\xb1\xe6\xad\x8c"},                 // 我爱唱歌
        {"Korean", 14, "\xeb\x85\xb8\xeb\x9e\x98\xeb\xa5\xbc \xeb\xb6\x88\xeb\x9f\xac\xec\x9a\x94"},    // 노래를 불러요
        {"Thai", 7, "\xe0\xb8\xa3\xe0\xb9\x89\xe0\xb8\xad\xe0\xb8\x87\xe0\xb9\x80\xe0\xb8\x9e\xe0\xb8\xa5\xe0\xb8\x87"},  // ร้องเพลง
        {"Hebrew", 10, "\xd7\xa9\xd7\x99\xd7\xa8 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},                    // שיר שלום
        {"Arabic", 11, "\xd8\xa3\xd8\xba\xd9\x86\xd9\x8a\xd8\xa9 \xd8\xad\xd8\xa8"},                    // أغنية حب
        {"Greek", 5, "\xce\xa4\xce\xb1 \xcf\x84\xcf\x81\xce\xb1\xce\xb3\xce\xbf\xcf\x8d\xce\xb4\xce\xb9\xce\xb1"},  // Τα τραγούδια
        {"Cyrillic", 6, "\xd0\x9f\xd0\xb5\xd1\x81\xd0\xbd\xd1\x8f \xd0\xbe \xd0\xbb\xd1\x8e\xd0\xb1\xd0\xb2\xd0\xb8"},  // Песня о любви
    };
    auto colors = CKaraokeColors::Defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The lyric as a song in that character set stores it.
        ORVConvertFromUTF8 toSet(4 * 256);
        ASSERT_TRUE(toSet.Open(c.characterSet));
        std::string stored = toSet.Convert(c.utf8);
        ASSERT_EQ(stored.find('?'), std::string::npos) << "the sample is not in the set";

        PKaraokeLanguage lang(c.characterSet);
        std::string shown = lang.Convert(stored);
        EXPECT_EQ(shown, c.utf8);
        EXPECT_EQ(gfx::UnknownGlyphCount(gfx::Font("Helvetica", 41), shown), 0);

        Canvas canvas(600, 60);
        PKaraokeTextDrawer d(canvas.cx(), MakeRect(0, 0, 54, 600), lang, 1, &colors, false);
        EXPECT_GT(d.TextWidth(stored), 40);
        d.DrawLine(0, stored, Runs({{kKaraokeSungColor, int(stored.size() / 2)}, {kKaraokeToSingColor, 1000}}));
        InkSpan span = InkColumns(*canvas.image.makeImage(), 0, 60);
        EXPECT_GT(span.last - span.first, 40);
    }
}

TEST(KaraokeTextDrawer, MeasurerPassMeasuresLikeTheDrawer)
{
    KaraokeDrawerMeasurer measurer;
    PKaraokeLanguage lang(kCP1252);
    Rect view = MakeRect(0, 0, 768, 1024);
    auto pass = measurer.BeginMeasure(view, lang, 18);
    Canvas canvas(8, 8);
    PKaraokeTextDrawer d(canvas.cx(), view, lang, 18, nullptr, true);
    EXPECT_FLOAT_EQ(pass->LineSpace(), 1024);
    EXPECT_FLOAT_EQ(pass->TextWidth("Some lyric words"), d.TextWidth("Some lyric words"));
    EXPECT_EQ(pass->TextWidth(""), 0);
    // The measuring bitmap is the current context while the pass lives.
    EXPECT_NE(gfx::CurrentContext(), nullptr);
    pass.reset();
    EXPECT_EQ(gfx::CurrentContext(), nullptr);
}
