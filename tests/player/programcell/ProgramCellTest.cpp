/*
 * Drives the mixer's program cells by touch in a test window and checks the value they store, the
 * name they draw and the picker they open. The fixture builds a melodic and a drum cell, both
 * bound to entries of the player state's shownProgram. A tap on a cell opens a picker, a tap on a
 * picker row writes the cell's value, and the fixture's observers append the reported values to
 * `said`. The player state, the registered screen and the count of touches outlive a single cell,
 * so the state is filled before the cells are built, and observers are dropped before the cells
 * they watch.
 */
#include "engine/PlayerState.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "player/mixer/MyMIDIButtonView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/mixer/MyProgramPickerViewController.h"
#include "player/mixer/ProgramCellScreen.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "support/widgets/WindowFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows are 16 tags apart, so the sixteen channels of one row never run into the next: the solo
// button of channel 3 is 10000 + 16 * 6 + 3 = 10099.
int MixerTag(int row, int channel) { return 10000 + 16 * row + channel; }
constexpr int kSoloRow = 6;

// Two strips' program cells, a melodic channel 3 and the drum channel 9,
// each with its solo button where the mixer puts it.
class ProgramCellTest : public widgettest::WindowFixture, public ProgramCellScreen {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The fill comes before build(), which then puts its own programs into two of the entries;
        // the other way round the fill could overwrite them.
        FillInitialPlayerState(*GetPlayerState());
        build();
    }
    void TearDown() override
    {
        // usePhone() registers this fixture in a static pointer, so it is cleared here or a later
        // test would find a fixture that is gone.
        MyMIDIProgramView::setScreen(nullptr);
        tokens.clear();
        melodic.reset();
        drum.reset();
        WindowFixture::TearDown();
    }
    void build()
    {
        // 42 is Cello, family 5 and instrument 2 (5 * 8 + 2); 25 is the TR-808 kit. Both are set
        // before the observers exist, so `said` starts empty.
        melodicCell = 42;
        drumCell = 25;
        content = ui::View::make(gfx::Rect{0, 100, 400, 500});
        root->view()->addSubview(content);
        melodic = strip(3, 20, melodicCell);
        drum = strip(9, 120, drumCell);
        // Both cells report into the one list, so a test that compares `said` exactly also shows
        // that the other cell stayed quiet.
        tokens.push_back(melodic->addObserver(MyMIDISuperView::kModelValueKey, [this](const fnd::KeyValueChange& c) {
            said.push_back(c.newValue.toInteger());
        }));
        tokens.push_back(drum->addObserver(MyMIDISuperView::kModelValueKey, [this](const fnd::KeyValueChange& c) {
            said.push_back(c.newValue.toInteger());
        }));
        driver->settle();
    }
    std::shared_ptr<MyMIDIProgramView> strip(int channel, float x, MIDIValueCell& cell)
    {
        auto p = ui::View::make<MyMIDIProgramView>(gfx::Rect{x, 20, 80, 30});
        p->setTag(MixerTag(0, channel));
        p->setChannel(channel);
        // The cell gets the address of the player state's own entry, so a choice in the picker can
        // be read back through melodicCell or drumCell.
        p->setModel(&cell);
        content->addSubview(p);
        auto solo = ui::View::make<MyMIDIButtonView>(gfx::Rect{x, 300, 40, 40});
        solo->setTag(MixerTag(kSoloRow, channel));
        content->addSubview(solo);
        return p;
    }
    // The cells again on a phone, whose picker shows in the main screen's view.
    void usePhone()
    {
        // Observers go before the cells, and the cells before the device changes. The screen is
        // registered before build(), so it is in place by the time a new cell is tapped.
        tokens.clear();
        melodic.reset();
        drum.reset();
        useDevice("iphone");
        FillInitialPlayerState(*GetPlayerState());
        MyMIDIProgramView::setScreen(this);
        build();
    }
    ui::View* mainScreenView() override { return root->view().get(); }

    // The window point of a picker row `offset` rows from the selected one.
    gfx::Point pickerRow(MyMIDIProgramView& cell, int component, int offset)
    {
        // Needs an open picker, since the controller is used unchecked. The wheels are taken as
        // equal slices and the selected row as the one at mid-height: with two wheels the x is 1/4
        // or 3/4 of the width, and an offset of -1 is one row height above the middle.
        auto& picker = *cell.pickerController()->programPicker();
        int n = picker.numberOfComponents();
        gfx::Rect b = picker.bounds();
        float x = b.width() * (2 * component + 1) / (2.0f * n);
        float y = b.midY() + offset * picker.rowSizeForComponent(component).height;
        return picker.convertPointToView({x, y}, nullptr);
    }
    void tapCell(MyMIDIProgramView& cell)
    {
        // A failed ASSERT leaves this helper but not the test, which is why several tests assert
        // isPickerVisible() after calling it.
        ASSERT_TRUE(driver->tapView(cell));
        driver->settle();
    }

    std::shared_ptr<ui::View> content;
    std::shared_ptr<MyMIDIProgramView> melodic, drum;
    // References into the player state: assigning to one changes the cell's value without the
    // picker, and no entry in `said` is expected for it.
    MIDIValueCell& melodicCell = GetPlayerState()->shownProgram[3];
    MIDIValueCell& drumCell = GetPlayerState()->shownProgram[9];
    std::vector<int64_t> said;
    std::vector<fnd::ObserverToken> tokens;
};

