/*
 * Taps the bar, tempo, transpose and signature boxes in a simulated window and checks the picker,
 * the label and the player state that follow. A test usually loads a song with loadSong, adds a
 * box with addBox, taps it, picks a row with chooseRow and reads the label back with shownText.
 * The boxes work on global song and player state, so the tests set the values they depend on
 * before adding a box, and some put them back at the end.
 */
#include "player/widgets/MyLabelPickerBoxes.h"

#include "engine/CueGlobals.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "platform/foundation/NotificationCenter.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"
#include "support/widgets/WindowFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Stands in for the screen that owns the boxes. `transpose` stays empty until a box calls
// setEngineTranspose, so a test can tell no call from a call with 0.
class RecordingHost : public MyLabelPickerHost {
public:
    ui::View* main = nullptr;
    std::optional<int32_t> transpose;
    ui::View* mainScreenView() override { return main; }
    void setEngineTranspose(int32_t t) override { transpose = t; }
};

class LabelPickerBoxes : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        useDevice("iphone");
        ASSERT_TRUE(EnsureSongStore());
    }

    // 8 bars in the signature given, at the tempo given, stopped at `position`.
    void loadSong(int numerator = 4, int denominator = 4, int32_t bpmTimes100 = 12000)
    {
        SongBuilder song;
        song.tempo(kSongStartTick, bpmTimes100).timeSignature(kSongStartTick, numerator, denominator);
        // Bar length in ticks, with 768 to a whole note: 768 for 4/4 and 576 for 3/4. A
        // quarter-note beat is 192.
        int32_t bar = numerator * 768 / denominator;
        song.note(1, kSongStartTick, 96, 0, 60, 100).build();
        PlayerState* ps = GetPlayerState();
        ps->songEnd = kSongStartTick + 8 * bar;
        ps->nextTick = kSongStartTick;
        ps->stopped = 1;
        // Cleared last, so that a later IsSongModified reports what the test did and not the
        // building of the song.
        SetSongModified(0);
    }

    template <typename Box> std::shared_ptr<Box> addBox(gfx::Rect frame = {20, 100, 80, 30})
    {
        // The host needs its main view before the box can be touched, so it is set ahead of the
        // box.
        host.main = root->view().get();
        auto box = std::make_shared<Box>(frame);
        box->setHost(&host);
        root->view()->addSubview(box);
        driver->settle();
        return box;
    }

    // Finds the picker by class name anywhere in the window, and gives null when none is open.
    // Tests use that null to check that a picker has closed.
    ui::PickerView* shownPicker() { return static_cast<ui::PickerView*>(driver->findByClass("PickerView")); }

    void chooseRow(int row)
    {
        ui::PickerView* picker = shownPicker();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(driver->chooseRow(*picker, row));
    }

    // The label takes its text when the box draws, so a redraw is forced and settled before
    // reading it.
    std::string shownText(MyLabelPickerSuperView& box)
    {
        box.setNeedsDisplay();
        driver->settle();
        return box.label()->text();
    }

    RecordingHost host;
};

TEST_F(LabelPickerBoxes, NoSongLoadedTouchDoesNothing)
{
    gSongLoaded = false;
    auto bar = addBox<MyBarcounterView>({10, 100, 80, 30});
    auto tempo = addBox<MyTempoView>({100, 100, 60, 30});
    auto sig = addBox<MySignatureView>({170, 100, 60, 30});
    for (ui::View* v : {static_cast<ui::View*>(bar.get()), static_cast<ui::View*>(tempo.get()), static_cast<ui::View*>(sig.get())}) {
        ASSERT_TRUE(driver->tapView(*v));
        EXPECT_EQ(shownPicker(), nullptr);
    }
    // The signature box answers a touch with an alert when a song is loaded; here there must be
    // none to press.
    EXPECT_FALSE(driver->pressAlertButton("OK"));
}

TEST_F(LabelPickerBoxes, BarPickerHasOneRowPerBarAndLocatesToTheChosenBar)
{
    loadSong();
    // The song end lies 8 whole bars in, which would be row 8 of rows 0 to 7, so the selection has
    // to be held to 7.
    GetPlayerState()->nextTick = GetPlayerState()->songEnd.load();
    auto bar = addBox<MyBarcounterView>();
    ASSERT_TRUE(driver->tapView(*bar));
    ui::PickerView* picker = shownPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 8);
    EXPECT_EQ(picker->selectedRowInComponent(0), 7) << "at the song end the last bar, not one past it";
    EXPECT_EQ(bar->titleForRow(*picker, 2, 0), "Bar 3");

    std::optional<int64_t> located;
    // The chosen position arrives as a tick in the notification. Rows count from 0, so row 2 is
    // "Bar 3" and starts 2 * 768 = 1536 ticks after the song start.
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        kBarCounterViewHasSetNewPlaybackPosition, nullptr,
        [&](const fnd::Notification& n) { located = n.userInfo.toInteger(-1); });
    chooseRow(2);
    EXPECT_EQ(located, kSongStartTick + 2 * 768);
}

