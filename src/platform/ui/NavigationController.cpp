/*
 * Keeps a stack of child controllers, the last one on top, and shows the top one's view in a
 * container between a navigation bar and a toolbar. Push, pop and replace first change the stack
 * and the parent links, then hand the old and new top to transition, which swaps the views,
 * refreshes the bars and sends the appearance and parent messages. The stack may change before the
 * view is loaded; loadView then picks up whatever is on top.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

static constexpr double kPushSeconds = 0.3;

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root)
{
    // No view exists yet, so the root needs no transition: both parent messages are sent here and
    // loadView adds its view later.
    if (root) {
        root->willMoveToParentViewController(this);
        root->setParent(this);
        mChildren.push_back(root);
        root->didMoveToParentViewController(this);
    }
}

NavigationController::~NavigationController() = default;

NavigationBar& NavigationController::navigationBar()
{
    // Asking for the view runs loadView if needed, which is what creates the bar; before that mBar
    // is null.
    view();
    return *mBar;
}

Toolbar& NavigationController::toolbar()
{
    view();
    return *mToolbar;
}

std::shared_ptr<ViewController> NavigationController::topViewController() const
{
    return mChildren.empty() ? nullptr : mChildren.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const
{
    auto top = topViewController();
    if (auto p = presentedViewController()) return p;
    return top;
}

void NavigationController::loadView()
{
    auto v = View::make(Screen::main().bounds());
    v->setAutoresizingMask(FlexibleSize);
    v->setBackgroundColor(gfx::Color::white());
    mContainer = View::make(v->bounds());
    mContainer->setAutoresizingMask(FlexibleSize);
    mContainer->setClipsToBounds(true);
    v->addSubview(mContainer);
    mBar = View::make<NavigationBar>(gfx::Rect{0, 0, v->bounds().width(), kBarHeight});
    v->addSubview(mBar);
    mToolbar = View::make<Toolbar>(gfx::Rect{0, 0, v->bounds().width(), kBarHeight});
    mToolbar->setHidden(mToolbarHidden);
    v->addSubview(mToolbar);
    setView(v);
    if (auto top = topViewController()) {
        auto tv = top->view();
        mContainer->addSubview(tv);
    }
    updateBars();
    layoutContent();
}

float NavigationController::statusBarInset() const
{
    // The bar reaches under the status bar only where the stack begins at
    // the top of its window; one lower down (a part of a screen, a sheet)
    // starts with its bar.
    if (!mView || !mView->window()) return StatusBar::shared().height();
    const gfx::Rect inWindow = mView->convertRectToView(mView->bounds(), mView->window());
    // A stack whose top edge lies less than a status bar's height down the window gets the bar's
    // current height as its inset; one that starts lower gets 0.
    return inWindow.y() < StatusBar::kHeight ? StatusBar::shared().height() : 0;
}

gfx::Rect NavigationController::contentFrame() const
{
    gfx::Rect b = mView ? mView->bounds() : gfx::Rect{};
    // Hiding the navigation bar drops the status bar inset too, so content then starts at the very
    // top. With an inset of 20, bars 44 high and a view 480 high, content starts at 64 and is 480
    // - 64 - 44 = 372 high.
    float top = mBarHidden ? 0 : statusBarInset() + kBarHeight;
    float bottom = mToolbarHidden ? 0 : kBarHeight;
    return {b.x(), b.y() + top, b.width(), std::max(0.0f, b.height() - top - bottom)};
}

void NavigationController::layoutContent()
{
    if (!mView) return;
    gfx::Rect b = mView->bounds();
    float barY = statusBarInset();
    mBar->setFrame({b.x(), b.y() + barY, b.width(), kBarHeight});
    mBar->setHidden(mBarHidden);
    mToolbar->setFrame({b.x(), b.maxY() - kBarHeight, b.width(), kBarHeight});
    mToolbar->setHidden(mToolbarHidden);
    mContainer->setFrame(contentFrame());
    // During a slide the container holds both the outgoing and the incoming view, and both are
    // resized.
    for (auto& s : mContainer->subviews()) s->setFrame(mContainer->bounds());
}

void NavigationController::viewDidLayoutSubviews() { layoutContent(); }

void NavigationController::updateBars()
{
    // The stack can change before loadView has made the bars; loadView calls this again once they
    // exist.
    if (!mBar) return;
    auto top = topViewController();
    NavigationItem* previous = mChildren.size() > 1 ? &mChildren[mChildren.size() - 2]->navigationItem() : nullptr;
    // The bar keeps this callback, so it holds the controller weakly: a back tap after the
    // controller is gone does nothing, and no ownership cycle arises.
    std::weak_ptr<ViewController> weak = weak_from_this();
    mBar->showItems(top ? &top->navigationItem() : nullptr, previous, [weak] {
        if (auto self = std::static_pointer_cast<NavigationController>(weak.lock())) self->popViewController(true);
    });
    mToolbar->setItems(top ? top->toolbarItems() : std::vector<BarButtonItemRef>{});
}

void NavigationController::toolbarItemsChanged() { updateBars(); }

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    // The flag is kept even with no view loaded, as layoutContent then returns early and loadView
    // applies it later. The change is immediate, since the animation argument is ignored.
    mBarHidden = hidden;
    layoutContent();
}

void NavigationController::setToolbarHidden(bool hidden, bool)
{
    mToolbarHidden = hidden;
    layoutContent();
}

void NavigationController::transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to,
                                      bool animated, bool push, std::vector<std::shared_ptr<ViewController>> released)
{
    bool shown = appearState() == AppearState::Appeared || appearState() == AppearState::Appearing;
    // With no view there is nothing to swap or animate, and no child's view is loaded for it; only
    // the closing parent messages are due.
    if (!isViewLoaded()) {
        for (auto& r : released) r->didMoveToParentViewController(nullptr);
        if (push && to) to->didMoveToParentViewController(this);
        return;
    }
    if (to) to->view();  // loads before the old one is told it disappears
    if (shown && from && from != to) from->beginAppearanceTransition(false, animated);
    if (shown && to && from != to) to->beginAppearanceTransition(true, animated);
    gfx::Rect area = mContainer->bounds();
    // The top can stay the same when setViewControllers changes only what lies below it. The view
    // is then left in place, and just the bars and the released controllers are dealt with.
    if (to && from != to) {
        to->view()->setFrame(area);
        to->view()->setAutoresizingMask(FlexibleSize);
        mContainer->addSubview(to->view());
    }
    updateBars();
    std::weak_ptr<ViewController> weakSelf = weak_from_this();
    // The captured shared pointers keep both controllers and the released ones alive until the
    // slide ends, although the stack may have dropped them. The navigation controller is held
    // weakly, and the rest of the clean-up still runs if it is gone.
    auto finish = [weakSelf, from, to, push, released, shown](bool) {
        auto self = std::static_pointer_cast<NavigationController>(weakSelf.lock());
        if (from && from != to && from->isViewLoaded()) {
            from->view()->removeFromSuperview();
            // The slide leaves the old view shifted aside; without this reset it would still be
            // shifted when shown again.
            from->view()->setTransform({});
        }
        if (shown && from && from != to) from->endAppearanceTransition();
        if (shown && to && from != to) to->endAppearanceTransition();
        if (push && to && self) to->didMoveToParentViewController(self.get());
        for (auto& r : released) r->didMoveToParentViewController(nullptr);
    };
    if (animated && shown && !AnimationsInstant() && from && to && from != to) {
        float w = area.width();
        auto tv = to->view(), fv = from->view();
        // In a container 320 wide, a push brings the new view in from x = 320 while the old one
        // moves to about -107. A pop runs the other way: the view below starts at about -107 and
        // the old one leaves to 320.
        tv->setTransform(gfx::AffineTransform::translation(push ? w : -w / 3, 0));
        Animate(kPushSeconds, [&] {
            tv->setTransform({});
            fv->setTransform(gfx::AffineTransform::translation(push ? -w / 3 : w, 0));
        }, finish);
    } else {
        finish(true);
    }
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> vc, bool animated)
{
    // A controller may be on the stack only once, so pushing one that is already there does
    // nothing, even when it is not on top.
    if (!vc || std::find(mChildren.begin(), mChildren.end(), vc) != mChildren.end()) return;
    auto from = topViewController();
    vc->willMoveToParentViewController(this);
    // A controller that still has a parent is detached first, so that it never has two.
    if (vc->parentViewController()) vc->removeFromParentViewController();
    vc->setParent(this);
    mChildren.push_back(vc);
    transition(from, vc, animated, true, {});
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated)
{
    // The root cannot be popped: a stack of one or none is left as it is and null is returned.
    if (mChildren.size() < 2) return nullptr;
    auto popped = popToViewController(mChildren[mChildren.size() - 2].get(), animated);
    return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated)
{
    if (mChildren.empty()) return {};
    return popToViewController(mChildren.front().get(), animated);
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* target,
                                                                                      bool animated)
{
    auto it = std::find_if(mChildren.begin(), mChildren.end(), [&](auto& c) { return c.get() == target; });
    // Nothing happens when the target is not on the stack or is already on top.
    if (it == mChildren.end() || it + 1 == mChildren.end()) return {};
    auto from = topViewController();
    // The copy keeps the controllers alive past the erase and is the result, lowest first: popping
    // A, B, C, D to B returns C, D. The old top must be read before the erase as well, or the
    // transition would have nothing to slide out.
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, mChildren.end());
    for (auto& p : popped) p->willMoveToParentViewController(nullptr);
    mChildren.erase(it + 1, mChildren.end());
    for (auto& p : popped) p->setParent(nullptr);
    transition(from, topViewController(), animated, false, popped);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated)
{
    auto from = topViewController();
    std::vector<std::shared_ptr<ViewController>> released;
    // Going from A, B, C to A, D releases B and C and adopts D, while A keeps its parent and hears
    // nothing from these loops.
    for (auto& c : mChildren)
        if (std::find(vcs.begin(), vcs.end(), c) == vcs.end()) released.push_back(c);
    for (auto& r : released) {
        r->willMoveToParentViewController(nullptr);
        r->setParent(nullptr);
    }
    // The entries must not be null, as each is dereferenced here.
    for (auto& c : vcs)
        if (c->parentViewController() != this) {
            c->willMoveToParentViewController(this);
            c->setParent(this);
        }
    mChildren = std::move(vcs);
    // Passed as a push whatever the change, so an animated replacement slides in from the right
    // even when the new top was lower on the old stack.
    transition(from, topViewController(), animated, true, released);
}

} // namespace ui
