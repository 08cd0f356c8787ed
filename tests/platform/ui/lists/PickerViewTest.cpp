/*
 * Tests a picker view's wheels through the touches of a driver and through calls from code. A fake
 * data source and delegate hands out predictable titles and logs each selection it is told of,
 * while the fixture turns a component and row offset into a window point to touch and reads back
 * the title under the selection band. A test sets row height and widths on the fake before the
 * picker is built, then compares selected row, visible title and log. Selections made by code must
 * stay out of the log; those made by dragging, flicking or tapping must enter it once per change.
 */
#include "../UiFixture.h"

#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"

namespace {

// Data source and delegate in one, with fields a test may change. Changing `rows` after the picker
// is built needs a reload before the picker is checked against it.
struct Wheels : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<int> rows = {20, 5};
    // Negative means no answer: the picker then uses kDefaultRowHeight.
    float height = -1;
    std::vector<float> widths;
    Log log;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return static_cast<int>(rows.size()); }
    int numberOfRowsInComponent(ui::PickerView&, int c) override { return rows[c]; }
    float rowHeightForComponent(ui::PickerView&, int) override { return height; }
    float widthForComponent(ui::PickerView&, int c) override
    {
        // A component past the end of `widths` answers -1 and gets a share of what the fixed ones
        // leave.
        return c < static_cast<int>(widths.size()) ? widths[c] : -1;
    }
    std::string titleForRow(ui::PickerView&, int row, int c) override
    {
        // The letter names the component and the number the row, so component 1, row 4 is "B4" and
        // a mix-up between wheels shows in the title.
        return std::string(1, static_cast<char>('A' + c)) + std::to_string(row);
    }
    void didSelectRow(ui::PickerView&, int row, int c) override
    {
        // Component first, then row, the reverse of the argument order: "0:2" is row 2 of the
        // first wheel.
        log.add(std::to_string(c) + ":" + std::to_string(row));
    }
};

class PickerViewTest : public UiFixture {
protected:
    // Called by each test instead of from SetUp, so that a test can set the row height on `wheels`
    // first.
    void make()
    {
        picker = ui::View::make<ui::PickerView>(gfx::Rect{100, 100, 320, 216});
        picker->setDataSource(&wheels);
        picker->setDelegate(&wheels);
        window->addSubview(picker);
        driver->settle();
    }
    // The middle of component `c`'s column, `rowsBelow` rows under the band, in window coordinates.
    gfx::Point wheelPoint(int c, float rowsBelow = 0)
    {
        // The column is found as the parent of the selected row's view, so the component must have
        // a selected row with a live view; an empty component cannot be asked.
        auto col = picker->viewForRow(picker->selectedRowInComponent(c), c)->superview();
        auto f = col->convertRectToView(col->bounds(), nullptr);
        return {f.midX(), f.midY() + rowsBelow * picker->rowSizeForComponent(c).height};
    }
    std::string titleShownInBand(int c)
    {
        // Gives the selected row's title only if that row's view really covers the middle of the
        // column. A selection that changed without the wheel turning comes back as "off-centre" or
        // "none". The null check has to come before wheelPoint, which uses the same view
        // unchecked.
        int row = picker->selectedRowInComponent(c);
        auto v = picker->viewForRow(row, c);
        if (!v) return "none";
        auto band = v->convertRectToView(v->bounds(), nullptr);
        auto p = wheelPoint(c);
        return band.contains(p) ? static_cast<ui::Label&>(*v).text() : "off-centre";
    }
    // Declared before `picker`, so it is destroyed after it: the picker was given plain pointers
    // to it.
    Wheels wheels;
    std::shared_ptr<ui::PickerView> picker;
};

TEST_F(PickerViewTest, ComponentsRowsAndSelectionByCode)
{
    make();
    EXPECT_EQ(picker->numberOfComponents(), 2);
    EXPECT_EQ(picker->numberOfRowsInComponent(0), 20);
    // Components are numbered 0 and 1, so 2 is already out of range: it counts no rows, and asking
    // for its selection gives -1.
    EXPECT_EQ(picker->numberOfRowsInComponent(2), 0);
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(picker->selectedRowInComponent(5), -1);
    EXPECT_EQ(titleShownInBand(0), "A0");
    EXPECT_EQ(titleShownInBand(1), "B0");
    EXPECT_EQ(picker->rowSizeForComponent(0).height, ui::PickerView::kDefaultRowHeight);

    struct Case {
        // With 20 rows the valid range is 0 to 19, so 25 is held to 19 and -3 to 0.
        int row, expected;
    } cases[] = {{7, 7}, {19, 19}, {25, 19}, {-3, 0}};
    for (auto& c : cases) {
        picker->selectRow(c.row, 0, false);
        driver->settle();
        EXPECT_EQ(picker->selectedRowInComponent(0), c.expected) << c.row;
        EXPECT_EQ(titleShownInBand(0), "A" + std::to_string(c.expected)) << c.row;
    }
    picker->selectRow(3, 7, false);  // no such component
    // None of the selections above reached the delegate, since code made them and not a finger.
    EXPECT_EQ(wheels.log.joined(), "");

    // Fewer rows after a reload: the selection stays within them.
    picker->selectRow(4, 1, false);
    // Row 4 was selected and only rows 0 and 1 remain, so the reload must move the selection to 1.
    wheels.rows[1] = 2;
    picker->reloadComponent(1);
    driver->settle();
    EXPECT_EQ(picker->selectedRowInComponent(1), 1);
    EXPECT_EQ(titleShownInBand(1), "B1");
    // One component with no rows: there is nothing to select, which reads as -1 and not as row 0.
    wheels.rows = {0};
    picker->reloadAllComponents();
    driver->settle();
    EXPECT_EQ(picker->numberOfComponents(), 1);
    EXPECT_EQ(picker->selectedRowInComponent(0), -1);
}

