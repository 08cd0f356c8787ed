/*
 * Puts a karaoke view on a given screen, in a window of its own. The display object owns the
 * window, its controller and the current karaoke view; the controller's layout builds a black root
 * whose host view arrives through the outlet. The host gets only a raw pointer, so it must let go
 * of a karaoke view before that view dies.
 */
#include "player/ExternalScreens.h"

#include "platform/graphics/Color.h"
#include "platform/ui/NamedLayout.h"
#include "platform/ui/Screen.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/karaoke/PKaraokeViewBase.h"

namespace {

std::shared_ptr<ui::View> BuildExternalScreenView(ui::LayoutContext& lc)
{
    // Only a starting size: setRootViewController stretches the root to the window's bounds.
    auto view = lc.make<ui::View>(gfx::Rect{0, 0, 1024, 768});
    view->setAutoresizingMask(ui::FlexibleSize);
    view->setBackgroundColor(gfx::Color::black());
    auto lyrics = lc.make<MyKaraokeView>(view->bounds());
    lyrics->setAutoresizingMask(ui::FlexibleSize);
    view->addSubview(lyrics);
    lc.outlet("theKaraokeView", lyrics);
    return view;
}

} // namespace

ExternalScreenViewController::ExternalScreenViewController()
{
    if (!ui::HasLayout(kLayoutName)) ui::RegisterLayout(kLayoutName, BuildExternalScreenView);
    setLayoutName(kLayoutName);
}

void ExternalScreenViewController::connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view)
{
    // A view of another type leaves the member null, which the layout step below tolerates.
    if (name == "theKaraokeView") mTheKaraokeView = std::dynamic_pointer_cast<MyKaraokeView>(view);
}

void ExternalScreenViewController::viewWillLayoutSubviews()
{
    if (mTheKaraokeView) mTheKaraokeView->setFrame(view()->bounds());
}

ORVExternalDisplay::ORVExternalDisplay(ui::Screen& screen) : mScreen(&screen)
{
    mWindow = ui::Window::make(screen.bounds());
    mWindow->setScreen(&screen);
    mController = ui::ViewController::make<ExternalScreenViewController>();
    mWindow->setRootViewController(mController);
    mWindow->makeKeyAndVisible();
    mController->view()->setFrame(mWindow->bounds());
    mWindow->layoutIfNeeded();
}

ORVExternalDisplay::~ORVExternalDisplay()
{
    if (MyKaraokeView* host = hostView()) host->setKaraokeView(nullptr);
    mPKaraokeView.reset();
    if (mWindow) {
        mWindow->setHidden(true);
        // Hiding leaves the window's mVisible set, so the controller still gets its disappearance
        // calls here.
        mWindow->setRootViewController(nullptr);
    }
    mController.reset();
    mWindow.reset();
}

void ORVExternalDisplay::setKaraokeView(std::unique_ptr<PKaraokeViewBase> view)
{
    // The host switches first, because the assignment below destroys the previous view.
    if (MyKaraokeView* host = hostView()) host->setKaraokeView(view.get());
    mPKaraokeView = std::move(view);
}

void ORVExternalDisplay::hideWindow()
{
    if (mWindow) mWindow->setHidden(true);
}
