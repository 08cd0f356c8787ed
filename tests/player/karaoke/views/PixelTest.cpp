// The views drawn with the real text drawer into pixels, for the test song
// loaded through the reader: which colours each row shows at a tick in the
// middle of a line. The pictures are kept in the test folder to be looked at.

#include "ViewFixtures.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "player/karaoke/PKaraokeCenterLineView.h"
#include "songmodel/SongStore.h"

#include <algorithm>
#include <sstream>

using namespace views_test;

namespace {

enum class Hue { Black, Green, Red, Yellow, White, Other };

// Hues of the default colours at any brightness (the centred view fades them).
Hue HueOf(const gfx::Color& c)
{
    const float top = std::max({c.red(), c.green(), c.blue()});
    if (top < 0.08f) return Hue::Black;
    const float r = c.red() / top, g = c.green() / top, b = c.blue() / top;
    if (r > 0.9f && g > 0.9f && b > 0.9f) return Hue::White;
    if (r > 0.9f && g < 0.15f && b < 0.15f) return Hue::Red;
    if (r > 0.9f && g > 0.65f && g < 0.9f && b < 0.15f) return Hue::Yellow;
    if (g > 0.9f && r < 0.15f && b < 0.15f) return Hue::Green;
    return Hue::Other;
}

const char* Name(Hue h)
{
    switch (h) {
    case Hue::Black: return "black";
    case Hue::Green: return "green";
    case Hue::Red: return "red";
    case Hue::Yellow: return "yellow";
    case Hue::White: return "white";
    default: return "other";
    }
}

class Picture {
public:
    Picture(PKaraokeViewBase& view, int32_t tick)
        : mImage({float(view.ViewRect().right), float(view.ViewRect().bottom)})
    {
        view.Draw(mImage.context(), tick);
        mPixels = mImage.makeImage();
        mLineHeight = float(view.ViewRect().bottom - view.ViewRect().top - 4) / float(view.LineCount());
    }

    // The hues of a row from left to right, each column taken by its
    // brightest pixel in the row's band, the background and edges skipped.
    std::vector<std::string> Hues(int row) const
    {
        std::vector<std::string> seen;
        for (int x = 0; x < mPixels->pixelWidth(); ++x) {
            gfx::Color best = Brightest(row, x);
            Hue h = HueOf(best);
            if (h == Hue::Black || h == Hue::Other) continue;
            if (seen.empty() || seen.back() != Name(h)) seen.push_back(Name(h));
        }
        return seen;
    }
    // The highest red, green or blue value in the row.
    float Peak(int row) const
    {
        float peak = 0;
        for (int x = 0; x < mPixels->pixelWidth(); ++x) {
            gfx::Color c = Brightest(row, x);
            peak = std::max({peak, c.red(), c.green(), c.blue()});
        }
        return peak;
    }
    void Save(const std::string& name) const { mImage.writePNG(testing::TempDir() + name); }

private:
    gfx::Color Brightest(int row, int x) const
    {
        const int top = int(2 + mLineHeight * float(row)) + 1;
        const int bottom = int(2 + mLineHeight * float(row + 1)) - 1;
        gfx::Color best(0, 0, 0, 1);
        float bestSum = -1;
        for (int y = top; y < bottom && y < mPixels->pixelHeight(); ++y) {
            gfx::Color c = mPixels->pixelColor(x, y);
            float sum = c.red() + c.green() + c.blue();
            if (sum > bestSum) {
                bestSum = sum;
                best = c;
            }
        }
        return best;
    }

    gfx::ImageContext mImage;
    std::shared_ptr<gfx::Image> mPixels;
    float mLineHeight;
};

using Hues = std::vector<std::string>;

// The chord names of a chord row, without the per-bar placeholders.
std::vector<std::string> ChordNames(const std::string& row)
{
    std::vector<std::string> names;
    std::istringstream words(row);
    for (std::string w; words >> w;)
        if (w != "." && w != ":") names.push_back(w);
    return names;
}

} // namespace

class ViewPixels : public ViewTest {
protected:
    void SetUp() override
    {
        InstallKaraokeDrawerMeasurer();
        LoadViewSong(model);
        gSongLoaded = true;
    }
    static int32_t MidSongLine(int i) { return karaoke::ViewSongMidLine(i); }
};

