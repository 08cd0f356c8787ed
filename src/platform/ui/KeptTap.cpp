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
    // A cell is reused for other rows as its table reloads or scrolls: the row is what is kept.
    for (View* v = hit.get(); v; v = v->superview()) {
        auto* cell = dynamic_cast<TableViewCell*>(v);
        auto* table = cell ? dynamic_cast<TableView*>(cell->superview()) : nullptr;
        if (!table) continue;
        if (auto row = table->indexPathForCell(*cell)) {
            tap.mTable = std::static_pointer_cast<TableView>(table->shared_from_this());
            tap.mRow = row;
            tap.mView.reset();
            tap.mPoint = cell->convertPointFromView(windowPoint, nullptr);
            return tap;
        }
    }
    tap.mPoint = hit->convertPointFromView(windowPoint, nullptr);
    return tap;
}

void KeptTap::replay(Window& window) const
{
    window.layoutIfNeeded();
    std::shared_ptr<View> target = mView.lock();
    if (mRow) {
        auto table = mTable.lock();
        if (!table || table->window() != &window || mRow->section >= table->numberOfSections() ||
            mRow->row >= table->numberOfRowsInSection(mRow->section))
            return;
        if (!table->cellForRowAtIndexPath(*mRow)) {
            table->scrollToRowAtIndexPath(*mRow, TableViewScrollPosition::None, false);
            window.layoutIfNeeded();
        }
        target = table->cellForRowAtIndexPath(*mRow);
    }
    if (!target || target->window() != &window) return;
    const gfx::Point p = target->convertPointToView(mPoint, nullptr);
    const double now = fnd::Clock::nowSeconds();
    window.sendTouches({{kKeptTapTouch, TouchPhase::Began, p}}, now);
    window.sendTouches({{kKeptTapTouch, TouchPhase::Ended, p}}, now);
}

} // namespace ui