TEST_F(ProgramCellTest, ShowsProgramOrKitNameForValue)
{
    // Values outside 0 to 127 take the nearest end: 300 reads as 127 and -5 as 0. A drum value
    // without a kit gets a number counted from 1, so 3 shows as "Program 4".
    struct Case {
        int16_t value;
        bool drumChannel;
        const char* shown;
    } cases[] = {
        {0, false, "Ac Gr Piano"}, {127, false, "Gunshot"},   {42, false, "Cello"},
        {25, true, "TR-808"},      {3, true, "Program 4"},    {0, true, "Standard"},
        {127, true, "CM-64"},      {300, false, "Gunshot"},   {-5, true, "Standard"},
    };
    for (const Case& c : cases) {
        auto& cell = c.drumChannel ? *drum : *melodic;
        (c.drumChannel ? drumCell : melodicCell) = c.value;
        // The value was assigned directly, so the test itself marks the cell and has the window
        // draw it before reading the label.
        cell.setNeedsDisplay();
        window->displayIfNeeded();
        EXPECT_EQ(cell.label()->text(), c.shown) << c.value << (c.drumChannel ? " drum" : "");
    }
}

TEST_F(ProgramCellTest, DrumFlagIsReadFromPlaybackStateEachTime)
{
    // The same value 25 names a kit or a melodic program by the flag alone. The cell is neither
    // rebuilt nor redrawn between the two calls, so a remembered flag would fail the second one.
    GetPlayerState()->drumChannels[3] = 1;
    melodicCell = 25;
    EXPECT_EQ(melodic->programName(), "TR-808");
    GetPlayerState()->drumChannels[3] = 0;
    EXPECT_EQ(melodic->programName(), "Ac Guit Steel");
}

