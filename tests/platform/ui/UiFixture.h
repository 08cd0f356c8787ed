#pragma once
// A window the size of the chosen device on the virtual clock, with a driver.
// Animations are instant unless a test turns them back on.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/foundation/VirtualTime.h"
#include "support/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// The window shown with a plain controller as its root, for what is
// presented over it.
class RootFixture : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        root = ui::ViewController::make();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    std::shared_ptr<ui::ViewController> root;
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

// A window shown through the SDL backend on SDL's dummy video driver: null
// where SDL video does not start on this machine (the test then skips).
// `sdl` is the window SDL made for it, null if it made none.
struct SdlTestWindow {
    std::unique_ptr<ui::SdlBackend> backend;
    std::shared_ptr<ui::Window> window;
    SDL_Window* sdl = nullptr;

    static std::unique_ptr<SdlTestWindow> open(gfx::Rect frame)
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        auto shown = std::make_unique<SdlTestWindow>();
        shown->backend = ui::SdlBackend::create();
        if (!shown->backend) return nullptr;
        ui::InstallBackend(shown->backend.get());
        shown->window = ui::Window::make(frame);
        ui::InstallBackend(nullptr);
        shown->sdl = shown->backend->sdlWindow(*shown->window);
        return shown;
    }
};
