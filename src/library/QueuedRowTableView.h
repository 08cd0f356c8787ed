#pragma once
// A list screen's table as the queued file and the engine see it. The list
// screens keep one for each table they show (their own, a search's results)
// and hand it to the queue; it holds the table weakly, so a table that went
// away makes every call do nothing.

#include "engine/EngineDelegates.h"
#include "platform/ui/IndexPath.h"

#include <memory>

namespace ui {
class TableView;
enum class TableViewScrollPosition;
}

inline ui::IndexPath ToUiIndexPath(IndexPath p) { return {p.section, p.row}; }
inline IndexPath ToEngineIndexPath(ui::IndexPath p) { return {p.section, p.row}; }

// Leaves `keep` the only selected row of a table that allows several.
void DeselectRowsOtherThan(ui::TableView& table, ui::IndexPath keep);
// Leaves no row of the table selected.
void DeselectAllRows(ui::TableView& table, bool animated);

// Selects a row the list screen's model still names; a row the table no longer
// holds is reported for `owner` and changes nothing. A list a search covers
// (`underSearch`: its results or dimming show over it) keeps its place:
// scrolled, it would take the search field, its header, out of sight while
// the search still applies; the end of the search shows the row.
void SelectListRow(ui::TableView& table, ui::IndexPath row, bool animated, ui::TableViewScrollPosition position,
                   const char* owner, bool underSearch);

class QueuedRowTableView final : public QueuedRowTable {
public:
    explicit QueuedRowTableView(std::weak_ptr<ui::TableView> table = {}) : mTable(std::move(table)) {}
    void setTable(std::weak_ptr<ui::TableView> table) { mTable = std::move(table); }
    std::shared_ptr<ui::TableView> table() const { return mTable.lock(); }

    void deselectRow(IndexPath row, bool animated) override;
    void deselectSelectedRows(bool animated) override;
    void selectRow(IndexPath row, bool animated) override;
    void setCellSelectionStyle(IndexPath row, CellSelectionStyle style) override;
    void setCellHighlighted(IndexPath row, bool highlighted) override;

private:
    std::weak_ptr<ui::TableView> mTable;
};