TEST_F(ProgramCellTest, MelodicPickerChoosesByFamilyAndInstrument)
{
    tapCell(*melodic);
    ASSERT_TRUE(melodic->isPickerVisible());
    auto& picker = *melodic->pickerController()->programPicker();
    ASSERT_EQ(picker.numberOfComponents(), 2);
    EXPECT_EQ(picker.selectedRowInComponent(0), 5); // Strings
    EXPECT_EQ(picker.selectedRowInComponent(1), 2); // Cello
    EXPECT_GT(picker.frame().width(), 320);
    EXPECT_LE(picker.frame().width(), MyProgramPickerViewController::kMaxNeededWidth + MyProgramPickerViewController::kExtraWidth);

    // One row down on the instrument wheel: 5 * 8 + 3 = 43, reported once.
    driver->tap(pickerRow(*melodic, 1, 1));
    driver->settle();
    EXPECT_EQ(melodicCell, 43);
    EXPECT_EQ(said, (std::vector<int64_t>{43}));
    EXPECT_EQ(melodic->label()->text(), "Contrabass");

    // Moving the family alone changes the program at once, and the second
    // wheel then lists that family's instruments.
    driver->tap(pickerRow(*melodic, 0, -1));
    driver->settle();
    // The instrument wheel keeps its row 3 while the family goes from 5 to 4, so the program
    // becomes 35.
    EXPECT_EQ(melodicCell, 4 * 8 + 3);
    EXPECT_EQ(picker.selectedRowInComponent(0), 4);
    EXPECT_EQ(melodic->titleForRow(picker, 3, 1), "Fretless Bass");
    EXPECT_EQ(said.size(), 2u);
    EXPECT_TRUE(melodic->isPickerVisible());
}

TEST_F(ProgramCellTest, DrumPickerListsKitsThenPrograms)
{
    tapCell(*drum);
    ASSERT_TRUE(drum->isPickerVisible());
    auto& picker = *drum->pickerController()->programPicker();
    ASSERT_EQ(picker.numberOfComponents(), 1);
    // Ten kit rows come first, then the 128 programs from row 10 on.
    EXPECT_EQ(picker.numberOfRowsInComponent(0), 138);
    EXPECT_EQ(picker.frame().width(), MyProgramPickerViewController::kDrumWidth);
    EXPECT_EQ(picker.selectedRowInComponent(0), 4); // TR-808
    EXPECT_EQ(drum->titleForRow(picker, 9, 0), "CM-64");
    EXPECT_EQ(drum->titleForRow(picker, 10, 0), "Standard");
    EXPECT_EQ(drum->titleForRow(picker, 13, 0), "Program 4");

    // Row to program, and the row a value opens on.
    struct Case {
        // From row 10 the program is the row less 10: row 13 is program 3 and row 137 is program
        // 127. Rows 0 to 9 give the kits' own programs, such as 25 for row 4.
        int row, program;
    } cases[] = {{0, 0}, {4, 25}, {9, 127}, {10, 0}, {13, 3}, {137, 127}};
    for (const Case& c : cases) EXPECT_EQ(DrumPickerProgramOfRow(c.row), c.program) << c.row;
    EXPECT_EQ(DrumPickerRowOfProgram(3), 13);
    // Program 127 has two rows, 9 among the kits and 137 among the programs; the kit row wins.
    // Program 3 has no kit and opens on 3 + 10.
    EXPECT_EQ(DrumPickerRowOfProgram(127), 9);

    // Closed before the value changes, so the next tap opens the picker afresh on the row of 8.
    drum->dismissPickerViewIfVisible();
    drumCell = 8; // Room, row 1: "Standard" is one row up
    tapCell(*drum);
    driver->tap(pickerRow(*drum, 0, -1));
    driver->settle();
    EXPECT_EQ(drumCell, 0);
    EXPECT_EQ(said, (std::vector<int64_t>{0}));
    EXPECT_EQ(drum->label()->text(), "Standard");
}

TEST_F(ProgramCellTest, ShownPickerKeepsItsWheelsWhenDrumFlagChanges)
{
    drumCell = 8; // Room
    tapCell(*drum);
    GetPlayerState()->drumChannels[9] = 0; // a new song moves its drums
    auto& picker = *drum->pickerController()->programPicker();
    // The reload makes the picker ask for its wheels and titles again. The answer must still be
    // the single kit wheel it opened with, or the rows would change meaning under the finger.
    picker.reloadAllComponents();
    EXPECT_EQ(picker.numberOfComponents(), 1);
    EXPECT_EQ(drum->titleForRow(picker, 0, 0), "Standard");
    driver->tap(pickerRow(*drum, 0, -1));
    driver->settle();
    // Row 0 is still the Standard kit's row and writes 0, which the cell now names as a melodic
    // program.
    EXPECT_EQ(drumCell, 0);
    EXPECT_EQ(drum->label()->text(), "Ac Gr Piano"); // the cell itself follows the table
}

