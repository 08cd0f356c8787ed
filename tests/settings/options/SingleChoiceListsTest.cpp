// Drives the single-choice option screens on the Settings navigation stack
// through taps on the virtual clock.

#include "settings/SingleChoiceLists.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"
#include "player/PlayerOptions.h"
#include "songmodel/LyricSettings.h"
#include "shell/AppSettings.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/VirtualTime.h"
#include "support/player/PlainMixer.h"
#include "support/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Opens single-choice screens as the Settings stack shows them and checks what a tapped row
// stores, marks and sets off. The fixture presents a navigation controller in an iPad-sized
// window, pushes the screen under test and finds the marked rows by looking at the cells. The
// option or engine value is set before the screen opens, since the mark follows the stored value,
// and is read back after the tap. Time is virtual, so delayed work runs when the driver moves the
// clock. Row numbers and stored values often differ, so the tests check them separately.
class OptionScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
        ui::Device::current().setSystemVersion("9.3");
        ui::SetAnimationsInstant(true);
        window = ui::Window::make({0, 0, 1024, 768});
        driver = std::make_unique<uitest::UiDriver>(*window);
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        driver->settle();
    }
    void TearDown() override
    {
        // The driver works on the window it was built with, so it goes first. The animation switch
        // is global and is put back for the tests that follow.
        driver.reset();
        window.reset();
        ui::SetAnimationsInstant(false);
        fnd::RunLoop::main().runOnce(0);
    }

    // Opens a stand-in Settings screen modally and pushes the option screen on it.
    void open(std::shared_ptr<OptionScreen> s)
    {
        if (root->presentedViewController()) {
            // The rescan after a change of file naming is posted about 100 ms after the tap; 200
            // ms covers it before the screen is dismissed.
            driver->advanceMs(200);  // let a reorganising screen finish
            root->dismissViewController(false);
            driver->settle();
        }
        screen = s;
        settings = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        root->presentViewController(settings, false);
        driver->settle();
        settings->pushViewController(screen, false);
        driver->settle();
    }
    ui::TableView& table() { return *screen->tableView(); }
    void tapRow(int row)
    {
        auto r = table().convertRectToView(table().rectForRowAtIndexPath({0, row}), nullptr);
        driver->tap({r.midX(), r.midY()});
        driver->settle();
    }
    // The rows that show the checkmark, and whether each row's colour agrees with its mark.
    std::vector<int> checkedRows()
    {
        std::vector<int> out;
        for (int row = 0; row < table().numberOfRowsInSection(0); ++row) {
            auto cell = table().cellForRowAtIndexPath({0, row});
            // A row without a cell on hand is skipped, so the list covers just the rows the table
            // can give a cell for.
            if (!cell) continue;
            bool marked = cell->accessoryType() == ui::TableViewCellAccessory::Checkmark;
            EXPECT_EQ(cell->textLabel().textColor(), marked ? kChosenOptionColor : gfx::Color::black()) << "row " << row;
            if (marked) out.push_back(row);
        }
        return out;
    }

    // First member, so it is built before the window and the driver and destroyed after them.
    fndtest::VirtualTime time;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<uitest::UiDriver> driver;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> settings;
    std::shared_ptr<OptionScreen> screen;
};

struct TapCase {
    const char* name;
    std::function<std::shared_ptr<OptionScreen>()> make;
    std::function<void(int)> store;
    std::function<int()> stored;
    // initialValue has to show as a mark on initialRow, or on no row if that is -1; a tap on
    // tappedRow has to store expectedValue.
    int initialValue, initialRow, tappedRow, expectedValue;
};

