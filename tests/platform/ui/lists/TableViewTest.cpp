/*
 * Checks tables by what a user and a delegate can observe: geometry, cell reuse, selection,
 * editing, reordering, the section index and the drawn separators. Many tests fill `data` through
 * makeTable, act by touches or direct calls, and settle so that layout catches up before they look
 * at cells, rectangles or the log. Tests that need other answers derive a local struct from Rows
 * and build their own table over it. Many expected numbers come from 44-point rows and 28-point
 * titled headers in plain style.
 */
#include "TableFixture.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

using ui::IndexPath;

class TableViewTest : public TableFixture {};

TEST_F(TableViewTest, GeometryOfSectionsHeadersAndRows)
{
    struct Heights : Rows {
        // A negative height means no wish of its own, so the table falls back to its default; only
        // the middle row of a section is made taller.
        float heightForRowAtIndexPath(ui::TableView&, IndexPath ip) override { return ip.row == 1 ? 100 : -1; }
        float heightForFooterInSection(ui::TableView&, int s) override { return s == 0 ? 12 : -1; }
        std::string titleForFooterInSection(ui::TableView&, int s) override { return s == 0 ? "Foot" : ""; }
    };
    Heights heights;
    // Laid out from the top: header A 0 to 28, rows at 28, 72 and 172, the footer 216 to 228, row
    // b0 228 to 272, and header C 272 to 300 with no rows below it. That gives the content height
    // of 300.
    heights.sections = {{"A", {"a0", "a1", "a2"}}, {"", {"b0"}}, {"C", {}}};
    auto tv = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480});
    tv->setDataSource(&heights);
    tv->setDelegate(&heights);
    window->addSubview(tv);
    driver->settle();

    // Plain: titled header 28, rows 44 unless asked, no header for an untitled section.
    EXPECT_EQ(tv->rectForRowAtIndexPath({0, 0}), (gfx::Rect{0, 28, 320, 44}));
    EXPECT_EQ(tv->rectForRowAtIndexPath({0, 1}), (gfx::Rect{0, 72, 320, 100}));
    EXPECT_EQ(tv->rectForRowAtIndexPath({0, 2}), (gfx::Rect{0, 172, 320, 44}));
    EXPECT_EQ(tv->rectForRowAtIndexPath({1, 0}), (gfx::Rect{0, 228, 320, 44}));
    EXPECT_EQ(tv->rectForHeaderInSection(2), (gfx::Rect{0, 272, 320, 28}));
    EXPECT_EQ(tv->contentSize().height, 300);
    // Paths outside the data give an empty rectangle, both for a row too many and for a missing
    // section.
    EXPECT_EQ(tv->rectForRowAtIndexPath({0, 3}), gfx::Rect{});
    EXPECT_EQ(tv->rectForRowAtIndexPath({5, 0}), gfx::Rect{});

    // Points in header A, on the first line of row 0, just above the end of row 1 at 172, in the
    // footer, in section 1 and in header C. A row owns its top edge, and headers and footers
    // belong to no row.
    struct Hit {
        float y;
        std::optional<IndexPath> ip;
    } hits[] = {{10, std::nullopt}, {28, IndexPath{0, 0}}, {171.5f, IndexPath{0, 1}},
                {220, std::nullopt}, {250, IndexPath{1, 0}}, {290, std::nullopt}};
    for (auto& h : hits) EXPECT_EQ(tv->indexPathForRowAtPoint({5, h.y}), h.ip) << h.y;
    EXPECT_EQ(driver->findByTitle("A") != nullptr, true);
    EXPECT_EQ(driver->findByTitle("C") != nullptr, true);
    auto* footer = driver->findByTitle("Foot");
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->convertRectToView(footer->bounds(), nullptr).y(), 216);

    // Grouped: headers of their own height, footers between sections.
    auto grouped = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Grouped);
    // No delegate is set here, so the heights above are not asked for: row 1 is 44 points and not
    // 100, and the footer has the style's own height. The titles still come through the data
    // source.
    grouped->setDataSource(&heights);
    window->addSubview(grouped);
    driver->settle();
    EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}).y(), 38);
    // Section 0's header 38, three rows 132, its footer 36 and the untitled header's 17 make 223.
    EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}).y(), 38 + 3 * 44 + 36 + 17);  // titled footer, untitled header
    EXPECT_NE(driver->findByTitle("A"), nullptr);  // grouped titles are shown in capitals
}

