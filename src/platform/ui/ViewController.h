#pragma once
// A view controller: owns one view, loaded on first use, and is told when it
// appears and disappears, lays out, rotates, presents and is presented.
//
// Appearance calls are paired and never repeated: a controller that has had
// viewWillAppear gets viewDidAppear next, and the calls go to the children
// whose views are in this controller's view, parent first. A controller's
// view put into a visible window by plain addSubview appears too, as the
// platform does for a child added to a visible parent.

#include "platform/graphics/Geometry.h"
#include "platform/ui/NamedLayout.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class NavigationItem;
class NavigationController;
class BarButtonItem;
class TransitionCoordinator;
struct PopoverPresentation;

enum class ModalPresentationStyle { FullScreen, FormSheet, PageSheet, OverFullScreen, Popover };

// Which orientations a controller accepts, as a mask.
enum OrientationMask : unsigned {
    OrientationMaskPortrait = 1 << 0,
    OrientationMaskPortraitUpsideDown = 1 << 1,
    OrientationMaskLandscapeLeft = 1 << 2,
    OrientationMaskLandscapeRight = 1 << 3,
    OrientationMaskLandscape = OrientationMaskLandscapeLeft | OrientationMaskLandscapeRight,
    OrientationMaskAll = 15,
    OrientationMaskAllButUpsideDown = 13,
};

class ViewController : public Responder, public LayoutOwner, public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    ~ViewController() override;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    template <typename T = ViewController, typename... A> static std::shared_ptr<T> make(A&&... args)
    {
        auto vc = std::make_shared<T>(std::forward<A>(args)...);
        vc->awakeFromLayout();
        return vc;
    }
    // The set-up a controller decoded from an interface file runs.
    virtual void awakeFromLayout() {}
    virtual std::string className() const { return "ViewController"; }

    // --- The view ---
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return mView != nullptr; }
    void setView(std::shared_ptr<View> v);
    // The named layout the view is loaded from (its outlets and actions come
    // to this controller); empty for a controller that makes its own view.
    const std::string& layoutName() const { return mLayoutName; }
    void setLayoutName(std::string name) { mLayoutName = std::move(name); }
    // The default loads the named layout when there is one, else makes a
    // plain view the size of the main screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    // A presented controller's view, and its children's, are in the window as
    // it fades in: what takes the keyboard takes it here, so that keys typed
    // during the fade reach it as a desktop dialog's do from the moment it maps.
    virtual void viewIsAppearing(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    enum class AppearState { Disappeared, Appearing, Appeared, Disappearing };
    AppearState appearState() const { return mAppear; }
    // Containers call these around their transitions (see the header comment).
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // --- Titles and items ---
    const std::string& title() const { return mTitle; }
    void setTitle(const std::string& t);
    NavigationItem& navigationItem();
    const std::vector<std::shared_ptr<BarButtonItem>>& toolbarItems() const { return mToolbarItems; }
    void setToolbarItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    gfx::Size preferredContentSize() const { return mPreferredSize; }
    void setPreferredContentSize(gfx::Size s) { mPreferredSize = s; }

    // --- Children ---
    ViewController* parentViewController() const { return mParent; }
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return mChildren; }
    // Calls willMoveToParentViewController(this) on the child; the caller adds its view and calls didMove.
    void addChildViewController(std::shared_ptr<ViewController> child);
    // Calls didMoveToParentViewController(null); the caller calls willMove(null) first.
    void removeFromParentViewController();
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation controller above (or this one).
    NavigationController* navigationController() const;

    // --- Modal presentation ---
    ModalPresentationStyle modalPresentationStyle() const { return mModalStyle; }
    void setModalPresentationStyle(ModalPresentationStyle s) { mModalStyle = s; }
    // False (with one printed line) when the enclosing controller already presents one.
    bool presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents, or else the modal that encloses it.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    // What this controller presents, or the top of its family of children does.
    std::shared_ptr<ViewController> presentedViewController() const;
    ViewController* presentingViewController() const;
    bool isBeingPresented() const { return mBeingPresented; }
    bool isBeingDismissed() const { return mBeingDismissed; }
    // Where a popover-style presentation (the iPad action sheet) points.
    PopoverPresentation& popoverPresentationController();

    // --- Rotation ---
    // The default tells the older rotation calls and the children.
    virtual void viewWillTransitionToSize(gfx::Size size, TransitionCoordinator& coordinator);
    virtual void willRotateToInterfaceOrientation(InterfaceOrientation to, double duration) { (void)to; (void)duration; }
    virtual void willAnimateRotationToInterfaceOrientation(InterfaceOrientation to, double duration)
    {
        (void)to;
        (void)duration;
    }
    virtual void didRotateFromInterfaceOrientation(InterfaceOrientation from) { (void)from; }
    virtual unsigned supportedInterfaceOrientations() const { return OrientationMaskAll; }
    virtual bool shouldAutorotate() const { return true; }
    virtual bool prefersStatusBarHidden() const { return false; }
    InterfaceOrientation interfaceOrientation() const;

    Responder* nextResponder() const override;
    std::weak_ptr<const void> ownerLifetime() const override { return weak_from_this(); }

protected:
    Window* responderWindow() const override;
    // Navigation and other containers keep their own children.
    void setParent(ViewController* p) { mParent = p; }

private:
    friend class View;
    friend class Window;
    friend class NavigationController;
    void viewWindowChanged();
    void forwardAppearance(bool begin, bool appearing, bool animated);
    void enteredWindowAppearing(bool animated);
    ViewController* presentationHost();
    void finishDismissal(std::function<void()> completion);

    std::shared_ptr<View> mView;
    std::string mLayoutName;
    bool mLoading = false;
    AppearState mAppear = AppearState::Disappeared;
    bool mAppearAnimated = false;
    std::string mTitle;
    std::unique_ptr<NavigationItem> mNavigationItem;
    std::vector<std::shared_ptr<BarButtonItem>> mToolbarItems;
    gfx::Size mPreferredSize;

    ViewController* mParent = nullptr;
    std::vector<std::shared_ptr<ViewController>> mChildren;

    ModalPresentationStyle mModalStyle = ModalPresentationStyle::FullScreen;
    std::shared_ptr<ViewController> mPresented;
    ViewController* mPresenting = nullptr;
    std::weak_ptr<View> mHostSuperview;  // where the presenting view goes back
    size_t mHostIndex = 0;
    std::shared_ptr<View> mBackdrop;  // behind a presented controller: dimming, Escape
    std::unique_ptr<PopoverPresentation> mPopover;
    bool mBeingPresented = false;
    bool mBeingDismissed = false;
};

using ViewControllerRef = std::shared_ptr<ViewController>;

} // namespace ui