TEST_F(ProgramCellTest, SimultaneousTouchesOpenOnePicker)
{
    // The first finger's picker covers the window at once, so the second
    // finger lands on a cell only once the mixer has closed it (a layout
    // change) while the first is still down.
    int a = driver->touchDown(melodic->convertPointToView({40, 15}, nullptr));
    driver->settle();
    EXPECT_TRUE(melodic->isPickerVisible());
    EXPECT_TRUE(melodic->dismissPickerViewIfVisible());
    driver->settle();
    int b = driver->touchDown(drum->convertPointToView({40, 15}, nullptr));
    driver->settle();
    // Closing the picker did not end the first touch, so the second makes two, and a touch that is
    // not alone opens nothing.
    EXPECT_EQ(MyMIDIProgramView::touchesInProgress(), 2);
    EXPECT_FALSE(drum->isPickerVisible());
    EXPECT_EQ(driver->findByClass("PickerView"), nullptr);
    driver->touchUp(a);
    // One finger lifts and the other is cancelled: both endings must lower the shared count, or it
    // would stay above zero and block later pickers.
    driver->touchCancel(b);
    driver->settle();
    EXPECT_EQ(MyMIDIProgramView::touchesInProgress(), 0);

    // Once every finger is up, a touch opens a picker again.
    tapCell(*drum);
    EXPECT_TRUE(drum->isPickerVisible());
}

TEST_F(ProgramCellTest, CellRemovedWithFingerDownDoesNotBlockPickers)
{
    // The finger is never lifted in this test, so the removal of the cell has to take its touch
    // off the count.
    driver->touchDown(melodic->convertPointToView({40, 15}, nullptr));
    driver->settle();
    ASSERT_EQ(MyMIDIProgramView::touchesInProgress(), 1);
    melodic->removeFromSuperview();
    // build() adds the melodic cell's token first, so the first one is dropped before its cell
    // goes; the drum's stays.
    tokens.erase(tokens.begin());
    melodic.reset();
    driver->settle();
    EXPECT_EQ(MyMIDIProgramView::touchesInProgress(), 0);
    EXPECT_EQ(driver->findByClass("PickerView"), nullptr);

    tapCell(*drum);
    EXPECT_TRUE(drum->isPickerVisible());
}

TEST_F(ProgramCellTest, PlaybackStartAndLayoutChangesClosePicker)
{
    // With no picker open there is nothing to close, and the result says so.
    EXPECT_FALSE(melodic->dismissPickerViewIfVisible());
    tapCell(*melodic);
    ASSERT_TRUE(melodic->isPickerVisible());
    fnd::NotificationCenter::defaultCenter().post(MyMIDIProgramView::kDismissPopoverNotification);
    driver->settle();
    EXPECT_FALSE(melodic->isPickerVisible());
    EXPECT_EQ(driver->findByClass("PickerView"), nullptr);

    tapCell(*melodic);
    EXPECT_TRUE(melodic->dismissPickerViewIfVisible());
    driver->settle();
    EXPECT_FALSE(melodic->isPickerVisible());
    // Neither way of closing writes a value.
    EXPECT_TRUE(said.empty());
}

TEST_F(ProgramCellTest, DismissedPhonePickerFadesOutOnTheClock)
{
    usePhone();
    tapCell(*melodic);
    // Switched after the tap, so the opening is still instant and the fade alone runs on the
    // clock.
    ui::SetAnimationsInstant(false);
    fnd::NotificationCenter::defaultCenter().post(MyMIDIProgramView::kDismissPopoverNotification);
    EXPECT_FALSE(melodic->isPickerVisible());
    driver->advanceMs(100);
    // The cell already counts its picker as closed, yet the view is in the window until the fade
    // ends: there at 100 ms, gone by 500 ms.
    EXPECT_NE(driver->findByClass("PickerView"), nullptr);
    driver->advanceMs(400);
    EXPECT_EQ(driver->findByClass("PickerView"), nullptr);
}

