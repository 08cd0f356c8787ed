/*
 * Shows a column of buttons over a window and reports the chosen index to a delegate. The titles
 * gathered beforehand become button views only in present, which puts the sheet inside a backdrop
 * covering the window. A tap on a button or on the backdrop goes to pressed, which tells the
 * delegate and then dismisses. Dismissal drops the buttons again, so the same sheet can be shown
 * another time.
 */
#include "platform/ui/ActionSheet.h"

#include "platform/graphics/Context.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace ui {

// A tap on the backdrop around a popover sheet counts as cancel.
class SheetBackdrop : public View {
public:
    using View::View;
    std::function<void()> onTap;
    void touchesEnded(const TouchSet& t, const Event*) override
    {
        // Only a touch that belongs to the backdrop itself counts, not one that a subview owns.
        if (onTap && !t.empty() && t.front()->view().get() == this) onTap();
    }
};

ActionSheet::ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancel,
                         std::string destructive, std::vector<std::string> others)
    : View(gfx::Rect{0, 0, kSheetWidth, 100}), mTitle(std::move(title)), mDelegate(std::move(delegate))
{
    setOpaque(false);
    if (!destructive.empty()) {
        mDestructiveIndex = 0;
        mTitles.push_back(std::move(destructive));
    }
    for (auto& o : others) mTitles.push_back(std::move(o));
    if (!cancel.empty()) {
        // Read before the push, the count is the index the cancel title is about to get: with a
        // destructive title and two others it is 3.
        mCancelIndex = numberOfButtons();
        mTitles.push_back(std::move(cancel));
    }
}

int ActionSheet::addButtonWithTitle(std::string title)
{
    // A title added here lands after cancel, whose index stays as it was. On a visible sheet it
    // has no button until the next present.
    mTitles.push_back(std::move(title));
    return numberOfButtons() - 1;
}

std::string ActionSheet::buttonTitleAtIndex(int i) const
{
    return i >= 0 && i < numberOfButtons() ? mTitles[size_t(i)] : std::string{};
}

std::vector<Button*> ActionSheet::alertButtons() const
{
    std::vector<Button*> out;
    for (auto& b : mButtons) out.push_back(b.get());
    return out;
}

void ActionSheet::showInView(View& view)
{
    if (view.window()) present(*view.window(), std::nullopt);
}

void ActionSheet::showFromRect(gfx::Rect rect, View& view, bool)
{
    if (!view.window()) return;
    // Converting to a null view gives window coordinates, which present expects. Off the iPad the
    // rectangle is ignored and the sheet goes to the bottom.
    if (Device::current().isPad()) present(*view.window(), view.convertRectToView(rect, nullptr));
    else present(*view.window(), std::nullopt);
}

void ActionSheet::showFromBarButtonItem(BarButtonItem& item, bool animated)
{
    auto v = item.view();
    if (v) showFromRect(v->bounds(), *v, animated);
}

void ActionSheet::present(Window& w, std::optional<gfx::Rect> source)
{
    if (mVisible) return;
    auto keep = shared_from_this();
    mVisible = true;
    mPopover = source.has_value();
    mTitleLabel = MakeAlertLabel(*this, mTitle, false);
    std::weak_ptr<View> weak = weak_from_this();
    for (int i = 0; i < numberOfButtons(); ++i) {
        // An index of -1 matches no button, so a sheet without a cancel or destructive title needs
        // no special case.
        const AlertButtonRole role = i == mCancelIndex        ? AlertButtonRole::Cancel
                                     : i == mDestructiveIndex ? AlertButtonRole::Destructive
                                                              : AlertButtonRole::Default;
        // A menu has no button Return presses.
        auto b = MakeAlertButton(*this, mTitles[size_t(i)], role, IsBoldAlertButton(role, i, -1));
        // The popover's cancel button is made and hidden, not left out, so that positions in
        // mButtons keep matching those in mTitles.
        b->setHidden(mPopover && i == mCancelIndex);
        // The sheet owns its buttons, so a strong reference in the action would form a cycle and
        // keep the sheet alive.
        b->addAction([weak, i](Control&, const Event*) {
            if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock())) self->pressed(i);
        }, ControlEventTouchUpInside);
        mButtons.push_back(b);
    }
    auto backdrop = View::make<SheetBackdrop>(w.bounds());
    backdrop->setAutoresizingMask(FlexibleSize);
    backdrop->setBackgroundColor(mPopover ? gfx::Color::clear() : gfx::Color::white(0, 0.4f));
    backdrop->onTap = [weak] {
        // Without a cancel button the delegate receives -1 here.
        if (auto self = std::static_pointer_cast<ActionSheet>(weak.lock())) self->pressed(self->mCancelIndex);
    };
    w.addSubview(backdrop);
    mBackdrop = backdrop;
    // layoutSubviews sets the sheet's height from its contents, so it has to run before the size
    // is read for placement.
    layoutIfNeeded();
    gfx::Size s = bounds().size;
    gfx::Rect area = w.bounds().insetBy(10, 10);
    if (mPopover) {
        setFrame(PlaceBesideSource(s, *source, area, PopoverArrowAny));
    } else {
        // Centred, 8 points above the bottom edge: a sheet 200 high in a window 480 high starts at
        // 272.
        setFrame({w.bounds().midX() - s.width / 2, w.bounds().maxY() - s.height - 8, s.width, s.height});
        setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    }
    backdrop->addSubview(shared_from_this());
}

void ActionSheet::layoutSubviews()
{
    AlertParts parts;
    parts.title = mTitleLabel.get();
    parts.sheet = true;
    for (int i = 0; i < numberOfButtons() && size_t(i) < mButtons.size(); ++i) {
        // The hidden cancel button must not take up room in the column.
        if (mPopover && i == mCancelIndex) continue;
        parts.buttons.push_back(mButtons[size_t(i)].get());
        parts.roles.push_back(i == mCancelIndex ? AlertButtonRole::Cancel : AlertButtonRole::Default);
    }
    float h = LayoutAlertParts(parts, kSheetWidth);
    gfx::Rect b = bounds();
    if (b.height() != h) setBounds({b.origin, {kSheetWidth, h}});
}

void ActionSheet::drawRect(gfx::Context& cx, gfx::Rect)
{
    std::vector<Button*> buttons;
    for (auto& b : mButtons) buttons.push_back(b.get());
    DrawAlertBox(cx, bounds(), buttons, mPopover);
}

void ActionSheet::pressed(int index)
{
    // A delegate may drop the last outside reference to the sheet during the callback; this one
    // keeps it alive to the end.
    auto keep = shared_from_this();
    if (auto d = mDelegate.lock()) d->actionSheetClickedButtonAtIndex(*this, index);
    // If the delegate has already dismissed the sheet in its click callback, mVisible is false and
    // this call does nothing, so the dismissal messages are not sent twice.
    dismissWithClickedButtonIndex(index, true);
}

void ActionSheet::dismissWithClickedButtonIndex(int index, bool)
{
    if (!mVisible) return;
    auto keep = shared_from_this();
    if (auto d = mDelegate.lock()) d->actionSheetWillDismissWithButtonIndex(*this, index);
    mVisible = false;
    removeFromSuperview();
    if (auto b = mBackdrop.lock()) b->removeFromSuperview();
    for (auto& b : mButtons) b->removeFromSuperview();
    mButtons.clear();
    if (mTitleLabel) mTitleLabel->removeFromSuperview();
    // Sent after the teardown with mVisible false, so the delegate may show the sheet again from
    // here.
    if (auto d = mDelegate.lock()) d->actionSheetDidDismissWithButtonIndex(*this, index);
}

} // namespace ui
