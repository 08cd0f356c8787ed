/*
 * Applies selection and highlight changes to a table view. The member functions reach the table
 * through mTable.lock() and do nothing once it is gone, translating the library's own index paths
 * and styles into those of the ui layer. The free functions work directly on a table they are
 * given, and deselectSelectedRows passes its work on to one of them.
 */
#include "library/QueuedRowTableView.h"

#include "platform/ui/TableView.h"

#include <cstdio>
#include <exception>
#include <vector>

namespace {

ui::TableViewCellSelectionStyle ToUiStyle(CellSelectionStyle style)
{
    switch (style) {
    case CellSelectionStyle::None: return ui::TableViewCellSelectionStyle::None;
    case CellSelectionStyle::Gray: return ui::TableViewCellSelectionStyle::Gray;
    // Blue leaves the switch for the return below, which also serves a value outside the
    // enumeration.
    case CellSelectionStyle::Blue: break;
    }
    return ui::TableViewCellSelectionStyle::Blue;
}

} // namespace

void QueuedRowTableView::deselectRow(IndexPath row, bool animated)
{
    if (auto table = mTable.lock()) table->deselectRowAtIndexPath(ToUiIndexPath(row), animated);
}

void QueuedRowTableView::deselectSelectedRows(bool animated)
{
    if (auto table = mTable.lock()) DeselectAllRows(*table, animated);
}

void QueuedRowTableView::selectRow(IndexPath row, bool animated)
{
    if (auto table = mTable.lock()) table->selectRowAtIndexPath(ToUiIndexPath(row), animated, ui::TableViewScrollPosition::Middle);
}

void QueuedRowTableView::setCellSelectionStyle(IndexPath row, CellSelectionStyle style)
{
    auto table = mTable.lock();
    if (!table) return;
    // The change goes to the cell only; a row that has no cell at this moment is left alone and
    // nothing is remembered for later.
    if (auto cell = table->cellForRowAtIndexPath(ToUiIndexPath(row))) cell->setSelectionStyle(ToUiStyle(style));
}

void QueuedRowTableView::setCellHighlighted(IndexPath row, bool highlighted)
{
    auto table = mTable.lock();
    if (!table) return;
    if (auto cell = table->cellForRowAtIndexPath(ToUiIndexPath(row))) cell->setHighlighted(highlighted);
}

// A standard exception from the selection is logged with the owner's name, row and section and
// goes no further, so the caller carries on without the selection.
void SelectListRow(ui::TableView& table, ui::IndexPath row, bool animated, ui::TableViewScrollPosition position,
                   const char* owner, bool underSearch)
{
    try {
        // Under a search the given position is ignored and None is passed instead.
        table.selectRowAtIndexPath(row, animated, underSearch ? ui::TableViewScrollPosition::None : position);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: selecting row %d of section %d: %s\n", owner, row.row, row.section, e.what());
    }
}

void DeselectRowsOtherThan(ui::TableView& table, ui::IndexPath keep)
{
    // With at most one row selected nothing happens, even if that row is not the one to keep.
    if (table.indexPathsForSelectedRows().size() <= 1) return;
    // Iterates over a copy, because each deselection changes the list the table returns.
    for (const ui::IndexPath& other : std::vector(table.indexPathsForSelectedRows()))
        if (!(other == keep)) table.deselectRowAtIndexPath(other, true);
}

void DeselectAllRows(ui::TableView& table, bool animated)
{
    // A copy: each deselection changes the table's list.
    for (const ui::IndexPath& row : std::vector(table.indexPathsForSelectedRows())) table.deselectRowAtIndexPath(row, animated);
}
