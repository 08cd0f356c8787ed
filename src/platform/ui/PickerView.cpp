/*
 * Shows rows from a data source as wheels, with one Column for each component. Loading is lazy: a
 * new data source or delegate only clears mLoaded, and the next layout, reload or selectRow then
 * matches the columns to the source and reloads them. A Column derives its inset, offset and
 * visible rows from its row height, and keeps views only for rows in or next to sight. Drags, taps
 * and wheel notches end in settle, which reports a changed row through userSelected; selectRow
 * goes straight to turnTo and reports nothing.
 */
#include "platform/ui/PickerView.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace ui {

// One wheel: a scroll view whose content is the rows, inset so that the
// first and last rows can reach the middle band.
class PickerView::Column : public ScrollView {
public:
    Column(PickerView& picker, int component) : ScrollView(gfx::Rect{}), mPicker(picker), mComponent(component)
    {
        // Clear, so that the picker's indicator lines, drawn beneath the columns, show through.
        setOpaque(false);
        setBackgroundColor(gfx::Color::clear());
        setShowsVerticalScrollIndicator(false);
    }
    std::string className() const override { return "PickerColumn"; }

    int rows() const { return mRows; }
    float rowHeight() const { return mRowHeight; }
    int selected() const { return mRows > 0 ? mSelected : -1; }

    void reload(int rows, float rowHeight)
    {
        mRows = std::max(0, rows);
        mRowHeight = rowHeight;
        // layoutSubviews only moves a row that already has a view and never refills it, so the
        // views go here to have each row made anew.
        for (auto& [r, v] : mShown) v->removeFromSuperview();
        mShown.clear();
        // Row 5 of a wheel reloaded with 3 rows becomes row 2. The upper bound is held at 0
        // because clamp needs low <= high.
        mSelected = std::clamp(mSelected, 0, std::max(0, mRows - 1));
        fit();
    }
    // Height or rows changed: the insets follow, the selected row stays in the band.
    void fit()
    {
        // Example: a height of 216 with rows of 32 gives an inset of 92, so row 0 is in the band
        // at offset -92. The insets must be set before turnTo, which reads them.
        float inset = std::max(0.0f, (bounds().height() - mRowHeight) / 2);
        setContentInset({inset, 0, inset, 0});
        setContentSize({bounds().width(), mRows * mRowHeight});
        turnTo(mSelected, false);
        setNeedsLayout();
    }
    void turnTo(int row, bool animated)
    {
        if (mRows == 0) return;
        mSelected = std::clamp(row, 0, mRows - 1);
        setContentOffset({0, mSelected * mRowHeight - contentInset().top}, animated);
    }
    std::shared_ptr<View> shown(int row) const
    {
        auto it = mShown.find(row);
        return it == mShown.end() ? nullptr : it->second;
    }

    void layoutSubviews() override
    {
        ScrollView::layoutSubviews();
        auto b = bounds();
        // The bounds origin is the scroll offset. At offset 4 with height 216 and rows of 32, the
        // bounds end at 220, so rows 0 to 7 get views; row 7 begins at 224, just below sight.
        int first = std::max(0, static_cast<int>(std::floor(b.y() / mRowHeight)));
        int last = std::min(mRows - 1, static_cast<int>(std::ceil(b.maxY() / mRowHeight)));
        // Rows that left are taken out first so that their views can serve the rows that came in;
        // spares left over are dropped on return.
        std::vector<std::shared_ptr<View>> spare;
        for (auto it = mShown.begin(); it != mShown.end();) {
            if (it->first < first || it->first > last) {
                it->second->removeFromSuperview();
                spare.push_back(it->second);
                it = mShown.erase(it);
            } else {
                ++it;
            }
        }
        for (int r = first; r <= last; ++r) {
            gfx::Rect f{0, r * mRowHeight, b.width(), mRowHeight};
            if (auto v = shown(r)) {
                v->setFrame(f);
                continue;
            }
            std::shared_ptr<View> reuse;
            if (!spare.empty()) {
                reuse = spare.back();
                spare.pop_back();
            }
            auto v = makeRow(r, reuse);
            v->setFrame(f);
            v->setUserInteractionEnabled(false);
            addSubview(v);
            mShown.emplace(r, v);
        }
    }