TEST_F(TableViewTest, HeaderViewsOfTheDelegateAndOfTheTable)
{
    struct Custom : Rows {
        std::shared_ptr<ui::View> viewForHeaderInSection(ui::TableView&, int s) override
        {
            // Null means the delegate has no view of its own for that section.
            if (s != 1) return nullptr;
            // Given no size on purpose: the table has to set the frame that is checked below.
            auto v = ui::View::make<ui::View>(gfx::Rect{});
            v->setTag(77);
            return v;
        }
        // Zero and negative differ: zero removes the header even though the section has a title,
        // -1 leaves the height to the table.
        float heightForHeaderInSection(ui::TableView&, int s) override { return s == 2 ? 0 : -1; }
    } custom;
    custom.sections = {{"", {"a"}}, {"", {"b"}}, {"Hidden", {"c"}}};
    table = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768});
    // Its width of 10 is to be stretched to the table's, while its height of 50 is kept.
    auto top = ui::View::make<ui::View>(gfx::Rect{0, 0, 10, 50});
    table->setTableHeaderView(top);
    table->setDataSource(&custom);
    table->setDelegate(&custom);
    window->addSubview(table);
    driver->settle();
    // The table's header spans the width above the first section.
    EXPECT_EQ(top->frame(), (gfx::Rect{0, 0, 1024, 50}));
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 50);
    // An untitled section with a view of the delegate gets the titled height; a zero height hides a title.
    auto* v = driver->findByTag(77);
    ASSERT_NE(v, nullptr);
    // The 50-point table header and row "a" come first, so this one starts at 94; with 28 points
    // of its own, row "b" starts at 122.
    EXPECT_EQ(v->frame(), (gfx::Rect{0, 94, 1024, 28}));
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 0}).y(), 122);
    EXPECT_EQ(driver->findByTitle("Hidden"), nullptr);
    // Row "b" ends at 122 + 44 = 166, and the hidden header takes no space before row "c".
    EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).y(), 166);
}

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsAndCellsAreReused)
{
    makeTable({200}, ui::TableViewStyle::Plain, false);
    // 768 / 44: rows 0..17 are on screen.
    EXPECT_EQ(table->visibleCells().size(), 18u);
    EXPECT_EQ(data.cellsMade, 18);
    EXPECT_NE(table->cellForRowAtIndexPath({0, 17}), nullptr);
    // A row off screen has no cell, and asking for it answers null instead of building one.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 18}), nullptr);

    // The table can scroll 200 * 44 - 768 = 8032 points, so ten drags of 600 run through many rows
    // without coming to the end.
    for (int i = 0; i < 10; ++i) driver->drag({300, 700}, {300, 100}, 4);
    auto shown = table->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().row, static_cast<int>(table->contentOffset().y / 44));
    // Between row boundaries one row more can show: at offset 43 the view reaches 811, which
    // touches rows 0 to 18.
    EXPECT_LE(shown.size(), 19u);
    // Scrolling made no more cells than fit on screen at once.
    EXPECT_LE(data.cellsMade, 20);
    EXPECT_GT(data.cellsAsked, 100);
    // Every shown cell shows its own row.
    for (auto& ip : shown) EXPECT_EQ(table->cellForRowAtIndexPath(ip)->textLabel().text(), data.name(ip));

    // The last row can be reached and the content ends there.
    table->scrollToRowAtIndexPath({0, 199}, ui::TableViewScrollPosition::None, false);
    driver->settle();
    // 8800 points of rows less the 768 in view, with nothing added below the last row.
    EXPECT_EQ(table->contentOffset().y, 200 * 44 - 768);
    EXPECT_EQ(shownRows().back(), "0.199");
}

TEST_F(TableViewTest, ScrollToRowPositions)
{
    makeTable({100}, ui::TableViewStyle::Plain, false);
    // Row 50 spans 2200 to 2244. Top gives 2200, Middle puts its centre 2222 at 384 for 1838, and
    // Bottom gives 2244 - 768 = 1476. Row 2 at the bottom would need 132 - 768, below zero, so the
    // offset is held at 0.
    struct Case {
        ui::TableViewScrollPosition pos;
        int row;
        float offset;
    } cases[] = {
        {ui::TableViewScrollPosition::Top, 50, 50 * 44},
        {ui::TableViewScrollPosition::Middle, 50, 50 * 44 + 22 - 384},
        {ui::TableViewScrollPosition::Bottom, 50, 51 * 44 - 768},
        {ui::TableViewScrollPosition::Top, 99, 100 * 44 - 768},  // held to the end
        {ui::TableViewScrollPosition::Bottom, 2, 0},
    };
    for (auto& c : cases) {
        table->scrollToRowAtIndexPath({0, c.row}, c.pos, false);
        EXPECT_EQ(table->contentOffset().y, c.offset) << c.row;
    }
    // The last case left the offset at 0, so this shows that a missing row moves nothing.
    table->scrollToRowAtIndexPath({3, 0}, ui::TableViewScrollPosition::Top, false);  // no such row
    EXPECT_EQ(table->contentOffset().y, 0);
}

