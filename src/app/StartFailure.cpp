/*
 * Runs the toolkit's application with a small delegate in place of the program's usual one. Once
 * launched, the delegate puts up a black window and an alert; dismissing the alert terminates the
 * application, and willTerminate then lets go of the window. ShowStartFailure drops the delegate
 * after the application's run has returned.
 */
#include "app/StartFailure.h"

#include "platform/foundation/Localized.h"
#include "platform/graphics/Color.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

namespace {

class StartFailureDelegate final : public ui::ApplicationDelegate,
                                   public ui::AlertViewDelegate,
                                   public std::enable_shared_from_this<StartFailureDelegate> {
public:
    StartFailureDelegate(std::string title, std::string message) : mTitle(std::move(title)), mMessage(std::move(message)) {}

    bool didFinishLaunching(ui::Application&, const fnd::Value&) override
    {
        // The window the program starts in, dark as its start-up screen, with only the alert on it.
        mWindow = ui::Window::make(ui::Screen::main().bounds());
        auto root = ui::ViewController::make();
        root->view()->setBackgroundColor(gfx::Color::black());
        mWindow->setRootViewController(root);
        mWindow->makeKeyAndVisible();
        // weak_from_this needs a shared_ptr to own the delegate already, which make_shared in
        // ShowStartFailure sees to.
        ui::AlertView::make(mTitle, mMessage, weak_from_this(), fnd::Localized("OK"))->show();
        return true;
    }

    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int) override { ui::Application::shared().terminate(); }

    void willTerminate(ui::Application&) override
    {
        // The window is null if the end comes before launching has made one.
        if (mWindow) mWindow->setRootViewController(nullptr);
        mWindow.reset();
    }

private:
    std::string mTitle, mMessage;
    std::shared_ptr<ui::Window> mWindow;
};

} // namespace

void ShowStartFailure(int argc, const char* const* argv, const std::string& title, const std::string& message)
{
    // The strings are captured by reference but copied into the delegate, which keeps its own.
    ui::ApplicationMain(argc, argv, [&](const ui::LaunchOptions&) { return std::make_shared<StartFailureDelegate>(title, message); });
    ui::Application::shared().setDelegate(nullptr);
}