TEST_F(LabelPickerBoxes, BarPickerOfASongWithoutBarsIsEmpty)
{
    loadSong();
    // With the end on the start tick there are no bars. The picker still opens, but with no rows
    // and a selection of -1.
    GetPlayerState()->songEnd = kSongStartTick;
    GetPlayerState()->nextTick = kSongStartTick;
    auto bar = addBox<MyBarcounterView>();
    ASSERT_TRUE(driver->tapView(*bar));
    ASSERT_NE(shownPicker(), nullptr);
    EXPECT_EQ(shownPicker()->numberOfRowsInComponent(0), 0);
    EXPECT_EQ(shownPicker()->selectedRowInComponent(0), -1);
}

TEST_F(LabelPickerBoxes, BarCounterShowsBarAndBeat)
{
    loadSong(3, 4);
    // Two full 3/4 bars and one beat, 1344 ticks in, is bar 3, beat 2. The bar is padded to four
    // characters and the beat to three.
    GetPlayerState()->nextTick = kSongStartTick + 2 * 576 + 192;
    auto bar = addBox<MyBarcounterView>();
    EXPECT_EQ(shownText(*bar), "   3  2");
    EXPECT_FALSE(bar->redrawNeeded());
    GetPlayerState()->nextTick = kSongStartTick;
    EXPECT_TRUE(bar->redrawNeeded());

    // While playing the cue slider's position is shown, not the sequencer's.
    GetPlayerState()->stopped = 0;
    // Four bars in gives bar 5, while nextTick still stands at the start and would give bar 1.
    gCuePosition = kSongStartTick + 4 * 576;
    EXPECT_EQ(shownText(*bar), "   5  1");
    GetPlayerState()->stopped = 1;
}

TEST_F(LabelPickerBoxes, TempoWithoutMapSetsTheSongTempoAndKeepsThePercent)
{
    loadSong(4, 4, 12000);
    PlayerState* ps = GetPlayerState();
    ps->tempoMapOn = 0;
    ps->tempoChangePercent = 10;
    auto tempo = addBox<MyTempoView>();
    // The label shows the tempo with the percentage applied: 120 * 1.10 = 132. The picker works on
    // the plain tempo, where row n means n + 1 BPM, so 120 is row 119.
    EXPECT_EQ(shownText(*tempo), "132");

    ASSERT_TRUE(driver->tapView(*tempo));
    ASSERT_NE(shownPicker(), nullptr);
    EXPECT_EQ(shownPicker()->numberOfRowsInComponent(0), 999);
    EXPECT_EQ(shownPicker()->selectedRowInComponent(0), 119);
    EXPECT_EQ(tempo->titleForRow(*shownPicker(), 59, 0), "60 BPM");
    chooseRow(59);
    EXPECT_EQ(gSongTempo, 6000);
    EXPECT_EQ(ps->tempoChangePercent.load(), 10);
    // The rate follows the new tempo with the kept 10 percent: 6000 * 1.10 = 6600 in hundredths of
    // a BPM, shown as 66.
    EXPECT_EQ(ps->rate.load(), static_cast<uint32_t>(ps->rateFactor.load() * 6600));
    EXPECT_TRUE(IsSongModified());
    EXPECT_EQ(shownText(*tempo), "66");
}

TEST_F(LabelPickerBoxes, TempoWithMapChangesThePercentOnly)
{
    loadSong(4, 4, 10000);
    PlayerState* ps = GetPlayerState();
    ps->tempoMapOn = 1;
    ps->tempoChangePercent = 0;
    auto tempo = addBox<MyTempoView>();
    ASSERT_TRUE(driver->tapView(*tempo));
    ASSERT_NE(shownPicker(), nullptr);
    // Rows run from -99 to +99 percent, so row 99 means no change and row 124 means +25. The label
    // then shows 100 * 1.25 = 125, while the song tempo stays at 10000.
    EXPECT_EQ(shownPicker()->numberOfRowsInComponent(0), 199);
    EXPECT_EQ(shownPicker()->selectedRowInComponent(0), 99);
    EXPECT_EQ(tempo->titleForRow(*shownPicker(), 0, 0), "-99 % change");
    chooseRow(99 + 25);
    EXPECT_EQ(ps->tempoChangePercent.load(), 25);
    EXPECT_EQ(gSongTempo, 10000);
    EXPECT_EQ(shownText(*tempo), "125");
}

TEST_F(LabelPickerBoxes, TempoAboveTheLimitShows999)
{
    // 900 BPM raised by 50 percent would be 1350, more than the label shows.
    loadSong(4, 4, 90000);
    GetPlayerState()->tempoMapOn = 0;
    GetPlayerState()->tempoChangePercent = 50;
    auto tempo = addBox<MyTempoView>();
    EXPECT_EQ(shownText(*tempo), "999");
}

