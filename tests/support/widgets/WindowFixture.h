#pragma once
// A window the size of the chosen device, shown with a plain root controller,
// on the virtual clock in a fresh sandbox, with a driver. Animations are
// instant unless a test turns them back on.

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/VirtualTime.h"
#include "support/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace widgettest {

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the device (ipad, iphone, ...) and system version and makes the window anew.
    void useDevice(const std::string& name, const std::string& version = "9.3");

    fndtest::TemporarySandbox sandbox;
    fndtest::VirtualTime time;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::unique_ptr<uitest::UiDriver> driver;
};

} // namespace widgettest
