#pragma once
// A window the size of the chosen device on the virtual clock, with a driver.
// Animations are instant unless a test turns them back on.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "support/foundation/VirtualTime.h"
#include "support/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
        ui::Device::current().setSystemVersion("9.3");
        ui::SetAnimationsInstant(true);
        window = ui::Window::make({0, 0, 1024, 768});
        window->setBackgroundColor(gfx::Color::black());
        driver = std::make_unique<uitest::UiDriver>(*window);
    }
    void TearDown() override
    {
        driver.reset();
        window.reset();
        ui::SetAnimationsInstant(false);
        fnd::RunLoop::main().runOnce(0);
    }

    fndtest::VirtualTime time;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<uitest::UiDriver> driver;
};

// A view that writes what happens to it into a shared log.
struct Log {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    std::string joined() const
    {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        return out;
    }
};