TEST_F(LabelPickerBoxes, TransposeStoresTheSongsShareAndShowsTheSum)
{
    loadSong();
    gFileTranspose = -2;
    gCurrentSong->transpose = 0;
    auto transpose = addBox<MyTransposeView>();
    EXPECT_EQ(shownText(*transpose), "-2");
    EXPECT_TRUE(transpose->redrawNeeded());
    ASSERT_TRUE(driver->tapView(*transpose));
    ASSERT_NE(shownPicker(), nullptr);
    // Rows start at -24 semitones, so the shown sum of -2 is row 22.
    EXPECT_EQ(shownPicker()->selectedRowInComponent(0), 22);
    struct Title { int row; const char* text; };
    for (Title t : {Title{25, "1 semitone"}, Title{23, "-1 semitone"}, Title{24, "0 semitones"}, Title{0, "-24 semitones"}})
        EXPECT_EQ(transpose->titleForRow(*shownPicker(), t.row, 0), t.text);
    // Row 27 asks for a sum of +3. The file already gives -2, so the song stores 3 - (-2) = 5; the
    // host also gets this share, not the sum.
    chooseRow(24 + 3);
    EXPECT_EQ(gCurrentSong->transpose.load(), 5);
    EXPECT_EQ(host.transpose, 5);
    EXPECT_TRUE(IsSongModified());
    EXPECT_EQ(shownText(*transpose), "3");
    // Both values are global and would carry over into later tests.
    gFileTranspose = 0;
    gCurrentSong->transpose = 0;
}

TEST_F(LabelPickerBoxes, SignatureShowsTheSignatureAndExplainsOnTouch)
{
    loadSong(3, 4);
    auto sig = addBox<MySignatureView>();
    EXPECT_EQ(shownText(*sig), "3/4");
    ASSERT_TRUE(driver->tapView(*sig));
    EXPECT_EQ(shownPicker(), nullptr);
    EXPECT_NE(driver->findByTitle("The signature setting is not changeable."), nullptr) << driver->dumpTree();
    EXPECT_TRUE(driver->pressAlertButton("OK"));
}

TEST_F(LabelPickerBoxes, PickerClosesOnNotificationAndClosedBoxStaysShut)
{
    loadSong();
    auto transpose = addBox<MyTransposeView>();
    EXPECT_FALSE(transpose->dismissPickerViewIfVisible());
    ASSERT_TRUE(driver->tapView(*transpose));
    ASSERT_TRUE(transpose->isPickerShown());
    fnd::NotificationCenter::defaultCenter().post(kMyDismissPopoverIfNeeded);
    // Gives the picker time to close before the window is searched for it.
    driver->advanceMs(1000);
    EXPECT_FALSE(transpose->isPickerShown());
    EXPECT_EQ(shownPicker(), nullptr);

    ASSERT_TRUE(driver->tapView(*transpose));
    ASSERT_TRUE(transpose->dismissPickerViewIfVisible());
    driver->advanceMs(1000);
    EXPECT_EQ(shownPicker(), nullptr);

    transpose->closeView(true);
    EXPECT_FALSE(transpose->redrawNeeded());
    // An open box would now show 7. The label keeps the "0" of its last drawing, because closeView
    // stops further drawing and touches.
    gFileTranspose = 7;
    EXPECT_EQ(shownText(*transpose), "0") << "a closed box draws nothing";
    gFileTranspose = 0;
    ASSERT_TRUE(driver->tapView(*transpose));
    EXPECT_EQ(shownPicker(), nullptr);
}

TEST_F(LabelPickerBoxes, TapOutsideClosesThePicker)
{
    for (const char* device : {"iphone", "ipad"}) {
        SCOPED_TRACE(device);
        useDevice(device);
        loadSong();
        auto tempo = addBox<MyTempoView>();
        ASSERT_TRUE(driver->tapView(*tempo));
        ASSERT_TRUE(tempo->isPickerShown());
        ASSERT_NE(shownPicker(), nullptr);
        gfx::Rect w = window->bounds();
        // A point 10 in from the bottom right corner, taken from the window's current bounds
        // because the two devices differ in size.
        driver->tap({w.size.width - 10, w.size.height - 10});
        driver->advanceMs(1000);
        EXPECT_FALSE(tempo->isPickerShown());
        EXPECT_EQ(shownPicker(), nullptr);
    }
}

TEST_F(LabelPickerBoxes, RendersFramedBoxWithOpenPicker)
{
    loadSong();
    auto tempo = addBox<MyTempoView>({40, 60, 70, 30});
    ASSERT_TRUE(driver->tapView(*tempo));
    std::string path = std::string(::testing::TempDir()) + "labelpicker.png";
    // Checks only that the window can be rendered and written with the picker open; no pixels are
    // compared.
    EXPECT_TRUE(driver->renderPNG(path));
}

} // namespace