TEST_F(TableViewTest, TapsSelectThroughTheDelegate)
{
    makeTable({5, 5});
    driver->tap(rowPoint({0, 1}));
    EXPECT_EQ(data.log.joined(), "will-select 0.1 did-select 0.1");
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    data.log.lines.clear();
    driver->tap(rowPoint({1, 2}));
    // The new row is asked about before the old one is given up, so a refusal can leave the old
    // selection alone.
    EXPECT_EQ(data.log.joined(), "will-select 1.2 will-deselect 0.1 did-deselect 0.1 did-select 1.2");
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->isSelected());

    // Refused and redirected selections.
    data.log.lines.clear();
    data.veto = IndexPath{0, 3};
    driver->tap(rowPoint({0, 3}));
    EXPECT_EQ(data.log.joined(), "will-select 0.3");
    // The veto stopped the tap after will-select, and the earlier row is still selected.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{1, 2}));
    data.log.lines.clear();
    data.redirect = {{0, 4}, {0, 0}};
    driver->tap(rowPoint({0, 4}));
    // will-select names the row tapped, did-select the row that the delegate put in its place.
    EXPECT_EQ(data.log.joined(), "will-select 0.4 will-deselect 1.2 did-deselect 1.2 did-select 0.0");
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 0}}));

    // A drag over rows selects nothing.
    data.log.lines.clear();
    // The touch starts on a row, so it has to be told from a tap by its movement.
    driver->drag(rowPoint({1, 4}), rowPoint({0, 2}));
    EXPECT_EQ(data.log.joined(), "");

    // By code: no delegate calls; reloading clears the selection.
    table->setContentOffset({0, 0});
    table->selectRowAtIndexPath(IndexPath{0, 2}, false, ui::TableViewScrollPosition::None);
    table->deselectRowAtIndexPath({0, 2}, false);
    table->selectRowAtIndexPath(IndexPath{1, 1}, false, ui::TableViewScrollPosition::None);
    table->selectRowAtIndexPath(IndexPath{7, 1}, false, ui::TableViewScrollPosition::None);  // no such row
    EXPECT_EQ(data.log.joined(), "");
    // Row {1, 1} was selected just before, so the request for a missing row cleared the selection
    // instead of leaving it.
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    // Selected again to give the reload below something to clear.
    table->selectRowAtIndexPath(IndexPath{1, 1}, false, ui::TableViewScrollPosition::None);
    driver->settle();
    EXPECT_TRUE(table->cellForRowAtIndexPath({1, 1})->isSelected());
    table->reloadData();
    driver->settle();
    EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
    EXPECT_FALSE(table->cellForRowAtIndexPath({1, 1})->isSelected());

    // Selection off.
    table->setAllowsSelection(false);
    // With selection off the delegate is not even asked: there is no will-select either.
    driver->tap(rowPoint({0, 0}));
    EXPECT_EQ(data.log.joined(), "");
}

TEST_F(TableViewTest, ADelegateMayReloadOrRemoveTheTableWhileATapIsDelivered)
{
    // Runs `onSelect` from within didSelect, while the table is still handling the tap. It has to
    // be assigned before the first tap, because calling an empty std::function throws.
    struct Reloading : Rows {
        std::function<void(ui::TableView&)> onSelect;
        void didSelectRowAtIndexPath(ui::TableView& tv, IndexPath ip) override
        {
            Rows::didSelectRowAtIndexPath(tv, ip);
            onSelect(tv);
        }
    } reloading;
    reloading.sections = {{"", {"a", "b", "c"}}};
    table = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768});
    table->setDataSource(&reloading);
    table->setDelegate(&reloading);
    window->addSubview(table);
    driver->settle();
    reloading.onSelect = [&](ui::TableView& tv) {
        // The model grows first, so the reload counts the new row.
        reloading.sections[0].rows.push_back("new");
        tv.reloadData();
    };
    driver->tap(rowPoint({0, 1}));
    driver->settle();
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"a", "b", "c", "new"}));
    // The fixture's `table` still holds a reference, so removal takes the table out of the window
    // without destroying it and its state can be checked below.
    reloading.onSelect = [&](ui::TableView& tv) { tv.removeFromSuperview(); };
    driver->tap(rowPoint({0, 0}));
    driver->settle();
    EXPECT_EQ(table->window(), nullptr);
    // There is no deselect of "b" before "a": the reload during the first tap had already cleared
    // the selection.
    EXPECT_EQ(reloading.log.joined(), "will-select b did-select b will-select a did-select a");
}

TEST_F(TableViewTest, MultipleSelectionToggles)
{
    makeTable({5});
    table->setAllowsMultipleSelection(true);
    driver->tap(rowPoint({0, 1}));
    driver->tap(rowPoint({0, 3}));
    // A tap on a row already selected takes it out of the selection and is reported by the
    // deselect calls alone.
    driver->tap(rowPoint({0, 1}));
    EXPECT_EQ(data.log.joined(), "will-select 0.1 did-select 0.1 will-select 0.3 did-select 0.3 "
                                 "will-deselect 0.1 did-deselect 0.1");
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<IndexPath>{{0, 3}}));
}

TEST_F(TableViewTest, CellsReusedFromThePoolAreClean)
{
    makeTable({100}, ui::TableViewStyle::Plain, false);
    // Keeps a reference to the cell itself, so it can be recognised later when it shows another
    // row.
    auto first = table->cellForRowAtIndexPath({0, 0});
    table->selectRowAtIndexPath(IndexPath{0, 0}, false, ui::TableViewScrollPosition::None);
    first->setAccessoryType(ui::TableViewCellAccessory::Checkmark);
    table->scrollToRowAtIndexPath({0, 60}, ui::TableViewScrollPosition::Top, false);
    driver->settle();
    // The first cell went back to the pool and came out for another row, unselected.
    auto cells = table->visibleCells();
    auto again = std::find(cells.begin(), cells.end(), first);
    // Being among the visible cells again shows that it was reused and not replaced by a new one.
    ASSERT_NE(again, cells.end());
    EXPECT_FALSE((*again)->isSelected());
    EXPECT_NE((*again)->textLabel().text(), "0.0");
    // Back at the top the selected row shows selected again.
    table->setContentOffset({0, 0});
    driver->settle();
    // The selection belongs to the index path and not to the cell, so it outlives the row's time
    // off screen.
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isSelected());
    EXPECT_EQ(table->dequeueReusableCell(""), nullptr);
    // The pool is kept by identifier. Cells here go in under "row", so another name finds none.
    EXPECT_EQ(table->dequeueReusableCell("other"), nullptr);
}

