// The mouse wheel scrolls what is under the pointer, through the SDL
// backend (on SDL's dummy video driver) and headless.

#include "../UiFixture.h"

#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SdlBackend.h"

#include <SDL.h>

namespace {

// Sends wheel notches to scroll views and a picker, then checks the offsets and rows that result.
// One test calls ui::ScrollWheelAt directly on the fixture's window. The other builds an SDL wheel
// event and passes it to the backend's handle, so the event's own pointer position and direction
// count. The picker's data source and delegate are one object, which logs each reported row.
struct TwoRows : ui::PickerViewDataSource, ui::PickerViewDelegate {
    Log log;
    int numberOfComponentsInPickerView(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return 3; }
    void didSelectRow(ui::PickerView&, int row, int) override { log.add(std::to_string(row)); }
};

class WheelTest : public UiFixture {};

TEST_F(WheelTest, TheInnermostScrollViewUnderThePointerTakesTheWheel)
{
    auto outer = ui::View::make<ui::ScrollView>(gfx::Rect{0, 0, 500, 500});
    outer->setContentSize({500, 2000});
    auto inner = ui::View::make<ui::ScrollView>(gfx::Rect{0, 0, 200, 200});
    inner->setContentSize({200, 1000});
    // The inner view covers only the outer's top left corner: {100, 100} lies in both, {300, 300}
    // in the outer alone.
    outer->addSubview(inner);
    window->addSubview(outer);
    auto picker = ui::View::make<ui::PickerView>(gfx::Rect{600, 0, 320, 216});
    TwoRows rows;
    picker->setDataSource(&rows);
    picker->setDelegate(&rows);
    window->addSubview(picker);
    driver->settle();

    EXPECT_TRUE(ui::ScrollWheelAt(*window, {100, 100}, {0, -2}));  // towards the person: down the content
    EXPECT_EQ(inner->contentOffset().y, 2 * ui::ScrollView::kWheelStep);
    EXPECT_EQ(outer->contentOffset().y, 0);
    EXPECT_TRUE(ui::ScrollWheelAt(*window, {300, 300}, {0, -1}));
    EXPECT_EQ(outer->contentOffset().y, ui::ScrollView::kWheelStep);
    EXPECT_TRUE(ui::ScrollWheelAt(*window, {100, 100}, {0, 50}));  // held to the top
    EXPECT_EQ(inner->contentOffset().y, 0);
    inner->setScrollEnabled(false);  // the wheel goes to the next one out
    EXPECT_TRUE(ui::ScrollWheelAt(*window, {100, 100}, {0, -1}));
    // One step from {300, 300} plus this one makes two, so the inner view's overshoot at its top
    // was not passed outwards.
    EXPECT_EQ(outer->contentOffset().y, 2 * ui::ScrollView::kWheelStep);
    // This point is below both the outer view and the picker, so nothing takes the wheel.
    EXPECT_FALSE(ui::ScrollWheelAt(*window, {550, 600}, {0, -1}));

    // A picker's wheel turns one row per notch and tells the delegate.
    for (int i = 0; i < 4; ++i) ui::ScrollWheelAt(*window, {760, 108}, {0, -1});
    ui::ScrollWheelAt(*window, {760, 108}, {0, 1});
    // From row 0, four notches down report 1 and 2, then stop silently at the last row; the notch
    // back reports 1.
    EXPECT_EQ(rows.log.joined(), "1 2 1");
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
}

TEST_F(WheelTest, SdlWheelEventsScrollThePointedView)
{
    auto shown = SdlTestWindow::open({0, 0, 400, 300});
    if (!shown) GTEST_SKIP() << "SDL video does not start here";
    auto& backend = shown->backend;
    auto& w = shown->window;
    SDL_Window* sdl = shown->sdl;
    ASSERT_TRUE(sdl);
    auto sv = ui::View::make<ui::ScrollView>(gfx::Rect{0, 0, 400, 300});
    sv->setContentSize({400, 1000});
    w->addSubview(sv);
    w->displayIfNeeded();

    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = SDL_GetWindowID(sdl);
    e.wheel.y = -3;
    e.wheel.mouseX = 200;
    e.wheel.mouseY = 150;
    backend->handle(e);
    EXPECT_EQ(sv->contentOffset().y, 3 * ui::ScrollView::kWheelStep);
    // Flipped direction reverses the sign: -1 now scrolls back up, from three steps to two.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    e.wheel.y = -1;
    backend->handle(e);
    EXPECT_EQ(sv->contentOffset().y, 2 * ui::ScrollView::kWheelStep);
    w.reset();
}

} // namespace
