// Settings rows: the switch row sends each flip and greys out when disabled;
// the slider row reports drags to its delegate and keeps the slider still
// under the finger.

#include "widgets/MyTableViewSliderCell.h"
#include "widgets/MyTableViewSwitchCell.h"

#include "support/widgets/WindowFixture.h"

namespace {

// Puts one settings row at a time into the window, works its control with simulated touches and
// checks the control, the row's state and the calls that came out. The switch row reports through
// a callback given when it is made; the slider row reports through a delegate that records what it
// hears. Layout happens when the driver settles, so frames are read only after that. The slider
// tests share a row, a delegate and a layout check from their fixture.
class CellTest : public widgettest::WindowFixture {};

TEST_F(CellTest, SwitchRowSendsEachFlipAndFreezesWhenDisabled)
{
    int changes = 0;
    auto cell = ui::View::make<MyTableViewSwitchCell>("switch", [&](ui::Control&, const ui::Event*) { ++changes; });
    cell->setFrame({0, 100, 400, 44});
    cell->textLabel().setText("Show chords");
    root->view()->addSubview(cell);
    driver->settle();

    // Compares addresses: the accessory has to be the very switch that theSwitch() returns, or
    // taps and state would concern two different controls.
    EXPECT_EQ(cell->accessoryView().get(), &cell->theSwitch());
    EXPECT_EQ(cell->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    ASSERT_TRUE(driver->tapView(cell->theSwitch()));
    EXPECT_TRUE(cell->theSwitch().isOn());
    EXPECT_EQ(changes, 1);

    cell->setEnabled(false);
    EXPECT_FALSE(cell->isEnabled());
    EXPECT_NE(cell->textLabel().textColor(), gfx::Color::black());
    // The result of this tap is not checked, as what counts is that value and counter stay as they
    // were.
    driver->tapView(cell->theSwitch());
    EXPECT_TRUE(cell->theSwitch().isOn());
    EXPECT_EQ(changes, 1);

    cell->setEnabled(true);
    EXPECT_EQ(cell->textLabel().textColor(), gfx::Color::black());
    // The switch goes from on to off and the count from 1 to 2, so the tap made while disabled was
    // dropped and not saved up.
    ASSERT_TRUE(driver->tapView(cell->theSwitch()));
    EXPECT_FALSE(cell->theSwitch().isOn());
    EXPECT_EQ(changes, 2);
}

struct RecordingDelegate : MyTableViewSliderCellDelegate {
    void myTableViewSliderCellEventValueChanged(MyTableViewSliderCell& cell) override
    {
        ++changes;
        // The callback brings only the cell, so the value is read from its slider at the moment of
        // the call.
        lastValue = cell.slider().value();
    }
    void myTableViewSliderCelllEventTouchUp(MyTableViewSliderCell&) override { ++touchUps; }
    int changes = 0, touchUps = 0;
    // Starts below zero, so the later check for a value above 0 can pass only after a report has
    // come in.
    float lastValue = -1;
};

class SliderCellTest : public CellTest {
protected:
    void SetUp() override
    {
        CellTest::SetUp();
        cell = ui::View::make<MyTableViewSliderCell>(ui::TableViewCellStyle::Value1, "slider");
        cell->setFrame({0, 100, 500, 44});
        cell->textLabel().setText("Volume");
        cell->detailTextLabel()->setText("50");
        // The fixture is the delegate's only owner; the cell does not keep it alive, which the
        // test with the gone delegate relies on.
        delegate = std::make_shared<RecordingDelegate>();
        cell->setDelegate(delegate);
        root->view()->addSubview(cell);
        driver->settle();
    }
    // The thumb's place follows from the current value, so it must be asked for again after a
    // drag. The result is in window coordinates, which the null target view stands for and the
    // driver's touches expect.
    gfx::Point thumbCentre() const
    {
        ui::Slider& s = cell->slider();
        gfx::Rect thumb = s.thumbRectForBounds(s.bounds(), s.trackRectForBounds(s.bounds()), s.value());
        return s.convertPointToView(thumb.center(), nullptr);
    }
    // Where the row puts its slider: 15 points clear of both labels.
    void expectSliderBetweenLabels()
    {
        const gfx::Rect text = cell->textLabel().frame();
        const gfx::Rect detail = cell->detailTextLabel()->frame();
        const gfx::Rect s = cell->slider().frame();
        EXPECT_FLOAT_EQ(s.x(), text.maxX() + 15);
        // The 30 is the 15-point gap taken twice. With the label ending at 100 and the value
        // starting at 400, the slider starts at 115, is 270 wide and ends at 385.
        EXPECT_FLOAT_EQ(s.width(), detail.x() - text.maxX() - 30);
        EXPECT_FLOAT_EQ(s.y(), 10);
        EXPECT_FLOAT_EQ(s.height(), 23);
    }
    std::shared_ptr<MyTableViewSliderCell> cell;
    std::shared_ptr<RecordingDelegate> delegate;
};

TEST_F(SliderCellTest, SliderSitsBetweenLabelAndValue)
{
    expectSliderBetweenLabels();
    // The sums above would also hold for a slider squeezed to almost nothing, so a usable width is
    // checked separately.
    EXPECT_GT(cell->slider().frame().width(), 100);
}

TEST_F(SliderCellTest, DragReportsValuesAndLayoutWaitsForTheFingerToLift)
{
    const gfx::Rect before = cell->slider().frame();
    const gfx::Point start = thumbCentre();
    const int id = driver->touchDown(start);
    EXPECT_TRUE(cell->preventSliderLayout());
    driver->touchMove(id, {start.x + 60, start.y});
    // One drag may report more than once, so only a lower bound is checked.
    EXPECT_GE(delegate->changes, 1);
    EXPECT_GT(delegate->lastValue, 0);

    // The value text grows while the finger is down: the slider stays put.
    cell->detailTextLabel()->setText("100 percent");
    // Asks for a layout outright, so that a slider that stays put does so because the row held it
    // and not because no layout was due.
    cell->setNeedsLayout();
    driver->settle();
    EXPECT_EQ(cell->slider().frame(), before);

    driver->touchUp(id);
    EXPECT_FALSE(cell->preventSliderLayout());
    EXPECT_EQ(delegate->touchUps, 1);
    // With the finger up, the layout held back can run; the longer value text takes room from the
    // slider, which gets narrower.
    driver->settle();
    EXPECT_LT(cell->slider().frame().width(), before.width());
    expectSliderBetweenLabels();
}

TEST_F(SliderCellTest, CancelledTouchEndsTheDragAndAGoneDelegateIsLeftAlone)
{
    int id = driver->touchDown(thumbCentre());
    driver->touchCancel(id);
    EXPECT_FALSE(cell->preventSliderLayout());
    // A cancelled touch is reported as a touch up, so the delegate hears of the end of the drag
    // either way.
    EXPECT_EQ(delegate->touchUps, 1);

    // Drops the last owner while the cell is still in use. The drag below must work with nobody to
    // report to and still release the layout hold.
    delegate.reset();
    const gfx::Point start = thumbCentre();
    id = driver->touchDown(start);
    driver->touchMove(id, {start.x + 40, start.y});
    driver->touchUp(id);
    EXPECT_EQ(cell->delegate(), nullptr);
    EXPECT_FALSE(cell->preventSliderLayout());
}

} // namespace
