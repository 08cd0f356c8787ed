// The lyrics in the player, full screen and on an external screen: every
// display type, the taps that enter and leave full screen, which screens get
// the lyrics and what they show, and the sync track all of them share.

#include "PlayerScreenFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "player/ExternalScreens.h"
#include "player/PlayerViewController.h"
#include "player/ZoomingViewController.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "player/mixer/MyKarMixView.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/KaraokeSyncTrack.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/SongStore.h"

#include <algorithm>
#include <cmath>

namespace {

using playertest::PlayerScreenFixture;

constexpr int32_t S = kSongStartTick;
// Halfway through the second line ("How I won der" from bar 3).
constexpr int32_t kInSecondLine = S + 2 * 768 + 2 * 192 + 10;

struct Inks {
    int sung = 0;    // red: the part already sung
    int toSing = 0;  // yellow: still to be sung
};

// The lyric colours in the composed window under a view.
Inks InksOf(ui::Window& window, const ui::View& view)
{
    window.displayIfNeeded();
    const auto image = window.surface().makeImage();
    const float scale = window.scale();
    const gfx::Rect r = view.convertRectToView(view.bounds(), nullptr).intersection(window.bounds());
    Inks inks;
    for (float y = r.y(); y < r.maxY(); y += 1)
        for (float x = r.x(); x < r.maxX(); x += 1) {
            const gfx::Color c = image->pixelColor(int(x * scale), int(y * scale));
            if (c.red() > 0.8f && c.green() < 0.2f && c.blue() < 0.2f) ++inks.sung;
            if (c.red() > 0.8f && c.green() > 0.6f && c.green() < 0.95f && c.blue() < 0.2f) ++inks.toSing;
        }
    return inks;
}

// What a lyrics view draws at a tick, row by row.
struct RowRecorder final : KaraokeRowSink {
    std::vector<std::string> rows;
    void DrawLine(int, std::string_view text, const KaraokeColorRuns&) override { rows.emplace_back(text); }
    void SetColors(const CKaraokeColors&) override {}
    bool anyText() const
    {
        return std::any_of(rows.begin(), rows.end(), [](const std::string& r) { return r.find_first_not_of(' ') != std::string::npos; });
    }
};

std::vector<int32_t> SyncTrackTicks()
{
    std::vector<int32_t> ticks;
    const TrackHeader& track = gSongStore->slots[0].tracks[kSyncTrack];
    for (EventCell* c = track.first; c && !IsEndCell(c); c = NextEvent(c)) ticks.push_back(c->tick);
    return ticks;
}

class LyricsViewsTest : public PlayerScreenFixture {
protected:
    ~LyricsViewsTest() override
    {
        for (ui::Screen* screen : connected) ui::Screen::disconnect(screen);
        ui::Screen::setExternalDisplayIndex(std::nullopt);
        ui::Screen::updateDisplays({});
        gExternalScreenDisplayType = 0;
    }
    ui::Screen* connect(gfx::Size size)
    {
        connected.push_back(ui::Screen::connect(size));
        ui().settle();
        return connected.back();
    }
    void disconnect(ui::Screen* screen)
    {
        std::erase(connected, screen);
        ui::Screen::disconnect(screen);
        ui().settle();
    }
    ORVExternalDisplay* external() const
    {
        const auto& displays = player().externalDisplays();
        return displays.empty() ? nullptr : displays.front().get();
    }
    void showTick(int32_t tick)
    {
        player().setNewPlaybackPosition(tick);
        ui().settle();
    }
    MyKaraokeView& lyrics() const { return *player().theKaraokeView(); }

    std::vector<ui::Screen*> connected;
};

TEST_F(LyricsViewsTest, EveryDisplayTypeShowsInThePlayerFullScreenAndOnTheExternalScreen)
{
    launchWithSong();
    showLyrics();
    connect({800, 600});
    ASSERT_NE(external(), nullptr);
    const char* names[] = {"one-line", "two-lines", "two-lines-swapped", "four-lines-swapped", "page", "centred-page"};
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(names[type]);
        player().options().setKaraokeViewType(type);
        ASSERT_EQ(player().karaokeViewObject()->DisplayType(), type);
        ASSERT_EQ(external()->karaokeView()->DisplayType(), type);
        showTick(kInSecondLine);

        const Inks shown = InksOf(ui().window(), lyrics());
        EXPECT_GT(shown.sung, 30) << "the sung part of the line";
        EXPECT_GT(shown.toSing, 30) << "the part still to sing";
        render(std::string("type-") + names[type] + "-player");

        ui::Window& outside = *external()->theWindow();
        const Inks there = InksOf(outside, *external()->hostView());
        EXPECT_GT(there.sung, 30);
        EXPECT_GT(there.toSing, 30);
        EXPECT_TRUE(outside.snapshot(pngPath(std::string("type-") + names[type] + "-external")));

        player().setFullScreen();
        ui().settle();
        ASSERT_TRUE(player().isFullScreen());
        EXPECT_EQ(lyrics().convertRectToView(lyrics().bounds(), nullptr), ui().window().bounds());
        const Inks full = InksOf(ui().window(), lyrics());
        EXPECT_GT(full.sung, shown.sung) << "full screen draws larger";
        render(std::string("type-") + names[type] + "-full-screen");
        player().publicDismissFullScreenView();
        ui().settle();
        ASSERT_FALSE(player().isFullScreen());
    }
}

