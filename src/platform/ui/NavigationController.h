#pragma once
// A stack of controllers under a navigation bar, with a toolbar below that
// shows the top controller's toolbar items when it is not hidden. Push and
// pop run the appearance calls in the platform's order (the new controller
// loads, the old one will disappear, the new one will appear, then the old
// one did disappear and the new one did appear); a popped controller is let go.

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationBar;
class Toolbar;

class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;
    std::string className() const override { return "NavigationController"; }

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return childViewControllers(); }
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
    std::shared_ptr<ViewController> topViewController() const;
    std::shared_ptr<ViewController> visibleViewController() const;

    void pushViewController(std::shared_ptr<ViewController> vc, bool animated);
    // The popped controller (null when only the root is left).
    std::shared_ptr<ViewController> popViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    std::vector<std::shared_ptr<ViewController>> popToViewController(const ViewController* vc, bool animated);

    NavigationBar& navigationBar();
    Toolbar& toolbar();
    bool isNavigationBarHidden() const { return mBarHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isToolbarHidden() const { return mToolbarHidden; }
    void setToolbarHidden(bool hidden, bool animated = false);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    // The top controller changed its toolbar items.
    void toolbarItemsChanged();

private:
    void transition(std::shared_ptr<ViewController> from, std::shared_ptr<ViewController> to, bool animated,
                    bool push, std::vector<std::shared_ptr<ViewController>> released);
    void layoutContent();
    void updateBars();
    gfx::Rect contentFrame() const;
    float statusBarInset() const;

    std::shared_ptr<NavigationBar> mBar;
    std::shared_ptr<Toolbar> mToolbar;
    std::shared_ptr<View> mContainer;
    bool mBarHidden = false;
    bool mToolbarHidden = true;
};

} // namespace ui