TEST_F(TableViewTest, AReusedCellLaysOutItsNewTexts)
{
    // The first screen reaches only to row 17, so the cells first built are laid out for "x" and
    // must widen their detail label when they come out for row 60.
    data.detail = [](IndexPath ip) { return ip.row < 40 ? std::string("x") : std::string("Internal Software Synth"); };
    makeTable({100}, ui::TableViewStyle::Plain, false);
    driver->settle();
    table->scrollToRowAtIndexPath({0, 60}, ui::TableViewScrollPosition::Top, false);
    driver->settle();
    ASSERT_LT(data.cellsMade, 100) << "the rows further down reuse cells";
    auto cell = table->cellForRowAtIndexPath({0, 60});
    ASSERT_NE(cell, nullptr);
    ui::Label* detail = cell->detailTextLabel();
    // Compares the width the label got with the width its text wants; half a point allows for
    // rounding.
    EXPECT_GE(detail->frame().width() + 0.5f, detail->sizeThatFits({1000, 44}).width) << "the long detail text is not cut";
}

TEST_F(TableViewTest, ReloadRowsAsksForThoseCellsOnly)
{
    makeTable({10});
    int before = data.cellsAsked;
    data.sections[0].rows[2] = "changed";
    // Rows 2 and 9 are both on screen and account for the two extra requests; {4, 4} doesn't exist
    // and is skipped.
    table->reloadRowsAtIndexPaths({{0, 2}, {0, 9}, {4, 4}});
    driver->settle();
    EXPECT_EQ(data.cellsAsked, before + 2);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel().text(), "changed");
}

TEST_F(TableViewTest, DeleteInEditingMode)
{
    makeTable({4});
    // The last row is selected so that the deletion above it has to shift the selection.
    table->selectRowAtIndexPath(IndexPath{0, 3}, false, ui::TableViewScrollPosition::None);
    table->setEditing(true);
    driver->settle();
    for (auto& c : table->visibleCells()) EXPECT_TRUE(c->isEditing());
    // Taps on rows do not select while editing.
    driver->tap(rowPoint({0, 0}));
    EXPECT_EQ(data.log.joined(), "");

    // The minus shows the Delete button; a tap elsewhere puts it away.
    auto cell = table->cellForRowAtIndexPath({0, 1});
    // The middle of the edit control in the cell's own coordinates, with 22 as half the row
    // height. The window point stays good for the second tap, since the row doesn't move in
    // between.
    auto minus = cell->convertPointToView({ui::TableViewCell::kEditControlWidth / 2, 22}, nullptr);
    driver->tap(minus);
    EXPECT_TRUE(cell->showingDeleteConfirmation());
    driver->tap(rowPoint({0, 2}));
    EXPECT_FALSE(cell->showingDeleteConfirmation());
    driver->tap(minus);
    ASSERT_TRUE(driver->tapTitle("Delete"));
    // Showing and dismissing the button committed nothing; only the tap on Delete did, and none of
    // the taps selected a row.
    EXPECT_EQ(data.log.joined(), "commit 0.1");
    driver->settle();
    EXPECT_EQ(shownRows(), (std::vector<std::string>{"0.0", "0.2", "0.3"}));
    // The selected row moved up with its neighbours.
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));

    table->setEditing(false);
    driver->settle();
    for (auto& c : table->visibleCells()) {
        EXPECT_FALSE(c->isEditing());
        EXPECT_FALSE(c->showingDeleteConfirmation());
    }
}

TEST_F(TableViewTest, SwipeToDelete)
{
    makeTable({30});
    // The 3 points down make the movement slightly slanted, as a finger's is; it should still
    // count as sideways.
    auto swipe = [&](IndexPath ip, float dx) {
        auto p = rowPoint(ip);
        driver->drag(p, {p.x + dx, p.y + 3});
    };
    // Without the data source's consent a swipe is an ordinary drag.
    swipe({0, 1}, -200);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());

    data.swipe = true;
    swipe({0, 1}, 200);  // to the right: nothing
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());
    swipe({0, 1}, -200);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());
    // The swipe was not also taken as a scroll, despite its slant.
    EXPECT_EQ(table->contentOffset(), (gfx::Point{0, 0}));
    // Another row's swipe moves the button there; a tap on a row only puts it away.
    swipe({0, 2}, -200);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->showingDeleteConfirmation());
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->showingDeleteConfirmation());
    // The tap is used up by putting the button away: the log stays empty, so row 5 was not
    // selected.
    driver->tap(rowPoint({0, 5}));
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 2})->showingDeleteConfirmation());
    EXPECT_EQ(data.log.joined(), "");
    swipe({0, 2}, -200);
    ASSERT_TRUE(driver->tapTitle("Delete"));
    EXPECT_EQ(data.log.joined(), "commit 0.2");
    EXPECT_EQ(table->numberOfRowsInSection(0), 29);
    // Up and down still scroll.
    auto p = rowPoint({0, 10});
    // Mostly upward, so it scrolls although swiping is allowed. 29 rows and a header make 1304
    // points, leaving 536 to scroll, and the full 200 fits.
    driver->drag(p, {p.x - 20, p.y - 200});
    EXPECT_EQ(table->contentOffset().y, 200);
}