TEST_F(ProgramCellTest, TapOutsideClosesPickerButSoloButtonPassesThrough)
{
    tapCell(*melodic);
    // The cast relies on strip() giving this tag to a MyMIDIButtonView.
    auto* solo = static_cast<MyMIDIButtonView*>(content->viewWithTag(MixerTag(kSoloRow, 3)).get());
    ASSERT_NE(solo, nullptr);
    ASSERT_TRUE(driver->tapView(*solo));
    driver->settle();
    EXPECT_TRUE(melodic->isPickerVisible());

    // This point is beyond the 400 wide content view, so it hits neither a cell nor a solo button.
    driver->tap({700, 700});
    driver->settle();
    EXPECT_FALSE(melodic->isPickerVisible());
}

TEST_F(ProgramCellTest, PhoneShowsPickerInMainScreenView)
{
    usePhone();
    EXPECT_EQ(melodic->label()->font().size(), 10);

    tapCell(*melodic);
    ASSERT_TRUE(melodic->isPickerVisible());
    auto* shown = driver->findByClass("PickerView");
    ASSERT_NE(shown, nullptr);
    // One row up on the instrument wheel: 42 becomes 41.
    driver->tap(pickerRow(*melodic, 1, -1));
    driver->settle();
    EXPECT_EQ(melodicCell, 41);
    EXPECT_EQ(melodic->label()->text(), "Viola");

    driver->renderPNG(::testing::TempDir() + "program_picker_phone.png");

    // A tap outside closes it and the cell lets its popover go.
    driver->tap({470, 20});
    driver->settle();
    EXPECT_FALSE(melodic->isPickerVisible());
    EXPECT_EQ(driver->findByClass("PickerView"), nullptr);
    EXPECT_EQ(melodicCell, 41);
}

TEST_F(ProgramCellTest, DrawsNameInGreyFrame)
{
    tapCell(*melodic);
    ASSERT_TRUE(driver->renderPNG(::testing::TempDir() + "program_picker.png"));
    melodic->dismissPickerViewIfVisible();
    driver->settle();
    ASSERT_TRUE(driver->renderPNG(::testing::TempDir() + "program_cells.png"));
    EXPECT_EQ(melodic->label()->font().size(), 15);
    // The cell is 80 by 30; the label leaves one point free on the left and right for the frame.
    EXPECT_EQ(melodic->label()->frame(), (gfx::Rect{1, 0, 78, 30}));

    // The frame's left edge in the frame grey, the label's white inside it.
    window->displayIfNeeded();
    auto image = window->surface().makeImage();
    float scale = window->scale();
    // Turns a point in the cell into window points, then into pixels by the window's scale.
    auto at = [&](gfx::Point p) {
        gfx::Point w = melodic->convertPointToView(p, nullptr);
        return image->pixelColor(static_cast<int>(w.x * scale), static_cast<int>(w.y * scale));
    };
    // x = 0.5 is in the one-point margin beside the label, x = 2 inside the label; both are at
    // mid-height, away from the corners.
    gfx::Color edge = at(gfx::Point{0.5f, 15});
    gfx::Color inside = at(gfx::Point{2, 15});
    EXPECT_NEAR(edge.red(), 0.5f, 0.02f);
    EXPECT_NEAR(edge.blue(), 0.5f, 0.02f);
    EXPECT_NEAR(inside.red(), 1.0f, 0.02f);

    tapCell(*drum);
    ASSERT_TRUE(driver->renderPNG(::testing::TempDir() + "drum_picker.png"));
}

} // namespace
