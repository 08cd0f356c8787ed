#include "platform/ui/KeptTap.h"

#include "platform/foundation/Clock.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The touch the tap is made again with; no finger of the backends has it.
constexpr int kKeptTapTouch = 0x5ED17;

} // namespace

std::optional<KeptTap> KeptTap::at(View& under, gfx::Point windowPoint)
{
    std::shared_ptr<View> hit = under.hitTest(under.convertPointFromView(windowPoint, nullptr), nullptr);
    if (!hit) return std::nullopt;
    KeptTap tap;
    tap.mView = hit;
    tap.mPoint = hit->convertPointFromView(windowPoint, nullptr);
    for (View* v = hit.get(); v; v = v->superview()) {
        auto* table = dynamic_cast<TableView*>(v->superview());
        if (!table) continue;
        auto keep = [&] { tap.mTable = std::static_pointer_cast<TableView>(table->shared_from_this()); };
        // The strip's letters may be laid out anew (another height, other titles): the letter is what is kept.
        if (std::string title = table->sectionIndexTitleAt(table->convertPointFromView(windowPoint, nullptr)); !title.empty()) {
            keep();
            tap.mIndexTitle = std::move(title);
            tap.mView.reset();
            return tap;
        }
        // A cell is reused for other rows as its table reloads or scrolls, and
        // a row's number changes as the list does: what the row stands for is kept.
        auto* cell = dynamic_cast<TableViewCell*>(v);
        const auto row = cell ? table->indexPathForCell(*cell) : std::nullopt;
        if (!row) continue;
        keep();
        tap.mRow = row;
        if (TableViewDataSource* source = table->dataSource()) tap.mRowKey = source->keyForRowAtIndexPath(*table, *row);
        tap.mView.reset();
        tap.mPoint = cell->convertPointFromView(windowPoint, nullptr);
        return tap;
    }
    return tap;
}

std::optional<gfx::Point> KeptTap::placeNow(Window& window) const
{
    if (!mRow && mIndexTitle.empty()) {
        std::shared_ptr<View> target = mView.lock();
        if (!target || target->window() != &window) return std::nullopt;
        return target->convertPointToView(mPoint, nullptr);
    }
    auto table = mTable.lock();
    if (!table || table->window() != &window) return std::nullopt;
    if (!mIndexTitle.empty()) {
        const auto frame = table->sectionIndexFrameOfTitle(mIndexTitle);
        if (!frame) return std::nullopt;
        return table->convertPointToView({frame->midX(), frame->midY()}, nullptr);
    }
    std::optional<IndexPath> row = mRow;
    if (!mRowKey.empty()) {
        TableViewDataSource* source = table->dataSource();
        row = source ? source->indexPathForRowKey(*table, mRowKey, *mRow) : std::nullopt;
    }
    if (!row || row->section >= table->numberOfSections() || row->row >= table->numberOfRowsInSection(row->section))
        return std::nullopt;
    if (!table->cellForRowAtIndexPath(*row)) {
        table->scrollToRowAtIndexPath(*row, TableViewScrollPosition::None, false);
        window.layoutIfNeeded();
    }
    const auto cell = table->cellForRowAtIndexPath(*row);
    if (!cell) return std::nullopt;
    return cell->convertPointToView(mPoint, nullptr);
}

void KeptTap::replay(Window& window) const
{
    window.layoutIfNeeded();
    const auto p = placeNow(window);
    if (!p) return;
    const double now = fnd::Clock::nowSeconds();
    window.sendTouches({{kKeptTapTouch, TouchPhase::Began, *p}}, now);
    window.sendTouches({{kKeptTapTouch, TouchPhase::Ended, *p}}, now);
}

} // namespace ui