TEST_F(TableViewTest, RowsThatCannotBeEditedShowNoControl)
{
    struct Fixed : Rows {
        // Overrules the style below: row 0 would be given Delete, but ends up with None.
        bool canEditRowAtIndexPath(ui::TableView&, IndexPath ip) override { return ip.row != 0; }
        ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, IndexPath ip) override
        {
            return ip.row == 2 ? ui::TableViewCellEditingStyle::Insert : ui::TableViewCellEditingStyle::Delete;
        }
        void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, IndexPath ip) override
        {
            // Only logs and leaves the rows as they are, so the table has no deletion or insertion
            // to follow.
            log.add(std::string(style == ui::TableViewCellEditingStyle::Insert ? "insert " : "delete ") + name(ip));
        }
    };
    Fixed fixed;
    fixed.sections = {{"", {"r0", "r1", "r2"}}};
    table = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768});
    table->setDataSource(&fixed);
    table->setDelegate(&fixed);
    window->addSubview(table);
    table->setEditing(true);
    driver->settle();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->editingStyle(), ui::TableViewCellEditingStyle::None);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->editingStyle(), ui::TableViewCellEditingStyle::Delete);
    // The plus commits at once.
    driver->tap(table->cellForRowAtIndexPath({0, 2})->convertPointToView({19, 22}, nullptr));
    // An insert needs no confirmation step, unlike a delete.
    EXPECT_EQ(fixed.log.joined(), "insert r2");
}

TEST_F(TableViewTest, DraggingTheGripMovesARow)
{
    makeTable({4, 2});
    data.movable = true;
    table->setEditing(true);
    driver->settle();
    auto grip = [&](IndexPath ip) {
        auto r = table->convertRectToView(table->rectForRowAtIndexPath(ip), nullptr);
        // The middle of the reorder control at the row's right end; a drag started elsewhere on
        // the row would not take hold of it.
        return gfx::Point{r.maxX() - ui::TableViewCell::kReorderWidth / 2, r.midY()};
    };
    // Ten points past the row's middle, which is the line a dragged row has to cross to land after
    // it.
    auto below = [&](IndexPath ip) {
        auto p = grip(ip);
        return gfx::Point{p.x, p.y + 10};
    };
    // Row 0 dropped just below the middle of row 2 lands after it.
    driver->drag(grip({0, 0}), below({0, 2}));
    // The target counts without the dragged row: once 0.0 is out, 0.1 and 0.2 come before it, so
    // it lands at index 2.
    EXPECT_EQ(data.log.joined(), "move 0.0>0.2");
    EXPECT_EQ(table->contentOffset().y, 0);  // the table did not scroll
    driver->settle();
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->textLabel().text(), "0.0");
    // Into the next section.
    data.log.lines.clear();
    // Row 0 of section 1 is passed by its middle, so the row arrives as {1, 1}, between "1.0" and
    // "1.1".
    driver->drag(grip({0, 3}), below({1, 0}));
    EXPECT_EQ(data.log.joined(), "move 0.3>1.1");
    EXPECT_EQ(data.sections[1].rows, (std::vector<std::string>{"1.0", "0.3", "1.1"}));
    // Put back where it was: no call.
    data.log.lines.clear();
    driver->drag(grip({0, 1}), grip({0, 1}));
    EXPECT_EQ(data.log.joined(), "");
    EXPECT_EQ(shownRows().size(), 6u);
}

