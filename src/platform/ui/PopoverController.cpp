/*
 * Shows a controller's view in a box over a window and takes it down again. present() builds a
 * window-wide Backdrop holding a PopoverBox, with the content below the box's edge. Touches on the
 * backdrop and Escape go to tappedOutside, which asks the delegate and closes with a report;
 * dismissPopoverAnimated, the destructor and a second presentation close without one. The
 * backdrop's link back is weak, so whoever presents must keep the controller alive.
 */
#include "platform/ui/PopoverController.h"

#include "platform/graphics/Context.h"
#include "platform/ui/AlertLayout.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/KeyRouting.h"
#include "platform/ui/Window.h"

namespace ui {

// Catches the touches outside the box. Passthrough views under it still get
// theirs: its hit test lets them through. Escape counts as a tap outside.
class PopoverController::Backdrop : public View, public KeyTarget {
public:
    using View::View;
    bool handleKey(const KeyEvent& key) override
    {
        // Repeats are left alone so that a held Escape asks the delegate once. A first press is
        // consumed even if the delegate refuses.
        if (key.key != Key::Escape || key.repeat) return false;
        if (auto o = owner.lock()) o->tappedOutside({});
        return true;
    }
    std::weak_ptr<PopoverController> owner;
    std::vector<std::weak_ptr<View>> passthrough;
    std::shared_ptr<View> hitTest(gfx::Point p, const Event* e) override
    {
        auto hit = View::hitTest(p, e);
        // A hit in the box or its content stands, so a passthrough view beneath the box gets no
        // touches there.
        if (hit.get() != this) return hit;
        for (auto& w : passthrough)
            if (auto v = w.lock(); v && v->window() && v->window() == window()) {
                gfx::Point q = v->convertPointFromView(convertPointToView(p, nullptr), nullptr);
                if (v->pointInside(q, e)) return nullptr;
            }
        return hit;
    }
    void touchesBegan(const TouchSet& t, const Event*) override
    {
        // Only touches on the backdrop itself: the box's own arrive here through the responder chain.
        if (t.empty() || t.front()->view().get() != this) return;
        if (auto o = owner.lock()) o->tappedOutside(t.front()->locationInView(nullptr));
    }
};

// The box: a rounded white panel that clips its content.
// The box's edge, drawn above the content, which would otherwise cover it.
class PopoverEdge : public View {
public:
    using View::View;
    void drawRect(gfx::Context& cx, gfx::Rect) override
    {
        cx.setStrokeColor(gfx::Color::white(0, 0.25f));
        cx.setLineWidth(1);
        cx.strokeRect(bounds().insetBy(0.5f, 0.5f));
    }
};

class PopoverBox : public View {
public:
    using View::View;
    std::string className() const override { return "PopoverView"; }
    void addEdge()
    {
        auto edge = View::make<PopoverEdge>(bounds());
        edge->setOpaque(false);
        edge->setUserInteractionEnabled(false);
        edge->setAutoresizingMask(FlexibleSize);
        addSubview(edge);
    }
};

PopoverController::PopoverController(std::shared_ptr<ViewController> content) : mContent(std::move(content))
{
    if (mContent) {
        gfx::Size s = mContent->preferredContentSize();
        // Both sides must be positive: 300 by 0 leaves the default of 320 by 480.
        if (s.width > 0 && s.height > 0) mSize = s;
    }
}

PopoverController::~PopoverController()
{
    if (mVisible) close(false);
}

void PopoverController::setContentViewController(std::shared_ptr<ViewController> vc, bool)
{
    bool shown = mVisible;
    if (shown && mContent && mContent->isViewLoaded()) mContent->view()->removeFromSuperview();
    mContent = std::move(vc);
    if (shown && mContent && mBox) {
        auto v = mContent->view();
        v->setFrame(mBox->bounds());
        v->setAutoresizingMask(FlexibleSize);
        mBox->insertSubview(v, 0);
    }
}

void PopoverController::setPopoverContentSize(gfx::Size s, bool)
{
    mSize = s;
    if (mBox) {
        gfx::Rect f = mBox->frame();
        // The source rectangle is not kept, so the top left corner stays and the box grows to the
        // right and down.
        mBox->setFrame({f.origin, s});
    }
}

// The box's frame is in the backdrop's coordinates, which match the window's because the backdrop
// fills it.
gfx::Rect PopoverController::popoverFrame() const { return mBox && mVisible ? mBox->frame() : gfx::Rect{}; }

void PopoverController::presentPopoverFromRect(gfx::Rect rect, View& view, unsigned arrows, bool)
{
    if (!view.window()) return;
    present(*view.window(), view.convertRectToView(rect, nullptr), arrows);
}

void PopoverController::presentPopoverFromBarButtonItem(BarButtonItem& item, unsigned arrows, bool)
{
    auto v = item.view();
    if (!v || !v->window()) return;
    // The item's own bar passes touches through, as on the platform.
    if (auto* bar = v->superview()) mPassthrough.push_back(bar->weak_from_this());
    // The bar must be in mPassthrough by now, as present() copies the list into the backdrop.
    present(*v->window(), v->convertRectToView(v->bounds(), nullptr), arrows);
}

void PopoverController::present(Window& w, gfx::Rect source, unsigned arrows)
{
    if (mVisible) close(false);
    auto backdrop = View::make<Backdrop>(w.bounds());
    backdrop->setAutoresizingMask(FlexibleSize);
    backdrop->owner = weak_from_this();
    backdrop->passthrough = mPassthrough;
    mBackdrop = backdrop;
    auto box = View::make<PopoverBox>(PlaceBesideSource(mSize, source, w.bounds().insetBy(10, 10), arrows));
    box->addEdge();
    mBox = box;
    mBox->setClipsToBounds(true);
    mBox->setBackgroundColor(gfx::Color::white());
    w.addSubview(mBackdrop);
    mVisible = true;
    if (mContent) {
        auto v = mContent->view();
        v->setFrame(mBox->bounds());
        v->setAutoresizingMask(FlexibleSize);
        // The content's view enters the window between the begin and end calls, when the box joins
        // the backdrop.
        mContent->beginAppearanceTransition(true, false);
        mBox->insertSubview(v, 0);
        mBackdrop->addSubview(mBox);
        mContent->endAppearanceTransition();
    } else {
        mBackdrop->addSubview(mBox);
    }
}

void PopoverController::tappedOutside(gfx::Point)
{
    // The delegate may let go of the last reference to this controller in either callback; keep
    // holds it until close returns.
    auto keep = shared_from_this();
    auto d = mDelegate.lock();
    if (d && !d->popoverControllerShouldDismissPopover(*this)) return;
    close(true);
}

void PopoverController::dismissPopoverAnimated(bool) { close(false); }

void PopoverController::close(bool tellDelegate)
{
    if (!mVisible) return;
    // Cleared first, so that a dismissal from one of the callbacks below returns at once.
    mVisible = false;
    if (mContent && mContent->isViewLoaded()) {
        mContent->beginAppearanceTransition(false, false);
        mContent->view()->removeFromSuperview();
        mContent->endAppearanceTransition();
    }
    if (mBackdrop) mBackdrop->removeFromSuperview();
    mBackdrop.reset();
    mBox.reset();
    // Told last, when the views are gone, so the delegate sees no visible popover and may present
    // again from the callback.
    if (tellDelegate)
        if (auto d = mDelegate.lock()) d->popoverControllerDidDismissPopover(*this);
}

} // namespace ui