TEST_F(PickerViewTest, DraggingSettlesOnTheNearestRow)
{
    // Set before make() so the picker is built with 40-point rows, which the distances below count
    // on.
    wheels.height = 40;
    make();
    // 2.4 rows up: settles on row 2.
    auto p = wheelPoint(0);
    driver->drag(p, {p.x, p.y - 2.4f * 40});
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    EXPECT_EQ(wheels.log.joined(), "0:2");
    driver->settle();
    EXPECT_EQ(titleShownInBand(0), "A2");
    // 2.6 rows further: row 5; far past the end: the last row.
    p = wheelPoint(0);
    // 104 points on from row 2 is 4.6 rows, nearest to 5. The point is taken afresh from the wheel
    // after each settling.
    driver->drag(p, {p.x, p.y - 2.6f * 40});
    p = wheelPoint(0);
    // Each drag is 200 points, or 5 rows: from row 5 to 10, then 15, then 20 held to 19, and the
    // fourth pushes against the end.
    driver->drag({p.x, p.y + 100}, {p.x, p.y - 100});
    driver->drag({p.x, p.y + 100}, {p.x, p.y - 100});
    driver->drag({p.x, p.y + 100}, {p.x, p.y - 100});
    driver->drag({p.x, p.y + 100}, {p.x, p.y - 100});
    EXPECT_EQ(picker->selectedRowInComponent(0), 19);
    EXPECT_EQ(wheels.log.lines.front(), "0:2");
    EXPECT_EQ(wheels.log.lines[1], "0:5");
    EXPECT_EQ(wheels.log.lines.back(), "0:19");
    // The other wheel did not turn.
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
    // A drag that comes back to the same row tells nobody.
    wheels.log.lines.clear();
    p = wheelPoint(1);
    // 15 points is 0.375 of a row, so the wheel falls back to row 0.
    driver->drag(p, {p.x, p.y - 15});
    EXPECT_EQ(wheels.log.joined(), "");
    EXPECT_EQ(picker->selectedRowInComponent(1), 0);
}

TEST_F(PickerViewTest, AFlickedWheelComesToRestOnARow)
{
    wheels.height = 40;
    make();
    auto p = wheelPoint(0);
    int id = driver->touchDown(p);
    for (int i = 1; i <= 3; ++i) {
        driver->advanceMs(10);
        driver->touchMove(id, {p.x, p.y - 11.0f * i});  // 1100 points per second
    }
    driver->touchUp(id);
    // 33 points dragged plus 1100 * 0.35 flung: 418 points, about 10.4 rows.
    EXPECT_EQ(picker->selectedRowInComponent(0), 10);
    // 418 / 40 is 10.45, which rounds to 10. Rows passed on the way are not reported, only the one
    // it rests on.
    EXPECT_EQ(wheels.log.joined(), "0:10");
    driver->settle();
    EXPECT_EQ(titleShownInBand(0), "A10");
}

TEST_F(PickerViewTest, TapOnARowTurnsTheWheelToIt)
{
    make();
    driver->tap(wheelPoint(1, 2));
    EXPECT_EQ(picker->selectedRowInComponent(1), 2);
    driver->tap(wheelPoint(1, 0));  // the selected row: nothing to tell
    // One row above the band; row 2 is selected by now, so this picks row 1.
    driver->tap(wheelPoint(1, -1));
    EXPECT_EQ(wheels.log.joined(), "1:2 1:1");
    // Above the first row there is nothing to choose.
    picker->selectRow(0, 0, false);
    driver->settle();
    driver->tap(wheelPoint(0, -2));
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(wheels.log.joined(), "1:2 1:1");
}

TEST_F(PickerViewTest, WidthsAndRowViews)
{
    // Supplies its own row views and counts how many were built and how many were handed back for
    // reuse.
    struct Views : Wheels {
        int made = 0, reused = 0;
        std::shared_ptr<ui::View> viewForRow(ui::PickerView&, int row, int c, std::shared_ptr<ui::View> reusing) override
        {
            // A null or non-label view gives null here, so a new label is built.
            auto label = std::dynamic_pointer_cast<ui::Label>(reusing);
            if (label) ++reused;
            else {
                ++made;
                label = ui::View::make<ui::Label>(gfx::Rect{});
            }
            label->setText("v" + std::to_string(c) + "." + std::to_string(row));
            return label;
        }
    };
    Views views;
    // Only component 0 has a fixed width; component 1 answers -1.
    views.widths = {200};
    picker = ui::View::make<ui::PickerView>(gfx::Rect{0, 0, 320, 216});
    picker->setDataSource(&views);
    picker->setDelegate(&views);
    window->addSubview(picker);
    driver->settle();
    // The fixed component gets its width, the other the rest; both centred.
    EXPECT_EQ(picker->rowSizeForComponent(0).width, 200);
    // What is left of the 320 points after 16, the gap between the two components and the fixed
    // 200.
    EXPECT_EQ(picker->rowSizeForComponent(1).width, 320 - 16 - ui::PickerView::kComponentGap - 200);
    auto v = picker->viewForRow(0, 0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(static_cast<ui::Label&>(*v).text(), "v0.0");
    int before = views.made;
    picker->selectRow(15, 0, false);
    driver->settle();
    EXPECT_EQ(static_cast<ui::Label&>(*picker->viewForRow(15, 0)).text(), "v0.15");
    EXPECT_GT(views.reused, 0);
    // The jump to row 15 may build a few more labels, but most of the rows it shows must come from
    // those already made.
    EXPECT_LE(views.made - before, 3);
}

} // namespace