TEST_F(TableViewTest, RowsMakeRoomForARowDraggedPastThem)
{
    makeTable({5}, ui::TableViewStyle::Plain, false);
    data.movable = true;
    table->setEditing(true);
    driver->settle();
    // Measured rather than written as 44, so the positions below follow the table's row height.
    const float h = table->rectForRowAtIndexPath({0, 0}).height();
    auto rowAt = [&](const std::string& name) {
        // Finds a cell by its text, since index paths are in flux during a drag. The -1 for a row
        // not shown equals none of the expected tops.
        for (const auto& c : table->visibleCells())
            if (c->textLabel().text() == name) return c->frame().y();
        return -1.0f;
    };
    auto gripPoint = [&](float contentY) {
        return table->convertPointToView({1024 - ui::TableViewCell::kReorderWidth / 2, contentY}, nullptr);
    };
    // Taken before the drag, to follow this very cell while the others shift.
    auto dragged = table->cellForRowAtIndexPath({0, 0});
    // The finger stays down between moves, so the layout in the middle of the drag can be looked
    // at.
    const int finger = driver->touchDown(gripPoint(h / 2));
    // Dragged down past the middles of rows 1 and 2: both move up into the room it left.
    driver->touchMove(finger, gripPoint(2 * h + h / 2 + 5));
    driver->settle();
    // A row's text and the top it should have in content coordinates, which with no header are
    // multiples of the row height.
    struct Place {
        const char* row;
        float top;
    };
    // With h = 44 the finger is at 115, past row 2's middle at 110. Rows 1 and 2 go up to 0 and
    // 44, while 3 and 4 stay at 132 and 176.
    for (const Place& p : {Place{"0.1", 0}, Place{"0.2", h}, Place{"0.3", 3 * h}, Place{"0.4", 4 * h}})
        EXPECT_EQ(rowAt(p.row), p.top) << p.row;
    // The place it would land in, under it, is kept open for it.
    EXPECT_EQ(dragged->frame().y(), 2 * h + 5);
    // Each other row must end at or above 88 or begin at or below 132, which leaves one row's
    // height free.
    for (const char* other : {"0.1", "0.2", "0.3", "0.4"}) EXPECT_TRUE(rowAt(other) + h <= 2 * h || rowAt(other) >= 3 * h) << other;
    // Back up to its own place: the rows go back to theirs.
    driver->touchMove(finger, gripPoint(h / 2));
    driver->settle();
    for (const Place& p : {Place{"0.1", h}, Place{"0.2", 2 * h}, Place{"0.3", 3 * h}}) EXPECT_EQ(rowAt(p.row), p.top) << p.row;
    // Let go below row 3: it lands there, and every row stands in its own place.
    driver->touchMove(finger, gripPoint(3 * h + h / 2 + 5));
    driver->touchUp(finger);
    driver->settle();
    EXPECT_EQ(data.log.joined(), "move 0.0>0.3");
    // The cells' frames agree with their index paths again, so no shift from the drag is left
    // over.
    for (int r = 0; r < 5; ++r) EXPECT_EQ(table->cellForRowAtIndexPath({0, r})->frame().y(), r * h) << r;
}

TEST_F(TableViewTest, SectionIndexJumpsToTheSection)
{
    makeTable({10, 10, 10, 10});
    data.indexTitles = {"A", "B", "C", "D"};
    // The titles were set after makeTable had built the table, so it takes a reload to ask for
    // them.
    table->reloadData();
    driver->settle();
    auto* strip = driver->findByClass("TableSectionIndex");
    ASSERT_NE(strip, nullptr);
    auto f = strip->convertRectToView(strip->bounds(), nullptr);
    EXPECT_EQ(f.width(), ui::TableView::kSectionIndexWidth);
    // Titles are stacked 16 points apart around the middle.
    float top = f.midY() - 32;
    // Two titles down and 8 into the third, the middle of "C", which belongs to section 2.
    driver->tap({f.midX(), top + 2 * 16 + 8});
    EXPECT_EQ(table->contentOffset().y, table->rectForSection(2).y());
    // A finger moving down the strip follows the titles, even past its ends; no row is selected.
    int id = driver->touchDown({f.midX(), top + 8});
    // The touch alone jumps, before any movement or release.
    EXPECT_EQ(table->contentOffset().y, 0);
    driver->touchMove(id, {f.midX(), top + 3 * 16 + 8});
    // Each section is 28 + 440 = 468 points, so section 3 starts at 1404, but four sections less
    // the 768 in view allow only 1104. The offset is held there.
    EXPECT_EQ(table->contentOffset().y, std::min(table->rectForSection(3).y(), table->maxContentOffset().y));
    driver->touchUp(id);
    EXPECT_EQ(data.log.joined(), "");
    // The strip stays at the right edge however far the table scrolled.
    f = strip->convertRectToView(strip->bounds(), nullptr);
    EXPECT_EQ(f.x(), 1024 - ui::TableView::kSectionIndexWidth);
    EXPECT_EQ(f.y(), 0);
}

