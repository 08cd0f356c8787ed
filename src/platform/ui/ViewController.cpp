/*
 * Loads a controller's view on demand, walks the controller through its appearance states, and
 * keeps the links between parents, children and modal controllers. Appearance changes come as a
 * begin and end pair over mAppear, and each half is passed down to children whose views sit inside
 * this one's. Presenting and dismissing wrap a fade in such pairs: begin is called, views are
 * placed, the fade runs, then a finishing step ends the pair, clears the flags and calls the
 * completion. A modal is recorded on the topmost parent of the controller that asks, so a family
 * of controllers presents one at a time. Several steps hold a shared pointer to the controller at
 * work, because a callback or an erased link may release the last other owner.
 */
#include "platform/ui/ViewController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/KeyRouting.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/View.h"

#include <algorithm>
#include <cstdio>

namespace ui {

// How long an animated push, pop, present or dismiss takes.
static constexpr double kTransitionSeconds = 0.3;

ViewController::ViewController() = default;

// The window, the view and the children hold plain pointers to this controller and may outlive it,
// so each one that still points here is cleared.
ViewController::~ViewController()
{
    if (mView && mView->window() && mView->window()->firstResponder() == this) mView->window()->makeFirstResponder(nullptr);
    if (mView && mView->mController == this) mView->mController = nullptr;
    for (auto& c : mChildren) c->mParent = nullptr;
}

// Loads on first use. While mLoading is set, a call from inside loadView returns mView as it
// stands, perhaps null, instead of starting a second load. The flag drops before viewDidLoad,
// where mView is already set and calls return it directly.
std::shared_ptr<View> ViewController::view()
{
    if (!mView && !mLoading) {
        mLoading = true;
        loadView();
        if (!mView) setView(View::make(Screen::main().bounds()));
        mLoading = false;
        viewDidLoad();
    }
    return mView;
}

// The old view's link is cleared only if it still names this controller, as the view may have been
// given to another since. Passing null makes the next view() load again and repeat viewDidLoad.
void ViewController::setView(std::shared_ptr<View> v)
{
    if (mView && mView->mController == this) mView->mController = nullptr;
    mView = std::move(v);
    if (mView) mView->mController = this;
}

void ViewController::loadView()
{
    // A layout name that yields no view falls through to the plain white view below.
    if (!mLayoutName.empty()) {
        if (auto v = LoadLayout(mLayoutName, this)) {
            setView(v);
            return;
        }
    }
    auto v = View::make(Screen::main().bounds());
    v->setAutoresizingMask(FlexibleSize);
    v->setBackgroundColor(gfx::Color::white());
    setView(v);
}

// ------------------------------------------------------------- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // A begin in the direction already taken or under way is dropped, which keeps the calls from
    // repeating. A begin in the opposite direction is accepted midway: Disappearing turns to
    // Appearing with no viewDidDisappear between.
    if (appearing) {
        if (mAppear == AppearState::Appeared || mAppear == AppearState::Appearing) return;
        // Loads the view before the state changes, so viewDidLoad comes ahead of viewWillAppear.
        view();
        mAppear = AppearState::Appearing;
        mAppearAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (mAppear == AppearState::Disappeared || mAppear == AppearState::Disappearing) return;
        mAppear = AppearState::Disappearing;
        mAppearAnimated = animated;
        viewWillDisappear(animated);
    }
    forwardAppearance(true, appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // The callbacks below may release the last outside reference. This also requires the
    // controller to be owned by a shared_ptr.
    auto keep = shared_from_this();
    if (mAppear == AppearState::Appearing) {
        mAppear = AppearState::Appeared;
        viewDidAppear(mAppearAnimated);
    } else if (mAppear == AppearState::Disappearing) {
        mAppear = AppearState::Disappeared;
        viewDidDisappear(mAppearAnimated);
    } else {
        // No begin is pending, so a stray end does nothing and does not reach the children.
        return;
    }
    forwardAppearance(false, mAppear == AppearState::Appeared, mAppearAnimated);
}

void ViewController::forwardAppearance(bool begin, bool appearing, bool animated)
{
    // Iterates over a copy, since the callbacks may add or remove children; the copy also keeps
    // each child alive through its turn.
    auto children = mChildren;
    for (auto& c : children) {
        // Reads mView directly rather than view(), so passing a transition on does not load a
        // child's view early.
        if (!c->mView || !mView || !c->mView->isDescendantOf(mView.get())) continue;
        if (begin) c->beginAppearanceTransition(appearing, animated);
        else c->endAppearanceTransition();
    }
}

void ViewController::enteredWindowAppearing(bool animated)
{
    viewIsAppearing(animated);
    auto children = mChildren;
    for (auto& c : children)
        if (c->mView && mView && c->mView->isDescendantOf(mView.get())) c->enteredWindowAppearing(animated);
}

// Gives a view added or removed outside a transition its full pair of calls, unanimated. It acts
// from the two settled states alone: presentViewController moves to Appearing before adding the
// view, so neither branch matches then and nothing is announced twice. A child whose parent has
// not Appeared is left alone.
void ViewController::viewWindowChanged()
{
    Window* w = mView ? mView->window() : nullptr;
    bool parentShown = !mParent || mParent->mAppear == AppearState::Appeared;
    if (w && w->isVisible() && mAppear == AppearState::Disappeared && parentShown) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!w && mAppear == AppearState::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// ----------------------------------------------------------------- items

void ViewController::setTitle(const std::string& t)
{
    mTitle = t;
    navigationItem().setTitle(t);
}

// Created on first request with the current title. Later titles reach it through setTitle; a title
// set directly on the item does not come back to mTitle.
NavigationItem& ViewController::navigationItem()
{
    if (!mNavigationItem) {
        mNavigationItem = std::make_unique<NavigationItem>();
        mNavigationItem->setTitle(mTitle);
    }
    return *mNavigationItem;
}

void ViewController::setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool)
{
    mToolbarItems = std::move(items);
    // Items of a controller lower in the stack are just stored; the navigation controller is told
    // when they belong to its top one.
    if (auto* nav = navigationController(); nav && nav->topViewController().get() == this) nav->toolbarItemsChanged();
}

// --------------------------------------------------------------- children

void ViewController::addChildViewController(std::shared_ptr<ViewController> child)
{
    // Null, itself and an existing child are ignored; a child of another parent leaves that one
    // first. willMoveToParentViewController runs before mParent is set, so the child does not yet
    // see its new parent there.
    if (!child || child.get() == this) return;
    if (child->mParent == this) return;
    if (child->mParent) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    child->mParent = this;
    mChildren.push_back(std::move(child));
}

void ViewController::removeFromParentViewController()
{
    ViewController* p = mParent;
    if (!p) return;
    // The parent's list may hold the last reference, and the erase would then destroy this
    // controller before didMoveToParentViewController runs.
    auto keep = shared_from_this();
    auto& list = p->mChildren;
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    mParent = nullptr;
    didMoveToParentViewController(nullptr);
}

NavigationController* ViewController::navigationController() const
{
    for (const ViewController* c = this; c; c = c->mParent)
        if (auto* nav = dynamic_cast<const NavigationController*>(c)) return const_cast<NavigationController*>(nav);
    return nullptr;
}

// ----------------------------------------------------------- presentation

ViewController* ViewController::presentationHost()
{
    // Climbs to the controller without a parent. A page inside a navigation controller inside a
    // tab container presents from the container.
    ViewController* c = this;
    while (c->mParent) c = c->mParent;
    return c;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const
{
    if (mPresented) return mPresented;
    const ViewController* c = this;
    while (c->mParent) c = c->mParent;
    return c->mPresented;
}

ViewController* ViewController::presentingViewController() const
{
    // mPresenting is set on the presented controller itself, so its children find it by climbing
    // to it.
    for (const ViewController* c = this; c; c = c->mParent)
        if (c->mPresenting) return c->mPresenting;
    return nullptr;
}

PopoverPresentation& ViewController::popoverPresentationController()
{
    if (!mPopover) mPopover = std::make_unique<PopoverPresentation>();
    return *mPopover;
}

namespace {

// Lies behind a presented controller: a sheet's dimming, and the dialog's
// Escape, which goes back a page, else presses Cancel, else Done, as a
// desktop dialog closes on Escape. What the controller presents in turn
// answers first; what it holds (a search, a popover, an alert) lies in front
// and is asked before this.
class ModalBackdrop : public View, public KeyTarget {
public:
    using View::View;
    // Weak, because the controller owns this backdrop through mBackdrop and a strong pointer back
    // would keep both alive for good.
    std::weak_ptr<ViewController> presented;
    std::weak_ptr<View> content;
    const View* presentedContent() const override { return content.lock().get(); }
    bool handleKey(const KeyEvent& key) override
    {
        // Key repeats are refused, so holding Escape down does not close one level after another.
        // Returning false leaves the key unhandled here, as it also is during the fades.
        if (key.key != Key::Escape || key.repeat || key.modifiers) return false;
        auto vc = presented.lock();
        if (!vc || vc->isBeingPresented() || vc->isBeingDismissed() || vc->presentedViewController()) return false;
        auto* nav = dynamic_cast<NavigationController*>(vc.get());
        if (!nav) nav = vc->navigationController();
        return nav && !nav->navigationBar().isHidden() && nav->navigationBar().pressEscape();
    }
};

} // namespace

// Whether the presenting view is hidden completely and so gets disappearance calls. A FormSheet
// covers on a phone but not on an iPad; OverFullScreen covers on neither.
static bool CoversScreen(const ViewController& vc)
{
    auto s = vc.modalPresentationStyle();
    if (!Device::current().isPad()) return s != ModalPresentationStyle::OverFullScreen;
    return s == ModalPresentationStyle::FullScreen;
}

// Every refusal comes before any state changes, so after a false result the call can simply be
// made again.
bool ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion)
{
    ViewController* host = presentationHost();
    if (!vc || vc.get() == host) return false;
    if (host->mPresented) {
        std::printf("ViewController::presentViewController()  %s already presents %s\n", host->className().c_str(),
                    host->mPresented->className().c_str());
        return false;
    }
    Window* w = host->mView ? host->mView->window() : nullptr;
    if (!w) {
        std::printf("ViewController::presentViewController()  %s is not in a window\n", host->className().c_str());
        return false;
    }
    // The links are set before vc->view(), so a viewDidLoad that runs there can already ask for
    // its presentingViewController.
    host->mPresented = vc;
    vc->mPresenting = host;
    vc->mBeingPresented = true;
    bool covers = CoversScreen(*vc);
    auto content = vc->view();
    gfx::Rect wb = w->bounds();
    // Filling is wider than covering: OverFullScreen takes the whole window while the presenting
    // view stays in place beneath it.
    bool fills = covers || vc->modalPresentationStyle() == ModalPresentationStyle::OverFullScreen ||
                 !Device::current().isPad();
    auto backdrop = View::make<ModalBackdrop>();
    backdrop->presented = vc;
    backdrop->content = content;
    if (fills) {
        content->setFrame(wb);
        content->setAutoresizingMask(FlexibleSize);
    } else {
        gfx::Size s = vc->preferredContentSize();
        // With no preferred size, a 768 by 1024 window gets a 540 by 620 sheet at (114, 202). A
        // size larger than the window is cut to the window's.
        if (s.width <= 0 || s.height <= 0) s = {540, 620};
        s = {std::min(s.width, wb.width()), std::min(s.height, wb.height())};
        content->setFrame({wb.midX() - s.width / 2, wb.midY() - s.height / 2, s.width, s.height});
        content->setAutoresizingMask(FlexibleMargins);
        backdrop->setFrame(wb);
        backdrop->setBackgroundColor(gfx::Color::white(0, 0.4f));
        backdrop->setAutoresizingMask(FlexibleSize);
    }
    vc->mBackdrop = backdrop;
    // The backdrop goes in first so that it lies behind the content. It is added for filling
    // styles too, undimmed, because it handles Escape.
    w->addSubview(backdrop);
    if (covers) host->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    w->addSubview(content);
    vc->enteredWindowAppearing(animated);

    // Weak, so a pending fade does not keep either controller alive. If one is gone by the end,
    // the step does nothing and the completion is not called.
    std::weak_ptr<ViewController> weakHost = host->shared_from_this(), weakVc = vc;
    auto finish = [weakHost, weakVc, covers, completion] {
        auto h = weakHost.lock();
        auto v = weakVc.lock();
        if (!h || !v) return;
        if (covers && h->mView) {
            // The presenting view leaves the window while covered, and comes back on dismissal.
            if (auto* sup = h->mView->superview()) {
                v->mHostSuperview = sup->weak_from_this();
                auto& subs = sup->subviews();
                // The index is taken before the view is removed, so that dismissal can put it back
                // at the same depth among its siblings.
                v->mHostIndex = size_t(std::find(subs.begin(), subs.end(), h->mView) - subs.begin());
                h->mView->removeFromSuperview();
            }
            h->endAppearanceTransition();
        }
        // Cleared before viewDidAppear and the completion, so both see a finished presentation.
        v->mBeingPresented = false;
        v->endAppearanceTransition();
        if (completion) completion();
    };
    if (animated && !AnimationsInstant()) {
        content->setAlpha(0);
        Animate(kTransitionSeconds, [&] { content->setAlpha(1); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
    return true;
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    // What this controller, or the top of its family, presents; else the modal it is in.
    ViewController* target = nullptr;
    // Suppose A presents navigation controller B, and B's child C calls this. Neither C nor B
    // presents anything, so the climb from C finds mPresenting on B and B is dismissed. Had B
    // presented D, the second branch would dismiss D instead.
    if (mPresented) {
        target = mPresented.get();
    } else if (presentationHost()->mPresented) {
        target = presentationHost()->mPresented.get();
    } else {
        for (ViewController* c = this; c && !target; c = c->mParent)
            if (c->mPresenting) target = c;
    }
    if (!target) {
        if (completion) completion();
        return;
    }
    // Also captured by the finishing step, so the controller lasts through the fade and past the
    // moment its host lets go of it.
    auto keep = target->shared_from_this();
    // Whatever the dismissed controller presents goes with it.
    if (target->mPresented) target->dismissViewController(false);
    target->mBeingDismissed = true;
    ViewController* host = target->mPresenting;
    bool covers = CoversScreen(*target);
    target->beginAppearanceTransition(false, animated);
    if (covers && host) {
        host->beginAppearanceTransition(true, animated);
        // The presenting view returns beneath the modal before the fade, so it shows through as
        // the modal turns transparent. It takes the superview's present bounds, which may have
        // changed while it was out.
        if (auto sup = target->mHostSuperview.lock(); sup && host->mView) {
            host->mView->setFrame(sup->bounds());
            sup->insertSubview(host->mView, target->mHostIndex);
        }
    }
    auto finish = [keep, completion] { keep->finishDismissal(completion); };
    if (animated && !AnimationsInstant() && keep->mView) {
        auto v = keep->mView;
        Animate(kTransitionSeconds, [&] { v->setAlpha(0); }, [finish](bool) { finish(); });
    } else {
        finish();
    }
}

void ViewController::finishDismissal(std::function<void()> completion)
{
    auto keep = shared_from_this();
    ViewController* host = mPresenting;
    bool covers = CoversScreen(*this);
    if (mView) {
        mView->removeFromSuperview();
        // The fade left alpha at 0; without this the view would be invisible if shown again by
        // other means.
        mView->setAlpha(1);
    }
    if (mBackdrop) mBackdrop->removeFromSuperview();
    mBackdrop.reset();
    // Both ends run before the links are cleared, so viewDidDisappear can still read
    // isBeingDismissed and presentingViewController.
    endAppearanceTransition();
    if (covers && host) host->endAppearanceTransition();
    mBeingDismissed = false;
    mPresenting = nullptr;
    // Let go before the completion runs, so the completion can present another controller from the
    // same host.
    if (host && host->mPresented.get() == this) host->mPresented.reset();
    if (completion) completion();
}

// --------------------------------------------------------------- rotation

InterfaceOrientation ViewController::interfaceOrientation() const
{
    if (mView && mView->window()) return mView->window()->interfaceOrientation();
    // Outside a window the screen's shape decides, and a square counts as portrait.
    gfx::Rect b = Screen::main().bounds();
    return b.width() > b.height() ? InterfaceOrientation::LandscapeLeft : InterfaceOrientation::Portrait;
}

void ViewController::viewWillTransitionToSize(gfx::Size size, TransitionCoordinator& coordinator)
{
    // Keeps the current orientation if it fits the new shape. LandscapeRight stays so at 1024 by
    // 768 and becomes Portrait at 768 by 1024. A resize that keeps the shape gives equal values
    // and makes no rotation calls.
    InterfaceOrientation from = interfaceOrientation();
    InterfaceOrientation to =
        size.width > size.height ? (IsLandscape(from) ? from : InterfaceOrientation::LandscapeLeft)
                                 : (IsLandscape(from) ? InterfaceOrientation::Portrait : from);
    double d = coordinator.transitionDuration();
    if (to != from) {
        willRotateToInterfaceOrientation(to, d);
        std::weak_ptr<ViewController> weak = weak_from_this();
        coordinator.animateAlongsideTransition(
            [weak, to, d] {
                if (auto s = weak.lock()) s->willAnimateRotationToInterfaceOrientation(to, d);
            },
            [weak, from] {
                if (auto s = weak.lock()) s->didRotateFromInterfaceOrientation(from);
            });
    }
    // The children hear of the size whether or not the orientation changed, and each works out its
    // own rotation.
    for (auto& c : std::vector(mChildren)) c->viewWillTransitionToSize(size, coordinator);
}

// ------------------------------------------------------------- responders

Responder* ViewController::nextResponder() const
{
    // Continues from the view's superview rather than the view itself; a controller whose view is
    // not in a tree passes to its parent.
    if (mView && mView->superview()) return mView->superview();
    return mParent;
}

Window* ViewController::responderWindow() const { return mView ? mView->window() : nullptr; }

} // namespace ui
