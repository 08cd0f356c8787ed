/*
 * Builds the device, window, root controller and driver for each test and takes them down
 * afterwards. useDevice rebuilds them all, so pointers fetched before it must be fetched again.
 */
#include "support/widgets/WindowFixture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

namespace widgettest {

void WindowFixture::SetUp()
{
    useDevice("ipad");
}

void WindowFixture::useDevice(const std::string& name, const std::string& version)
{
    // The driver refers to the window, so it goes first.
    driver.reset();
    if (window) window->setRootViewController(nullptr);
    window.reset();
    root.reset();
    // Set before the window is made, whose size comes from the screen. The name must be a known
    // profile.
    ui::Device::current().setProfile(*ui::Device::profileNamed(name));
    ui::Device::current().setSystemVersion(version);
    ui::SetAnimationsInstant(true);
    window = ui::Window::make(ui::Screen::main().bounds());
    root = ui::ViewController::make();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    driver = std::make_unique<uitest::UiDriver>(*window);
    driver->settle();
}

void WindowFixture::TearDown()
{
    driver.reset();
    if (window) window->setRootViewController(nullptr);
    window.reset();
    root.reset();
    ui::SetAnimationsInstant(false);
    // Work still posted runs now and not in the next test.
    fnd::RunLoop::main().runOnce(0);
}

} // namespace widgettest