TEST_F(TableViewTest, RowsLeaveRoomForTheSectionIndex)
{
    makeTable({3, 3});
    data.indexTitles = {"A", "B"};
    data.movable = true;
    table->reloadData();
    driver->settle();
    const float indexX = 1024 - ui::TableView::kSectionIndexWidth;
    // The right edge of a view in the table's coordinates, so views at different depths can be
    // compared with the index.
    auto right = [&](const ui::View& v) { return v.convertRectToView(v.bounds(), table.get()).maxX(); };
    auto cell = table->cellForRowAtIndexPath({0, 0});
    // Both ways of having an accessory are tried, a custom view on one row and a built-in type on
    // the next.
    cell->setAccessoryView(ui::View::make<ui::View>(gfx::Rect{0, 0, 20, 20}));
    auto chevron = table->cellForRowAtIndexPath({0, 1});
    chevron->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    driver->settle();
    EXPECT_LE(right(*cell->accessoryView()), indexX);
    EXPECT_LE(right(cell->contentView()), indexX);
    EXPECT_LE(chevron->accessoryFrame().maxX(), indexX);
    // The content must stop short of the chevron too, not just of the index.
    EXPECT_LE(right(chevron->contentView()), chevron->accessoryFrame().x());
    // The reorder grips and the Delete button too.
    table->setEditing(true);
    driver->settle();
    auto* grip = driver->findByClass("TableViewCellReorderControl");
    ASSERT_TRUE(grip);
    EXPECT_LE(right(*grip), indexX);
    cell = table->cellForRowAtIndexPath({0, 1});
    // A tap on the minus brings up the Delete button that is looked for next.
    driver->tap(cell->convertPointToView({ui::TableViewCell::kEditControlWidth / 2, cell->bounds().height() / 2}, nullptr));
    auto* remove = driver->findByTitle("Delete");
    ASSERT_TRUE(remove);
    EXPECT_LE(right(*remove), indexX);
    EXPECT_TRUE(driver->isOnTop(*remove));
    // And so does the table's own header (a search bar): the index begins below it while it shows.
    table->setEditing(false);
    table->setFrame({0, 0, 1024, 200});
    table->setTableHeaderView(ui::View::make<ui::View>(gfx::Rect{0, 0, 1024, 44}));
    driver->settle();
    // Two titles 16 points apart, centred in the strip.
    EXPECT_EQ(table->shownSectionIndex().front().frame.y(), 44 + (156 - 32) / 2);
    table->setContentOffset({0, 100});
    driver->settle();
    // Frames are in content coordinates, so the offset of 100 is part of the result: 100 + 84 =
    // 184.
    EXPECT_EQ(table->shownSectionIndex().front().frame.y(), 100 + (200 - 32) / 2) << "scrolled past it, the whole height";
    table->setContentOffset({0, 0});
    // Without an index the rows have the whole width again.
    for (const auto& c : table->visibleCells()) {
        // Cleared because an accessory would itself keep the content from reaching the right edge
        // checked at the end.
        c->setAccessoryView(nullptr);
        c->setAccessoryType(ui::TableViewCellAccessory::None);
    }
    data.indexTitles.clear();
    table->reloadData();
    driver->settle();
    EXPECT_EQ(right(table->cellForRowAtIndexPath({0, 0})->contentView()), 1024);
}

TEST_F(TableViewTest, AShortIndexLeavesTitlesOutEvenlyAndNeverDrawsThemOverEachOther)
{
    std::vector<int> counts(27, 2);
    makeTable(counts);
    for (char c = 'A'; c <= 'Z'; ++c) data.indexTitles.push_back(std::string(1, c));
    data.indexTitles.push_back("#");
    table->reloadData();
    // Rounded up to whole points, as the least height a title needs if it is not to touch the
    // next.
    const float line = std::ceil(gfx::Font::boldSystemFont(11).lineHeight());
    for (float height : {768.0f, 250.0f, 120.0f, 30.0f}) {
        SCOPED_TRACE(height);
        table->setFrame({0, 0, 1024, height});
        driver->settle();
        const auto shown = table->shownSectionIndex();
        ASSERT_FALSE(shown.empty());
        // Whether the full set fits depends on the font's line height, so the count of 27 is
        // expected only where there is room for it.
        if (27 * line <= height) {
            EXPECT_EQ(shown.size(), 27u);
        }
        EXPECT_EQ(shown.front().text, "A");
        EXPECT_EQ(shown.back().text, "#");
        // Below the first index, so that title 0 also passes the check for strictly rising titles.
        int previous = -1;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].frame.height(), line) << shown[i].text;
            if (i > 0) {
                // The small allowance is for float error in adding up the frames.
                EXPECT_GE(shown[i].frame.y(), shown[i - 1].frame.maxY() - 0.01f) << shown[i].text;
            }
            // Dots carry a title index too, and it must lie between those of their neighbours.
            EXPECT_GT(shown[i].title, previous);
            previous = shown[i].title;
            if (shown[i].text != "\u2022") {
                EXPECT_EQ(shown[i].text, data.indexTitles[shown[i].title]);
            } else {
                // A dot stands for titles left out between two shown ones.
                ASSERT_TRUE(i > 0 && i + 1 < shown.size());
                EXPECT_NE(shown[i - 1].text, "\u2022");
                EXPECT_NE(shown[i + 1].text, "\u2022");
            }
        }
        if (shown.size() < 27u) {
            // Left out evenly: the gaps between shown letters differ by one title at most.
            std::vector<int> kept;
            for (const auto& e : shown)
                if (e.text != "\u2022") kept.push_back(e.title);
            int lo = 27, hi = 0;
            // Smallest and largest step between kept titles. Keeping 0, 3, 5 and 8 gives steps of
            // 3, 2 and 3, so lo is 2 and hi is 3, which passes. The starting values lie outside
            // the possible steps, so the first pair replaces both.
            for (size_t k = 1; k < kept.size(); ++k) lo = std::min(lo, kept[k] - kept[k - 1]), hi = std::max(hi, kept[k] - kept[k - 1]);
            EXPECT_LE(hi - lo, 1);
        }
        // A tap on a shown letter goes to its section.
        const auto& last = shown[shown.size() - 1];
        driver->tap(table->convertPointToView({last.frame.midX(), last.frame.midY()}, nullptr));
        // The last letter stands for section 26 even when few letters are shown; the tap goes by
        // title index and not by place in the strip. Near the end the offset is held to the
        // maximum.
        EXPECT_EQ(table->contentOffset().y, std::min(table->rectForSection(26).y(), table->maxContentOffset().y));
        // Back to the top, so the next height starts from the same offset.
        table->setContentOffset({0, 0});
    }
}

