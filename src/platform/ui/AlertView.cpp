/*
 * Keeps an alert's texts, button titles and style as plain data, and makes the labels, buttons and
 * fields from them when needed. Most setters only clear mBuilt and ask for layout; the next
 * layoutSubviews, show or textFieldAtIndex then calls rebuild. show puts the alert into a backdrop
 * in a window, and a button's action leads through pressed to dismissWithClickedButtonIndex, which
 * takes both away again. The delegate is held weakly and locked afresh for each call, so it may go
 * away at any time.
 */
#include "platform/ui/AlertView.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

AlertView::AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
                     std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : View(gfx::Rect{0, 0, kAlertWidth, 100}), mTitle(std::move(title)), mMessage(std::move(message)),
      mDelegate(std::move(delegate))
{
    // The drawn box has rounded corners, so the view does not cover its whole bounds.
    setOpaque(false);
    // An empty title means no cancel button: the other titles then start at index 0 and
    // mCancelIndex stays -1.
    if (!cancelButtonTitle.empty()) {
        mButtonTitles.push_back(std::move(cancelButtonTitle));
        mCancelIndex = 0;
    }
    for (auto& t : otherButtonTitles) mButtonTitles.push_back(std::move(t));
}

AlertView::~AlertView() = default;

void AlertView::setTitle(std::string t)
{
    mTitle = std::move(t);
    mBuilt = false;
    setNeedsLayout();
}

void AlertView::setMessage(std::string m)
{
    mMessage = std::move(m);
    mBuilt = false;
    setNeedsLayout();
}

int AlertView::addButtonWithTitle(std::string title)
{
    mButtonTitles.push_back(std::move(title));
    mBuilt = false;
    setNeedsLayout();
    return numberOfButtons() - 1;
}

std::string AlertView::buttonTitleAtIndex(int i) const
{
    return i >= 0 && i < numberOfButtons() ? mButtonTitles[size_t(i)] : std::string{};
}

// An index out of range leaves the alert without a cancel button. The check is against the buttons
// present now, so add the button first.
void AlertView::setCancelButtonIndex(int index)
{
    mCancelIndex = index >= 0 && index < numberOfButtons() ? index : -1;
    mBuilt = false;
    setNeedsLayout();
}

int AlertView::firstOtherButtonIndex() const
{
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != mCancelIndex) return i;
    return -1;
}

void AlertView::setAlertViewStyle(AlertViewStyle s)
{
    mStyle = s;
    mBuilt = false;
    // Rebuilt at once rather than at the next layout, so the fields of the new style exist when
    // this returns.
    rebuild();
}

TextField* AlertView::textFieldAtIndex(int index) const
{
    // After a title or button change the parts are stale, so they are made anew before a field is
    // handed out.
    if (!mBuilt) const_cast<AlertView*>(this)->rebuild();
    return index >= 0 && size_t(index) < mFields.size() ? mFields[size_t(index)].get() : nullptr;
}

std::vector<Button*> AlertView::alertButtons() const
{
    std::vector<Button*> out;
    for (auto& b : mButtons) out.push_back(b.get());
    return out;
}

std::vector<TextField*> AlertView::alertTextFields() const
{
    std::vector<TextField*> out;
    for (auto& f : mFields) out.push_back(f.get());
    return out;
}

int AlertView::escapeButtonIndex() const { return mCancelIndex >= 0 ? mCancelIndex : numberOfButtons() == 1 ? 0 : -1; }

void AlertView::setPreferredButtonIndex(int index)
{
    // Checked against the current buttons, as with the cancel index; a button added later cannot
    // be preferred in advance.
    mPreferredIndex = index >= 0 && index < numberOfButtons() ? index : -1;
    mBuilt = false;  // the button Return presses is the bold one
    setNeedsLayout();
}

// With a cancel button at 0 and another at 1 this gives 1. A lone cancel button has no other
// beside it, so the last line gives 0; without buttons it is -1.
int AlertView::returnButtonIndex() const
{
    if (mPreferredIndex >= 0) return mPreferredIndex;
    const int other = firstOtherButtonIndex();
    return other >= 0 ? other : numberOfButtons() == 1 ? 0 : -1;
}

int AlertView::indexOfButton(const View* v) const
{
    for (size_t i = 0; i < mButtons.size(); ++i)
        if (mButtons[i].get() == v) return static_cast<int>(i);
    return -1;
}

// Replaces the labels and buttons outright but only trims or extends the fields. mNeedsSizing is
// set so that the next layout fits the box to the new content.
void AlertView::rebuild()
{
    mBuilt = true;
    mNeedsSizing = true;
    for (auto& b : mButtons) b->removeFromSuperview();
    mButtons.clear();
    if (mTitleLabel) mTitleLabel->removeFromSuperview();
    if (mMessageLabel) mMessageLabel->removeFromSuperview();
    // Fields keep what was typed across a rebuild.
    size_t wanted = mStyle == AlertViewStyle::Default ? 0 : mStyle == AlertViewStyle::LoginAndPasswordInput ? 2 : 1;
    while (mFields.size() > wanted) {
        mFields.back()->removeFromSuperview();
        mFields.pop_back();
    }
    while (mFields.size() < wanted) {
        // For a new login alert the first pass sees no fields and makes a plain one, "Login"; the
        // second sees one and makes a secure one, "Password".
        bool secure = mStyle == AlertViewStyle::SecureTextInput || mFields.size() == 1;
        mFields.push_back(MakeAlertField(mFields.empty() && wanted == 2 ? "Login" : wanted == 2 ? "Password" : "", secure));
        addSubview(mFields.back());
    }
    mTitleLabel = MakeAlertLabel(*this, mTitle, true);
    mMessageLabel = MakeAlertLabel(*this, mMessage, false);
    // The alert owns its buttons and they own their actions, so a strong pointer here would keep
    // the alert alive for good.
    std::weak_ptr<View> weak = weak_from_this();
    // This index is also what makes a button bold, so the bold button is the one that Return
    // presses.
    const int onReturn = returnButtonIndex();
    for (int i = 0; i < numberOfButtons(); ++i) {
        const AlertButtonRole role = i == mCancelIndex ? AlertButtonRole::Cancel : AlertButtonRole::Default;
        auto b = MakeAlertButton(*this, mButtonTitles[size_t(i)], role, IsBoldAlertButton(role, i, onReturn));
        b->addAction([weak, i](Control&, const Event*) {
            if (auto self = std::static_pointer_cast<AlertView>(weak.lock())) self->pressed(i);
        }, ControlEventTouchUpInside);
        mButtons.push_back(b);
    }
    setNeedsLayout();
}