TEST_F(OptionScreensTest, TapStoresAtOnceAndMovesTheMarkAndColour)
{
    // Value and row are paired in both directions. In the song-end list value 4 sits in row 5 and
    // row 4 stores 5; a lookup that used the row number as the value would fail both checks.
    const TapCase cases[] = {
        {"save edits", MakeWhenToSaveEditsScreen, [](int v) { gWhenToSaveEditFile = v; },
         [] { return gWhenToSaveEditFile; }, 2, 2, 0, 0},
        {"song ends: rows 4 and 5 swap values", MakeWhenSongEndsScreen, [](int v) { gWhenSongEnds = v; },
         [] { return gWhenSongEnds.load(); }, 4, 5, 4, 5},
        {"song ends: an unknown value marks no row", MakeWhenSongEndsScreen, [](int v) { gWhenSongEnds = v; },
         [] { return gWhenSongEnds.load(); }, 9, -1, 0, 0},
        {"display order differs from values", MakeFileDisplayTypeScreen, [](int v) { gFileDisplayType = v; },
         [] { return gFileDisplayType; }, 3, 1, 3, 2},
        {"selecting a song: YES is row 0", MakeWhenSelectingFileScreen, [](int v) { gSelectionStartsPlayback = v; },
         [] { return int(gSelectionStartsPlayback); }, 1, 0, 1, 0},
        {"line break modes 3 5 4", MakeSearchLineBreakModeScreen, [](int v) { gSearchLineBreakMode = v; },
         [] { return gSearchLineBreakMode; }, 5, 1, 2, 4},
        {"start from", MakeStartPlaybackFromScreen, [](int v) { gWhereToStart = v; }, [] { return int(gWhereToStart); },
         0, 0, 2, 2},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.store(c.initialValue);
        open(c.make());
        EXPECT_EQ(checkedRows(), c.initialRow < 0 ? std::vector<int>{} : std::vector<int>{c.initialRow});
        tapRow(c.tappedRow);
        EXPECT_EQ(c.stored(), c.expectedValue);
        EXPECT_EQ(checkedRows(), std::vector<int>{c.tappedRow});
    }
}