    void touchesEnded(const TouchSet& touches, const Event*) override
    {
        if (touches.empty() || mRows == 0) return;
        int row = static_cast<int>(std::floor(touches.front()->locationInView(this).y / mRowHeight));
        if (row < 0 || row >= mRows) return;
        settle(row);
    }

    // One row per notch.
    void scrollByWheel(gfx::Point notches) override
    {
        // Only the direction counts, not the number of notches. turnTo clamps, so a notch past
        // either end reports nothing.
        if (notches.y != 0 && mRows > 0) settle(mSelected + (notches.y > 0 ? -1 : 1));
    }

protected:
    // A flicked wheel comes to rest on a row.
    void notifyWillEndDragging(gfx::Point velocity, gfx::Point& target) override
    {
        // The base class goes first so that the snapping has the last word. Example with inset 92
        // and rows of 32: target 20 gives (20 + 92) / 32 = 3.5, rounded to row 4, so the target
        // becomes 4 * 32 - 92 = 36.
        ScrollView::notifyWillEndDragging(velocity, target);
        target.y = rowAt(target.y) * mRowHeight - contentInset().top;
    }
    void notifyDidEndDragging(bool willDecelerate) override
    {
        ScrollView::notifyDidEndDragging(willDecelerate);
        if (!willDecelerate) settle(rowAt(contentOffset().y));
    }
    void notifyDidEndDecelerating() override
    {
        ScrollView::notifyDidEndDecelerating();
        settle(rowAt(contentOffset().y));
    }

private:
    std::shared_ptr<View> makeRow(int row, std::shared_ptr<View> reuse)
    {
        auto* d = mPicker.mDelegate;
        if (d)
            if (auto v = d->viewForRow(mPicker, row, mComponent, reuse)) return v;
        auto label = std::dynamic_pointer_cast<Label>(reuse);
        if (!label) {
            label = View::make<Label>(gfx::Rect{});
            label->setTextAlignment(gfx::TextAlignment::Center);
            label->setFont(gfx::Font::systemFont(21));
            label->setBackgroundColor(gfx::Color::clear());
            label->setOpaque(false);
        }
        label->setText(d ? d->titleForRow(mPicker, row, mComponent) : std::string());
        return label;
    }
    int rowAt(float offsetY) const
    {
        return std::clamp(static_cast<int>(std::lround((offsetY + contentInset().top) / mRowHeight)), 0,
                          std::max(0, mRows - 1));
    }
    // The wheel comes to rest on `row`; the user chose it.
    void settle(int row)
    {
        int before = mSelected;
        turnTo(row, true);
        // turnTo sets mSelected at once, without waiting for the animation, so the delegate hears
        // right away, and only if the clamped row is a new one.
        if (mSelected != before) mPicker.userSelected(mComponent, mSelected);
    }

    PickerView& mPicker;
    int mComponent;
    int mRows = 0;
    float mRowHeight = kDefaultRowHeight;
    int mSelected = 0;
    std::map<int, std::shared_ptr<View>> mShown;
};

PickerView::PickerView(gfx::Rect frame) : View(frame) { setBackgroundColor(gfx::Color::white()); }

PickerView::~PickerView() = default;

void PickerView::setDataSource(PickerViewDataSource* ds)
{
    mDataSource = ds;
    mLoaded = false;
    setNeedsLayout();
}

void PickerView::setDelegate(PickerViewDelegate* d)
{
    mDelegate = d;
    mLoaded = false;
    setNeedsLayout();
}

void PickerView::load()
{
    // Set before layoutSubviews, which would otherwise call load again without end.
    mLoaded = true;
    int n = mDataSource ? std::max(0, mDataSource->numberOfComponentsInPickerView(*this)) : 0;
    // Columns come and go at the end only, so those that stay keep their component number and
    // selected row.
    while (static_cast<int>(mColumns.size()) > n) {
        mColumns.back()->removeFromSuperview();
        mColumns.pop_back();
    }
    while (static_cast<int>(mColumns.size()) < n) {
        auto c = View::make<Column>(*this, static_cast<int>(mColumns.size()));
        addSubview(c);
        mColumns.push_back(c);
    }
    // The columns need their frames first, as reload works out the insets from their height.
    layoutSubviews();
    for (int i = 0; i < n; ++i) reloadComponent(i);
}