TEST_F(TableViewTest, PlainHeadersStayInView)
{
    makeTable({30, 30});
    // Section 0 is 28 + 30 * 44 = 1348 points long, so at 200 its header would be out of sight if
    // it did not stick.
    table->setContentOffset({0, 200});
    driver->settle();
    auto* header = driver->findByTitle("Section 0");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->convertRectToView(header->bounds(), nullptr).y(), 0);
    // At the end of its section it is pushed up by the next header.
    float next = table->rectForHeaderInSection(1).y();
    // Puts the next header 10 points below the top edge. The sticking one is 28 high, so it has to
    // sit at -18 to make room.
    table->setContentOffset({0, next - 10});
    driver->settle();
    // Looked up afresh, since scrolling may have put the title on another view.
    header = driver->findByTitle("Section 0");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->convertRectToView(header->bounds(), nullptr).y(), -28 + 10);
}

TEST_F(TableViewTest, AnEmptyOrMissingDataSource)
{
    table = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768});
    window->addSubview(table);
    driver->settle();
    EXPECT_EQ(table->numberOfSections(), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    // With no content there is nothing to scroll, so the offset has to be back at 0.
    driver->drag({300, 500}, {300, 100});
    EXPECT_EQ(table->contentOffset().y, 0);

    struct Broken : Rows {
        // A negative count is treated as no rows, so it can't reach the layout as a negative
        // height.
        int numberOfRowsInSection(ui::TableView&, int) override { return -5; }
    } broken;
    broken.sections = {{"", {}}};
    // Setting another data source is enough for the table to load from it; no reloadData is called
    // here.
    table->setDataSource(&broken);
    driver->settle();
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    struct NullCells : Rows {
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, IndexPath) override { return nullptr; }
    } nulls;
    nulls.sections = {{"", {"x"}}};
    table->setDataSource(&nulls);
    driver->settle();
    // The row keeps a cell although the data source gave none, so later code may still count on
    // one per visible row.
    EXPECT_EQ(table->visibleCells().size(), 1u);
}

// At every scale the desktop gives, a row's separator is one pixel of the
// window, whole (neither shared with the row below nor blurred over two),
// and of the grey it shows at one pixel per point: a column of the window
// through the rows shows white and, below each row, one pixel of that grey.
TEST_F(TableViewTest, ARowsSeparatorIsOneWholePixelOfOneGreyAtEveryScale)
{
    // Restores the scale in its destructor, so later tests run at 1 however this one is left.
    struct Back {
        ~Back() { ui::SetHeadlessScale(1); }
    } back;
    data.sections = {{"", {"a", "b", "c", "d"}}};
    // Filled from the first separator found at scale 1, which is why 1.0 has to stay first in the
    // list of scales.
    std::optional<int> greyAtOne;
    for (float scale : {1.0f, 1.25f, 1.5f, 2.0f}) {
        SCOPED_TRACE(scale);
        ui::SetHeadlessScale(scale);
        // Made anew after the scale is set, so that the window and its surface are created at that
        // scale.
        auto w = ui::Window::make({0, 0, 320, 200});
        w->setBackgroundColor(gfx::Color::white());
        // Rows at places no whole pixel starts at, at 1.25 and 1.5.
        auto rows = ui::View::make<ui::TableView>(gfx::Rect{0, 0.3f, 320, 190});
        rows->setDataSource(&data);
        w->addSubview(rows);
        // The fixture's driver belongs to the other window, so this one gets its own.
        uitest::UiDriver drawing(*w);
        drawing.settle();
        auto image = w->surface().makeImage();
        // 200 points in, well to the right of the one-letter titles, so only separators cross the
        // column.
        const int column = int(200 * scale);
        std::vector<std::pair<int, int>> lines;  // first pixel and height of each run of grey
        for (int py = 0; py < image->pixelHeight(); ++py) {
            const int level = int(std::lround(image->pixelColor(column, py).red() * 255));
            // Leaves out white, with one step of 255 allowed for rounding.
            if (level >= 254) continue;
            // A grey pixel right after the last run makes that run longer. Grey at 55 and 56 gives
            // {55, 2}, which the height check below rejects as a separator spread over two pixels.
            if (!lines.empty() && lines.back().first + lines.back().second == py) {
                ++lines.back().second;
                continue;
            }
            lines.push_back({py, 1});
            if (!greyAtOne) greyAtOne = level;
            // Eight steps of 255 allow for small differences in drawing, while a line shared
            // between two pixels would come out clearly lighter.
            EXPECT_NEAR(level, *greyAtOne, 8) << "the separator at pixel " << py;
        }
        // Four rows take 176 of the table's 190 points, so the last separator is inside too; a
        // fifth line would mean one drawn under empty space.
        EXPECT_EQ(lines.size(), 4u) << "one under each row";
        for (const auto& [top, height] : lines) EXPECT_EQ(height, 1) << "the separator at pixel " << top;
    }
}

} // namespace