void AlertView::layoutSubviews()
{
    if (!mBuilt) rebuild();
    AlertParts parts;
    parts.title = mTitleLabel.get();
    parts.message = mMessageLabel.get();
    for (auto& f : mFields) parts.fields.push_back(f.get());
    // Two buttons side by side put the cancel one on the left; more go in
    // rows with the cancel one last.
    std::vector<int> order;
    // With the cancel button at 0 of three, the order is 1, 2, 0; of two, it is 0, 1. Only the
    // display order changes: mButtons and the indexes given to the delegate stay as they were.
    for (int i = 0; i < numberOfButtons(); ++i)
        if (i != mCancelIndex) order.push_back(i);
    if (mCancelIndex >= 0) {
        if (numberOfButtons() == 2) order.insert(order.begin(), mCancelIndex);
        else order.push_back(mCancelIndex);
    }
    for (int i : order) {
        parts.buttons.push_back(mButtons[size_t(i)].get());
        parts.roles.push_back(i == mCancelIndex ? AlertButtonRole::Cancel : AlertButtonRole::Default);
    }
    float h = LayoutAlertParts(parts, kAlertWidth);
    // The box takes its height once per build: a subclass that reshapes it in
    // its own layoutSubviews keeps its shape through later passes.
    if (!mNeedsSizing) return;
    mNeedsSizing = false;
    gfx::Rect b = bounds();
    if (b.height() != h || b.width() != kAlertWidth) {
        // The centre is put back after the resize, so the box grows or shrinks about its middle.
        gfx::Point c = center();
        setBounds({b.origin, {kAlertWidth, h}});
        setCenter(c);
    }
}

void AlertView::drawRect(gfx::Context& cx, gfx::Rect)
{
    std::vector<Button*> buttons;
    for (auto& b : mButtons) buttons.push_back(b.get());
    DrawAlertBox(cx, bounds(), buttons, false);
}

void AlertView::show()
{
    if (mVisible) return;
    auto windows = Window::allWindows();
    Window* w = nullptr;
    for (Window* c : windows)
        if (c->isKeyWindow()) w = c;
    // Without a key window the first window serves; without any window nothing is shown and the
    // delegate hears nothing.
    if (!w && !windows.empty()) w = windows.front();
    if (!w) return;
    // Holds the alert through the delegate calls, which may drop the caller's last reference.
    auto keep = shared_from_this();
    if (auto d = mDelegate.lock()) d->alertViewWillPresent(*this);
    // Comes after will-present, so changes the delegate makes there are taken in.
    if (!mBuilt) rebuild();
    mVisible = true;
    auto backdrop = MakeAlertBackdrop(*w, true);
    backdrop->onTap = mTapBehind;
    mBackdrop = backdrop;
    // The box gets its real height before it is centred in the backdrop.
    layoutIfNeeded();
    setAutoresizingMask(FlexibleMargins);
    backdrop->addSubview(shared_from_this());
    setCenter(backdrop->bounds().center());
    if (!mFields.empty()) mFields.front()->becomeFirstResponder();
    if (auto d = mDelegate.lock()) d->alertViewDidPresent(*this);
}

void AlertView::setTapBehindHandler(std::function<void(gfx::Point)> handler)
{
    mTapBehind = std::move(handler);
    // Reaches a backdrop already on screen; otherwise show hands the stored handler over.
    if (auto backdrop = mBackdrop.lock()) backdrop->onTap = mTapBehind;
}

void AlertView::pressed(int index)
{
    auto keep = shared_from_this();
    if (auto d = mDelegate.lock()) d->alertViewClickedButtonAtIndex(*this, index);
    // If the delegate has already dismissed the alert in the clicked call, mVisible is false and
    // this does nothing.
    dismissWithClickedButtonIndex(index, true);
}

void AlertView::dismissWithClickedButtonIndex(int index, bool)
{
    if (!mVisible) return;
    // Leaving the backdrop drops the reference that kept the alert alive on screen, yet
    // did-dismiss still needs it.
    auto keep = shared_from_this();
    if (auto d = mDelegate.lock()) d->alertViewWillDismissWithButtonIndex(*this, index);
    mVisible = false;
    endEditing(true);
    removeFromSuperview();
    if (auto backdrop = mBackdrop.lock()) backdrop->removeFromSuperview();
    // Visibility and backdrop are both cleared before did-dismiss, so the delegate can call show
    // again from there.
    mBackdrop.reset();
    if (auto d = mDelegate.lock()) d->alertViewDidDismissWithButtonIndex(*this, index);
}

} // namespace ui
