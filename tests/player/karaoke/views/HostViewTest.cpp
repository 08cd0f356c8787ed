// The host view: which song position it draws at, and a lyrics view drawn
// through a window of the view toolkit.

#include "ViewFixtures.h"

#include "engine/CueGlobals.h"
#include "engine/PlayerState.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Window.h"
#include "player/karaoke/MyKaraokeView.h"
#include "songmodel/SongStore.h"

using namespace views_test;

namespace {

// A lyrics view that only notes the ticks it is asked to draw at.
class TickProbe final : public PKaraokeViewBase {
public:
    TickProbe(const KaraokeViewContext& context) : PKaraokeViewBase(context, kKaraokeOneLine, nullptr, {0, 0, 50, 50}) {}
    // Adds one entry for each drawing, so the test can read the latest tick and also count how
    // often the view was drawn.
    void DrawRows(KaraokeRowSink&, int32_t tick) override { ticks.push_back(tick); }
    std::vector<int32_t> ticks;

private:
    std::vector<KaraokeTextItem> CollectItems(int32_t) const override { return {}; }
};

} // namespace

class HostView : public ViewTest {
protected:
    // Clears the cue globals in the destructor, so they are reset even when a failed ASSERT leaves
    // the test early.
    ~HostView() override
    {
        gCueSliderTouched = false;
        gCuePosition = 0;
    }
};

TEST_F(HostView, DrawsAtTheTimeHandedInThenTheCueThenThePlayPosition)
{
    ASSERT_NE(gPlayerState, nullptr);
    TickProbe probe({model, colors});
    auto host = ui::View::make<MyKaraokeView>(gfx::Rect{0, 0, 50, 50});
    gfx::ImageContext image({50, 50});
    auto draw = [&] {
        host->drawRect(image.context(), host->bounds());
        // -1 stands for "the probe was not drawn"; no step expects it, so a drawing that never
        // arrives shows up as a mismatch.
        return probe.ticks.empty() ? -1 : probe.ticks.back();
    };

    host->drawRect(image.context(), host->bounds());  // no lyrics view: nothing to draw
    host->setKaraokeView(&probe);
    gPlayerState->nextTick = 5000;
    // The play position and the cue position differ, so the tick that reaches the probe tells
    // which source the host used.
    gCuePosition = 7000;

    struct Step {
        const char* name;
        int32_t currentTime;  // 0: none handed in
        bool cueTouched;
        int32_t drawnAt;
    } steps[] = {
        {"playing", 0, false, 5000},
        {"the cue slider held", 0, true, 7000},
        {"a time handed in wins", 6000, true, 6000},
        {"... for one drawing only", 0, true, 7000},
        {"the cue slider let go", 0, false, 5000},
        {"a time handed in while playing", 3072, false, 3072},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // A step with 0 makes no call at all. The 6000 handed in at the third step is used up by
        // that step's drawing, so the fourth, with the slider still held, falls back to the cue at
        // 7000.
        if (s.currentTime) host->setCurrentTime(s.currentTime);
        gCueSliderTouched = s.cueTouched;
        EXPECT_EQ(draw(), s.drawnAt);
    }
    // One drawing per step and no more: the call made before the probe was attached must not
    // appear here.
    EXPECT_EQ(probe.ticks.size(), std::size(steps));
    gPlayerState->nextTick = kSongStartTick;
}

TEST_F(HostView, ALyricsViewShowsInAWindow)
{
    LoadViewSong(model);
    gSongLoaded = true;
    auto window = ui::Window::make({0, 0, 768, 1024});
    auto host = ui::View::make<MyKaraokeView>(gfx::Rect{0, 0, 768, 1024});
    window->addSubview(host);
    // Rect gives the bottom before the right edge, unlike gfx::Rect with its width and height.
    // This is therefore 768 wide and 1024 high, the same area as the window and the host.
    const Rect rect{0, 0, 1024, 768};
    auto view = CreateKaraokeView({model, colors}, kKaraokeTwoLines, host.get(), rect);
    view->Setup(0, rect, 18, 4, true);
    host->setKaraokeView(view.get());
    // Must come before displayIfNeeded, because the time is taken when the host draws.
    host->setCurrentTime(karaoke::ViewSongMidLine(5));
    window->displayIfNeeded();
    window->snapshot(testing::TempDir() + "karaoke_host_view.png");

    auto pixels = window->surface().makeImage();
    // Row 7 of 18 (the current line) holds sung red; row 8 the next line in white.
    auto rowHas = [&](int row, auto&& test) {
        // The rows share the view's height less a margin of 2 at the top and bottom: 1024 - 4 =
        // 1020. Row 7 then covers y from 398 up to, but not including, 455.
        const float lineHeight = 1020.0f / 18;
        for (int y = int(2 + row * lineHeight); y < int(2 + (row + 1) * lineHeight); ++y)
            for (int x = 0; x < 768; x += 2)
                if (test(pixels->pixelColor(x, y))) return true;
        return false;
    };
    // The low green limit matters: yellow, the colour of the part still to sing, is also high in
    // red and would otherwise pass as sung text.
    EXPECT_TRUE(rowHas(7, [](gfx::Color c) { return c.red() > 0.9f && c.green() < 0.1f; }));
    EXPECT_TRUE(rowHas(8, [](gfx::Color c) { return c.red() > 0.9f && c.green() > 0.9f && c.blue() > 0.9f; }));
    // Row 3 lies well above the two text rows, so a pixel there that is clearly brighter than
    // black means text on the wrong row.
    EXPECT_FALSE(rowHas(3, [](gfx::Color c) { return c.red() + c.green() + c.blue() > 0.3f; }));
}