TEST_F(OptionScreensTest, DoneClosesTheWholeSettingsScreen)
{
    open(MakeWhenToSaveEditsScreen());
    ASSERT_EQ(root->presentedViewController(), settings);
    ASSERT_TRUE(driver->tapTitle("Done"));
    driver->settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(OptionScreensTest, TappingTheChosenRowRunsNoSideEffect)
{
    fndtest::NotificationRecorder flow(kSetFlowButtonStateNotification);
    fndtest::NotificationRecorder rescan(kRescanFilesNotificationName);
    gSelectionStartsPlayback = true;
    open(MakeWhenSelectingFileScreen());
    tapRow(0);
    EXPECT_EQ(flow.count(), 0u);
    tapRow(1);
    EXPECT_EQ(flow.count(), 1u);

    gFileDisplayType = 0;
    open(MakeFileDisplayTypeScreen());
    tapRow(0);
    EXPECT_FALSE(screen->isBlockedActivityShown());
    // The rescan after a real change comes about 100 ms after the tap, so 500 ms is enough to show
    // a stray one.
    driver->advanceMs(500);
    EXPECT_EQ(rescan.count(), 0u);
}

TEST_F(OptionScreensTest, ReorganisingBlocksTouchesUntilTheRescanIsPosted)
{
    fndtest::NotificationRecorder rescan(kRescanFilesNotificationName);
    gFileDisplayType = 0;
    open(MakeFileDisplayTypeScreen());
    EXPECT_EQ(table().dataSource()->titleForFooterInSection(table(), 0), fnd::Localized("file_name_footer_text"));

    // Rows 0 to 3 stand for the values 0, 3, 1 and 2, so row 2 stores 1 and row 3 stores 2.
    tapRow(2);  // "Sequence Name"
    EXPECT_EQ(gFileDisplayType, 1);
    EXPECT_EQ(table().dataSource()->titleForFooterInSection(table(), 0), fnd::Localized("sequence_name_footer_text"));
    EXPECT_TRUE(screen->isBlockedActivityShown());
    tapRow(3);  // swallowed by the overlay
    EXPECT_EQ(gFileDisplayType, 1);

    // The two steps bracket the delay: nothing after 90 ms, one post by 110.
    driver->advanceMs(90);
    EXPECT_EQ(rescan.count(), 0u);
    driver->advanceMs(20);
    EXPECT_EQ(rescan.count(), 1u);
    EXPECT_EQ(rescan.received()[0].notification.object, nullptr);
    EXPECT_FALSE(screen->isBlockedActivityShown());
    tapRow(3);
    EXPECT_EQ(gFileDisplayType, 2);
}

// The player screen's side with real options over a plain mixer.
struct FakePlayer : OptionPlayerScreen, PlayerOptionsHost, playertest::PlainMixer {
    bool karaoke = false;
    int rebuilds = 0;
    // The options are given this very object for both arguments, so they are tied to its address
    // and must not outlive it.
    PlayerOptions playerOptions{*this, *this};
    // The globals are saved when the player is built and put back by its destructor, so a test has
    // to build the player before it changes them.
    int32_t savedChords = gNumChordsPerLine, savedResolution = gAutoDetectChordResolution;
    FakePlayer() { setting = 0; }
    ~FakePlayer() override
    {
        gNumChordsPerLine = savedChords;
        gAutoDetectChordResolution = savedResolution;
    }

    bool isKaraokeMode() const override { return karaoke; }
    void publicRecomputeAndUpdate() override { ++rebuilds; }
    void publicUpdateSubViews() override {}
    PlayerOptions& options() override { return playerOptions; }
    void recomputeAndUpdate() override {}
    void replaceKaraokeView(int) override {}
};

TEST_F(OptionScreensTest, PlayerScreenSettings)
{
    FakePlayer player;
    gSoloMuteButtonsState = 0;
    player.karaoke = true;
    open(MakeSoloMuteButtonsScreen(player));
    tapRow(3);
    EXPECT_EQ(gSoloMuteButtonsState, 3);
    EXPECT_EQ(player.rebuilds, 0) << "the lyrics view has no mixer to rebuild";
    player.karaoke = false;
    tapRow(1);
    EXPECT_EQ(player.rebuilds, 1);

    gAutoDetectChordResolution = 1;
    open(MakeAutoChordResolutionScreen(player));
    EXPECT_EQ(checkedRows(), std::vector<int>{0});
    tapRow(3);
    EXPECT_EQ(gAutoDetectChordResolution, 8);

    gNumChordsPerLine = 4;
    open(MakeChordsPerLineScreen(player));
    // The row is the number of chords less 2: 4 chords are row 2, and row 5 stores 7.
    EXPECT_EQ(checkedRows(), std::vector<int>{2});
    tapRow(5);
    EXPECT_EQ(gNumChordsPerLine, 7);
}

TEST_F(OptionScreensTest, EngineSettings)
{
    GetPlayerState();
    auto engine = std::make_unique<MySynthEngine>();
    // The row whose value is stored is chosen; a delay no row stands for marks
    // none, and its nearest row still stores its own value.
    for (auto [stored, rows] : {std::pair{15.0, std::vector<int>{}}, std::pair{45.0, std::vector<int>{}},
                                std::pair{20.0, std::vector<int>{7}}, std::pair{double(kDelayForever), std::vector<int>{9}}}) {
        SCOPED_TRACE(stored);
        engine->setDelayBeforePlaybackSec(stored);
        open(MakeDelayBeforePlaybackScreen(*engine));
        EXPECT_EQ(checkedRows(), rows);
    }
    // Row 7 is where 15 would be rounded to, but it is not marked. The tap must still count as a
    // change, or the engine would stay at 15.
    engine->setDelayBeforePlaybackSec(15);
    open(MakeDelayBeforePlaybackScreen(*engine));
    tapRow(7);
    EXPECT_EQ(engine->delayBeforePlaybackSec(), 20.0);
    EXPECT_EQ(checkedRows(), std::vector<int>{7});
    EXPECT_EQ(screen->list().rows.at(6), "10 seconds");

    // The slider form: every observer of the position redraws it.
    int positionChanges = 0;
    auto token = engine->addObserver("position", [&](const fnd::KeyValueChange&) { ++positionChanges; });
    // Starting from false, where row 1 is not the chosen one, makes the tap a real change.
    gTopCueSliderDisplayBars = false;
    open(MakeTopCueSliderDisplayScreen(*engine));
    tapRow(1);
    EXPECT_TRUE(gTopCueSliderDisplayBars);
    EXPECT_GE(positionChanges, 1);

    engine->setDelayBeforePlaybackSec(0);
    open(MakeDelayBeforePlaybackScreen(*engine));
    tapRow(6);
    EXPECT_EQ(engine->delayBeforePlaybackSec(), 10.0);
    // The screen works on the engine by reference, so it is taken off the window before the engine
    // is destroyed; the synth is shut down last.
    root->dismissViewController(false);
    driver->settle();
    screen.reset();
    engine.reset();
    ShutdownOndrelSynth();
}

TEST(OptionMappings, DelayBeforePlaybackRows)
{
    // A delay between two rows goes to the next longer one: 6 gives the row for 10, 21 the row for
    // 30. Beyond 30 it is the last row, and below 0 the first.
    const std::pair<int, int> valueToRow[] = {{0, 0}, {5, 5}, {6, 6}, {10, 6}, {15, 7}, {20, 7}, {21, 8},
                                              {30, 8}, {45, 9}, {kDelayForever, 9}, {-3, 0}};
    for (auto [v, row] : valueToRow) EXPECT_EQ(DelayBeforePlaybackValueToRow(v), row) << v;
    // The way back is exact just for the values listed here: 15 goes to row 7, which returns 20.
    const int rowToValue[] = {0, 1, 2, 3, 4, 5, 10, 20, 30, kDelayForever};
    for (int row = 0; row < 10; ++row) EXPECT_EQ(DelayBeforePlaybackRowToValue(row), rowToValue[row]) << row;
}

TEST(OptionMappings, ValueTexts)
{
    // The argument is the stored value, not the row; a value with no text gives nullopt, even one
    // between valid values such as 3 for the chord resolution.
    EXPECT_EQ(WhenSongEndsToString(5), "Next Song In Queue - Replay Current If Empty Queue");
    EXPECT_EQ(WhenSongEndsToString(6), std::nullopt);
    EXPECT_EQ(SoloMuteButtonsToString(2), "Hide Mute");
    EXPECT_EQ(ExternalScreenSettingsToString(3), std::nullopt);
    EXPECT_EQ(AutoChordResolutionToString(4), "Each Quarter Note Beat");
    EXPECT_EQ(AutoChordResolutionToString(3), std::nullopt);
}

TEST_F(OptionScreensTest, TopBarSecondRowDependsOnTheDevice)
{
    for (auto [device, text] : {std::pair{"ipad", "Big Play Button"}, std::pair{"iphone", "Play and Wait/Auto Buttons"}}) {
        ui::Device::current().setProfile(*ui::Device::profileNamed(device));
        // The screen is made after the switch of device, because its row texts depend on the
        // profile at hand.
        auto s = MakeTopBarContainsScreen();
        EXPECT_EQ(s->list().rows.at(1), text);
    }
    ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
    fndtest::NotificationRecorder posted(kSetFlowOrNextButtonNotification);
    gTopBarContainsLessTransportButtons = false;
    open(MakeTopBarContainsScreen());
    tapRow(1);
    EXPECT_TRUE(gTopBarContainsLessTransportButtons);
    EXPECT_EQ(posted.count(), 1u);
}

TEST_F(OptionScreensTest, RendersAList)
{
    gWhenSongEnds = 1;
    open(MakeWhenSongEndsScreen());
    // This checks that the picture can be drawn and written, not what it shows.
    EXPECT_TRUE(driver->renderPNG(::testing::TempDir() + "option-screen.png"));
}

} // namespace