// The Lyrics tab shows the lyrics in its first frame, whether it comes from
// the mixer or from a list after the mixer was shown: the mixer's fading out
// is not waited for.
TEST_F(LyricsViewsTest, TheLyricsShowAtOnceWhenTheirTabIsChosen)
{
    launchWithSong();
    ui::SetAnimationsInstant(false);
    for (int from : {kMixerTab, kFilesTab}) {
        SCOPED_TRACE(from == kMixerTab ? "from the mixer" : "from the list, the mixer shown before");
        showMixer();
        ui().advanceMs(2000);
        if (from == kFilesTab) {
            tapTab(kFilesTab);
            ui().advanceMs(2000);
        }
        showLyrics();
        ui().advanceMs(20);
        EXPECT_EQ(lyrics().presentation().alpha, 1);
        EXPECT_TRUE(lyrics().window());
        if (from == kMixerTab) {
            EXPECT_GT(InksOf(ui().window(), lyrics()).toSing, 30);
        }
    }
}

TEST_F(LyricsViewsTest, RedrawingOnlyTheRowsThatChangeShowsWhatAWholeRedrawShows)
{
    // While a song plays, each text event redraws only the rows it changes;
    // after a run of them the view must look as if drawn whole.
    launchWithSong();
    showLyrics();
    auto picture = [this] {
        ui().window().displayIfNeeded();
        return ui().window().surface().makeImage();
    };
    for (int type = 0; type < 6; ++type) {
        SCOPED_TRACE(type);
        player().options().setKaraokeViewType(type);
        ui().settle();
        int32_t last = 0;
        for (int32_t tick = S + 700; tick < S + 5 * 768; tick += 96) {
            player().redrawKaraokeScreenOnMainThread(tick);
            ui().window().displayIfNeeded();
            last = tick;
        }
        const auto partial = picture();
        lyrics().setCurrentTime(last);
        lyrics().setNeedsDisplay();
        const auto whole = picture();
        int differing = 0;
        for (int y = 0; y < whole->pixelHeight(); y += 2)
            for (int x = 0; x < whole->pixelWidth(); x += 2) {
                const gfx::Color a = partial->pixelColor(x, y), b = whole->pixelColor(x, y);
                differing += std::fabs(a.red() - b.red()) + std::fabs(a.green() - b.green()) + std::fabs(a.blue() - b.blue()) > 0.02f;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(LyricsViewsTest, ATapEntersAndLeavesFullScreenButNotNearTheEdges)
{
    launchWithSong();
    showLyrics();
    ui().advanceMs(1000);
    const gfx::Rect inPlayer = lyrics().convertRectToView(lyrics().bounds(), nullptr);
    ui().tap({inPlayer.midX(), inPlayer.y() + 10});
    ui().advanceMs(1000);
    EXPECT_FALSE(player().isFullScreen()) << "10 points below the top edge";
    ui().tap({inPlayer.midX(), inPlayer.maxY() - 10});
    ui().advanceMs(1000);
    EXPECT_FALSE(player().isFullScreen()) << "10 points above the bottom edge";
    ui().tap(inPlayer.center());
    ui().advanceMs(1000);
    ASSERT_TRUE(player().isFullScreen());
    EXPECT_EQ(lyrics().window(), &ui().window());
    EXPECT_EQ(lyrics().superview(), &ui().window());
    EXPECT_TRUE(player().zoomingViewController()->proxyView()->isHidden());

    ui().tap({inPlayer.midX(), 10});  // the same tap, in full screen, leaves
    ui().advanceMs(1000);
    EXPECT_FALSE(player().isFullScreen());
    EXPECT_EQ(lyrics().superview(), static_cast<ui::View*>(player().myKarMixView()));
    EXPECT_EQ(lyrics().convertRectToView(lyrics().bounds(), nullptr), inPlayer);
    EXPECT_EQ(player().zoomingViewController()->proxyView(), nullptr);

    // Full screen across a turn of the device, and gone when a stop asks for it.
    player().setFullScreen();
    rotate();
    EXPECT_EQ(lyrics().frame(), ui().window().bounds());
    EXPECT_EQ(lyrics().alpha(), 1);
    const bool dismiss = gDismissFullScreenAtSongEnd;
    gDismissFullScreenAtSongEnd = true;
    engine().stop();
    gDismissFullScreenAtSongEnd = dismiss;
    ui().settle();
    EXPECT_FALSE(player().isFullScreen());
}

TEST_F(LyricsViewsTest, OnlyTheDisplayTheUserNamesShowsTheLyrics)
{
    launchWithSong();
    const ui::DisplayInfo desk{0, "desk", {{{1920, 1080}}}, {{1920, 1080}}};
    ui::DisplayInfo projector{1, "projector", {{{600, 800}}, {{1600, 1200}}}, {{600, 800}}};
    ui::Screen::updateDisplays({desk, projector});
    ui().settle();
    EXPECT_EQ(external(), nullptr) << "a second monitor is no karaoke screen unless asked for";

    ui::Screen::setExternalDisplayIndex(1);  // --external-display 1
    ui().settle();
    ASSERT_NE(external(), nullptr);
    ui::Screen* screen = external()->theScreen();
    EXPECT_EQ(screen->displayIndex(), 1);
    EXPECT_EQ(external()->theWindow()->screen(), screen);
    EXPECT_EQ(external()->theWindow()->bounds(), screen->bounds());
    EXPECT_TRUE(ui().window().isKeyWindow()) << "the program's own window stays the key window";
    EXPECT_EQ(external()->karaokeView()->LineCount(), 18) << "a portrait-shaped screen shows the portrait lines";

    // The display's mode changes: its lyrics are made anew for the new shape.
    projector.currentMode = {{1600, 1200}};
    ui::Screen::updateDisplays({desk, projector});
    ui().settle();
    ASSERT_NE(external(), nullptr);
    EXPECT_EQ(external()->theWindow()->bounds(), (gfx::Rect{0, 0, 1600, 1200}));
    EXPECT_EQ(external()->karaokeView()->LineCount(), 12) << "wider than tall: ceil(0.66 x 18)";

    // A screen that shows no lyrics goes without a change; the projector's going takes its window.
    ui::Screen stray({0, 0, 320, 240});
    fnd::NotificationCenter::defaultCenter().post(ui::kScreenDidDisconnectNotification, &stray);
    ASSERT_EQ(player().externalDisplays().size(), 1u);
    const auto window = std::static_pointer_cast<ui::Window>(external()->theWindow()->shared_from_this());
    ui::Screen::updateDisplays({desk});
    ui().settle();
    EXPECT_EQ(external(), nullptr);
    EXPECT_TRUE(window->isHidden());
}

TEST_F(LyricsViewsTest, TheExternalScreenShowsWhatItsSettingAsks)
{
    gNumChordsPerLine = 4;
    launchWithSong();
    showLyrics();
    connect({1024, 768});
    auto rowsAt = [](PKaraokeViewBase& view) {
        RowRecorder rows;
        view.DrawRows(rows, kInSecondLine);
        return rows;
    };
    PKaraokeViewBase& mine = *player().karaokeViewObject();
    ASSERT_TRUE(mine.ChordsOn());

    gExternalScreenDisplayType = 1;  // lyrics without chord rows
    player().publicUpdateSubViews();
    EXPECT_FALSE(external()->karaokeView()->ChordsOn());
    EXPECT_TRUE(rowsAt(*external()->karaokeView()).anyText());
    EXPECT_TRUE(mine.ChordsOn()) << "the device itself still shows both";

    gExternalScreenDisplayType = 2;  // chords without lyric text
    player().publicUpdateSubViews();
    const RowRecorder chordsOnly = rowsAt(*external()->karaokeView());
    EXPECT_TRUE(external()->karaokeView()->ChordsOn());
    ASSERT_EQ(chordsOnly.rows.size(), 1u) << "the chord row alone";
    EXPECT_NE(chordsOnly.rows[0].find('G'), std::string::npos);
    EXPECT_GT(rowsAt(mine).rows.size(), 1u);

    // A new display type gives every external screen a new lyrics view.
    const PKaraokeViewBase* old = external()->karaokeView();
    player().options().setKaraokeViewType(1);
    EXPECT_NE(external()->karaokeView(), old);
    EXPECT_EQ(external()->karaokeView()->DisplayType(), 1);
}

TEST_F(LyricsViewsTest, TheSyncTrackHoldsTheTicksOfThePlayerAndTheExternalScreen)
{
    // A narrow external screen lays the lines out otherwise than the player:
    // laid out last, it must not decide when the player's lyrics refresh.
    launchWithSong();
    showLyrics();
    connect({240, 700});
    player().publicUpdateSubViews();

    auto ticksOf = [](const PKaraokeViewBase& view) {
        std::vector<CKaraokeLine> lines = view.Lines();
        return ComputeDisplayTicks(lines);
    };
    const std::vector<int32_t> mine = ticksOf(*player().karaokeViewObject());
    const std::vector<int32_t> theirs = ticksOf(*external()->karaokeView());
    ASSERT_NE(mine, theirs) << "the two layouts differ";
    std::vector<int32_t> expected = mine;
    expected.insert(expected.end(), theirs.begin(), theirs.end());
    for (const auto& chord : gKaraokeModel->chords) expected.push_back(chord->tick);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(SyncTrackTicks(), expected);

    // Without the external screen, its ticks leave with the next layout.
    disconnect(connected.front());
    player().options().setNumberPortraitLines(10);  // the player lays out anew
    std::vector<int32_t> alone = ticksOf(*player().karaokeViewObject());
    for (const auto& chord : gKaraokeModel->chords) alone.push_back(chord->tick);
    std::sort(alone.begin(), alone.end());
    alone.erase(std::unique(alone.begin(), alone.end()), alone.end());
    EXPECT_EQ(SyncTrackTicks(), alone);
}

} // namespace