void PickerView::reloadAllComponents()
{
    load();
}

void PickerView::reloadComponent(int component)
{
    if (!mLoaded) load();
    if (component < 0 || component >= numberOfComponents()) return;
    float h = mDelegate ? mDelegate->rowHeightForComponent(*this, component) : -1;
    // Negative, zero, infinite and NaN heights all give the default; the columns divide by this
    // value.
    if (!(std::isfinite(h) && h > 0)) h = kDefaultRowHeight;
    mColumns[component]->reload(mDataSource->numberOfRowsInComponent(*this, component), h);
}

int PickerView::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < numberOfComponents() ? mColumns[component]->rows() : 0;
}

gfx::Size PickerView::rowSizeForComponent(int component) const
{
    if (component < 0 || component >= numberOfComponents()) return {};
    return {mColumns[component]->bounds().width(), mColumns[component]->rowHeight()};
}

int PickerView::selectedRowInComponent(int component) const
{
    return component >= 0 && component < numberOfComponents() ? mColumns[component]->selected() : -1;
}

void PickerView::selectRow(int row, int component, bool animated)
{
    // Loading first lets a row be selected before the first layout, when there is no column yet to
    // hold it.
    if (!mLoaded) load();
    if (component < 0 || component >= numberOfComponents()) return;
    mColumns[component]->turnTo(row, animated);
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) const
{
    return component >= 0 && component < numberOfComponents() ? mColumns[component]->shown(row) : nullptr;
}

void PickerView::userSelected(int component, int row)
{
    if (mDelegate) mDelegate->didSelectRow(*this, row, component);
}

gfx::Rect PickerView::bandRect() const
{
    float h = mColumns.empty() ? kDefaultRowHeight : mColumns.front()->rowHeight();
    return {0, (bounds().height() - h) / 2, bounds().width(), h};
}

void PickerView::layoutSubviews()
{
    View::layoutSubviews();
    if (!mLoaded) {
        load();
        return;
    }
    int n = numberOfComponents();
    if (n == 0) return;
    auto b = bounds();
    std::vector<float> widths(n, -1);
    float fixed = 0;
    int even = 0;
    for (int i = 0; i < n; ++i) {
        float w = mDelegate ? mDelegate->widthForComponent(*this, i) : -1;
        if (std::isfinite(w) && w >= 0) {
            widths[i] = w;
            fixed += w;
        } else {
            ++even;
        }
    }
    // Example: width 320 and three components, one fixed at 100. Room is 320 - 16 - 8 = 296, the
    // other two get (296 - 100) / 2 = 98 each, the total with gaps is 304, and x starts at 8.
    float room = b.width() - 2 * 8 - kComponentGap * (n - 1);
    float share = even ? std::max(0.0f, (room - fixed) / even) : 0;
    float total = kComponentGap * (n - 1);
    for (auto& w : widths) total += (w < 0 ? (w = share) : w);
    float x = (b.width() - total) / 2;
    for (int i = 0; i < n; ++i) {
        auto& c = mColumns[i];
        gfx::Rect f{x, 0, widths[i], b.height()};
        // fit puts the wheel back on its selected row, so it runs only when the frame changed;
        // otherwise any layout pass would undo a drag.
        if (c->frame() != f) {
            c->setFrame(f);
            c->fit();
        }
        x += widths[i] + kComponentGap;
    }
}

void PickerView::drawRect(gfx::Context& cx, gfx::Rect)
{
    if (!mIndicator) return;
    auto band = bandRect();
    cx.setFillColor(gfx::Color::rgb255(200, 199, 204));
    cx.fillRect({0, band.y(), band.width(), 0.5f});
    cx.fillRect({0, band.maxY() - 0.5f, band.width(), 0.5f});
}

} // namespace ui