TEST_F(ViewPixels, EachTypeColoursItsRowsAtATickInTheMiddleOfALine)
{
    const Rect portrait{0, 0, 1024, 768};
    const int32_t tick = MidSongLine(5);  // line 6; its chord row is "G A B C D" from G on
    struct Case {
        int type;
        int currentRow;
        int nextRow;  // the line after it, shown ahead (-1: none)
        Hues current;
    } cases[] = {
        {0, 8, -1, {"red", "yellow"}},
        {1, 7, 8, {"red", "yellow"}},
        {2, 8, 7, {"red", "yellow"}},  // line 6 is an odd line: the lower row
        {3, 7, 8, {"red", "yellow"}},  // second row of its block, the next two below
        {4, 5, -1, {"red", "yellow"}},
        {5, 8, -1, {"red", "white"}},  // the centre row's unsung part is white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type);
        auto view = MakeView(c.type, 18, 4, portrait);
        Picture picture(*view, tick);
        picture.Save("karaoke_view_type" + std::to_string(c.type) + ".png");
        EXPECT_EQ(picture.Hues(c.currentRow), c.current);
        if (c.nextRow >= 0) {
            EXPECT_EQ(picture.Hues(c.nextRow), Hues{"white"});
        }
        // The chord row is the last row: sung G A in red, B C to come in
        // yellow, and the fifth chord D ahead in white.
        const int chordRow = view->LineCount() - 1;
        EXPECT_EQ(picture.Hues(chordRow), (Hues{"red", "yellow", "white"}));
        RecordingSink now = Draw(*view, tick);
        const DrawnRow* chords = now.At(chordRow);
        ASSERT_NE(chords, nullptr);
        EXPECT_EQ(ChordNames(chords->text), (std::vector<std::string>{"G", "A", "B", "C", "D"}));
        RecordingSink later = Draw(*view, MidSongLine(8));
        ASSERT_NE(later.At(chordRow), nullptr);
        EXPECT_EQ(ChordNames(later.At(chordRow)->text).front(), "D") << "the look-ahead chord opens the next row";
    }
}

TEST_F(ViewPixels, PageAheadRowsAreWhiteAndCentredRowsFade)
{
    const Rect portrait{0, 0, 1024, 768};
    {
        SCOPED_TRACE("full page, chords off: the next page's first two lines in white");
        auto view = MakeView(4, 18, 0, portrait);
        Picture picture(*view, MidSongLine(5));
        picture.Save("karaoke_view_page_ahead.png");
        EXPECT_EQ(picture.Hues(4), Hues{"red"});
        EXPECT_EQ(picture.Hues(6), Hues{"yellow"});
        EXPECT_EQ(picture.Hues(16), Hues{"white"});
        EXPECT_EQ(picture.Hues(17), Hues{"white"});
    }
    {
        SCOPED_TRACE("centred, chords off: rows fade by their weights");
        auto view = MakeView(5, 18, 0, portrait);
        auto* centered = dynamic_cast<PKaraokeCenterLineView*>(view.get());
        ASSERT_NE(centered, nullptr);
        Picture picture(*view, MidSongLine(12));
        picture.Save("karaoke_view_centred_fade.png");
        EXPECT_NEAR(picture.Peak(8), 1.0f, 0.02f);
        for (int row : {0, 3, 6, 10, 13, 16}) {
            SCOPED_TRACE(testing::Message() << "row " << row);
            EXPECT_NEAR(picture.Peak(row), centered->Weights()[size_t(row)], 0.03f);
            EXPECT_EQ(picture.Hues(row), row < 8 ? Hues{"red"} : Hues{"yellow"});
        }
    }
}

TEST_F(ViewPixels, PlaceholderIsDrawnOnTheMiddleRow)
{
    model.lines.clear();
    model.chords.clear();
    model.source = kLyricSourceNone;
    gSongLoaded = false;
    auto view = MakeView(0, 5, 0, {0, 0, 404, 600});
    Picture picture(*view, karaoke::kViewSongFirstLineTick);
    picture.Save("karaoke_view_no_song.png");
    for (int row = 0; row < 5; ++row) EXPECT_EQ(picture.Hues(row), row == 2 ? Hues{"yellow"} : Hues{}) << row;
}
