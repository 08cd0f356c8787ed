// The colour picker driven by touches on both device layouts: what the bar,
// the square and the source swatch hand back, and what the delegate hears.

#include "settings/colorpicker/ZelColorBarPicker.h"
#include "settings/colorpicker/ZelColorPickerController.h"
#include "settings/colorpicker/ZelColorSquarePicker.h"
#include "settings/colorpicker/ZelSourceColorView.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NamedLayout.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "support/widgets/WindowFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

// Drives the colour picker with simulated touches and checks that its parts, its colour values and
// its delegate agree. The fixture puts a new picker in a navigation controller for the device
// asked for, with a delegate that counts the calls, and its helpers turn hue, saturation and
// brightness into window points. A test has to call show before it uses the helpers, as they read
// the laid-out views, and may clear the counts after its own setup so that they hold what the
// touches caused.
struct Recorder : ZelColorPickerControllerDelegate {
    int changes = 0, touchUps = 0, finished = 0;
    void colorPickerControllerDidFinish(ZelColorPickerController&) override { ++finished; }
    void colorPickerControllerDidChangeColor(ZelColorPickerController&) override { ++changes; }
    void colorPickerControllerDidChangeColorTouchUp(ZelColorPickerController&) override { ++touchUps; }
    void reset() { changes = touchUps = finished = 0; }
};

// Every part lies inside the root and none covers another.
void ExpectPartsFit(const ui::View& root, std::vector<const ui::View*> parts)
{
    std::vector<gfx::Rect> rects;
    for (const ui::View* p : parts) {
        // Converting into the root's coordinates takes in the scale of a transformed part, so the
        // phone's square is measured at the size it is shown.
        gfx::Rect r = p->convertRectToView(p->bounds(), &root);
        EXPECT_GE(r.minX(), -0.01f);
        EXPECT_GE(r.minY(), -0.01f);
        EXPECT_LE(r.maxX(), root.bounds().width() + 0.01f);
        EXPECT_LE(r.maxY(), root.bounds().height() + 0.01f);
        // rects holds the parts handled so far, so each pair is compared once.
        for (const gfx::Rect& o : rects) EXPECT_TRUE(r.intersection(o).isEmpty());
        rects.push_back(r);
    }
}

class ColorPickerTest : public widgettest::WindowFixture {
protected:
    // The picker pushed as the colour scheme screen shows it, on the device.
    void show(const std::string& device, bool portrait = false)
    {
        useDevice(device);
        // The window at hand has the size of the screen before it was turned, so it is built again
        // from the swapped bounds. The driver works on the window by reference and goes before it.
        if (portrait) {
            gfx::Rect b = ui::Screen::main().bounds();
            ui::Screen::main().setBounds({0, 0, b.height(), b.width()});
            window->setRootViewController(nullptr);
            driver.reset();
            window = ui::Window::make(ui::Screen::main().bounds());
            driver = std::make_unique<uitest::UiDriver>(*window);
        }
        picker = ZelColorPickerController::colorPickerViewController();
        recorder = std::make_shared<Recorder>();
        picker->setDelegate(recorder);
        nav = ui::ViewController::make<ui::NavigationController>(picker);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        // Layout has to be finished before barPoint and squarePoint read any bounds.
        driver->settle();
    }
    gfx::Point inWindow(const ui::View& v, gfx::Point p) { return v.convertPointToView(p, nullptr); }
    // A point of the bar's track (0..1) in window coordinates.
    gfx::Point barPoint(float fraction)
    {
        const auto& bar = *picker->barPicker();
        // The track starts 20 points in from each end. On a bar 300 wide it is 260 long, so 0.5
        // gives 20 + 130 = 150; a fraction outside 0..1 gives a point off the track.
        return inWindow(bar, {20 + fraction * (bar.bounds().width() - 40), bar.bounds().height() / 2});
    }
    gfx::Point squarePoint(float saturation, float brightness)
    {
        const auto& sq = *picker->squarePicker();
        const gfx::Rect b = sq.bounds();
        // Saturation grows to the right and brightness upward, against the view's y. In a square
        // 300 high, a brightness of 0.25 gives 300 - 20 - 65 = 215. The bounds are unscaled; the
        // conversion to the window applies the square's scale.
        return inWindow(sq, {20 + saturation * (b.width() - 40), b.height() - 20 - brightness * (b.height() - 40)});
    }
    void expectColor(const gfx::Color& c, float h, float s, float v)
    {
        gfx::Color want = gfx::Color::hsb(h, s, v);
        EXPECT_NEAR(c.red(), want.red(), 1e-4);
        EXPECT_NEAR(c.green(), want.green(), 1e-4);
        EXPECT_NEAR(c.blue(), want.blue(), 1e-4);
        EXPECT_EQ(c.alpha(), 1);
    }

    std::shared_ptr<ZelColorPickerController> picker;
    // This reference keeps the delegate alive: the Done test drops it to leave the picker without
    // one.
    std::shared_ptr<Recorder> recorder;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(ColorPickerTest, DraggingTheBarReportsChangesAndOneTouchUpAndAGreyKeepsTheHue)
{
    show("ipad");
    picker->setSourceColor(gfx::Color::hsb(0.5f, 0.8f, 0.6f));
    // Setting the source colour may report too; the counts from here on belong to the drag.
    recorder->reset();
    // Start left of the track, end beyond its right end: the hue is held to 0..1.
    const gfx::Point start = barPoint(0);
    int finger = driver->touchDown({start.x - 10, start.y});
    EXPECT_FLOAT_EQ(picker->barPicker()->value(), 0);
    EXPECT_EQ(picker->hue(), 0);
    for (float f : {0.25f, 0.5f, 0.75f}) {
        driver->touchMove(finger, barPoint(f));
        EXPECT_NEAR(picker->hue(), f, 1e-5);
    }
    const gfx::Point end = barPoint(1);
    driver->touchMove(finger, {end.x + 30, end.y});
    EXPECT_EQ(recorder->touchUps, 0);
    driver->touchUp(finger);
    EXPECT_EQ(picker->hue(), 1);
    EXPECT_EQ(recorder->changes, 5);  // the start and four moves
    EXPECT_EQ(recorder->touchUps, 1);
    // The drag sets the hue alone; saturation and brightness are still those of the source colour.
    expectColor(*picker->resultColor(), 1, 0.8f, 0.6f);
    EXPECT_EQ(picker->squareView()->hue(), 1);
    EXPECT_EQ(picker->squarePicker()->hue(), 1);

    // A red whose hue computes to 0 leaves the bar at the right end.
    picker->setResultColor(gfx::Color(1, 0, 0));
    // Hue 0 and hue 1 are the same red, so the 1 from the drag stays and the bar's value does not
    // jump to the other end.
    EXPECT_EQ(picker->hue(), 1);
    EXPECT_EQ(picker->barPicker()->value(), 1);

    // A grey leaves the hue and moves the square's point to the left edge at its brightness.
    recorder->reset();
    picker->setResultColor(gfx::Color(0.25f, 0.25f, 0.25f));
    EXPECT_EQ(picker->hue(), 1);
    EXPECT_EQ(picker->squarePicker()->value(), (gfx::Point{0, 0.25f}));
    EXPECT_EQ(*picker->resultColor(), gfx::Color(0.25f, 0.25f, 0.25f));
    // Setting the colour in code reports one change and one touch-up, as a finished tap does.
    EXPECT_EQ(recorder->changes, 1);
    EXPECT_EQ(recorder->touchUps, 1);
    driver->settle();
    const auto& sq = *picker->squarePicker();
    ASSERT_TRUE(sq.indicator());
    // Saturation 0 lies on the inset at x = 20, not on the view's own edge; y follows the formula
    // of squarePoint.
    EXPECT_FLOAT_EQ(sq.indicator()->center().x, 20);
    EXPECT_FLOAT_EQ(sq.indicator()->center().y, sq.bounds().height() - 20 - 0.25f * (sq.bounds().height() - 40));
}

TEST_F(ColorPickerTest, DraggingTheSquarePicksSaturationAndBrightness)
{
    for (const char* device : {"ipad", "iphone"}) {
        SCOPED_TRACE(device);
        show(device);
        picker->setSourceColor(gfx::Color::hsb(2 / 3.0f, 1, 1));
        recorder->reset();
        driver->drag(squarePoint(0.9f, 0.9f), squarePoint(0.3f, 0.6f), 4);
        EXPECT_NEAR(picker->saturation(), 0.3f, 1e-4);
        EXPECT_NEAR(picker->brightness(), 0.6f, 1e-4);
        EXPECT_NEAR(picker->hue(), 2 / 3.0f, 1e-6);
        expectColor(*picker->resultColor(), 2 / 3.0f, 0.3f, 0.6f);
        EXPECT_EQ(picker->resultColorView()->backgroundColor(), *picker->resultColor());
        // How many changes come in depends on the moves of the drag, but lifting the finger
        // reports once.
        EXPECT_GE(recorder->changes, 1);
        EXPECT_EQ(recorder->touchUps, 1);
        // Beyond the corner, the point stays at the corner.
        driver->drag(squarePoint(0.5f, 0.5f), squarePoint(1.5f, -0.5f), 3);
        EXPECT_EQ(picker->squarePicker()->value(), (gfx::Point{1, 0}));
    }
}

TEST_F(ColorPickerTest, TappingTheSourceSwatchTakesTheColourBackOnlyWhenReleasedOnIt)
{
    show("ipad");
    const gfx::Color source = gfx::Color::hsb(0.1f, 0.5f, 0.9f);
    picker->setSourceColor(source);
    EXPECT_EQ(picker->sourceColorView()->backgroundColor(), source);
    driver->drag(barPoint(0.2f), barPoint(0.7f));
    ASSERT_NE(*picker->resultColor(), source);

    // Sliding off the swatch before letting go takes nothing back (no slop).
    auto& swatch = static_cast<ZelSourceColorView&>(*picker->sourceColorView());
    const gfx::Rect r = swatch.bounds();
    recorder->reset();
    int finger = driver->touchDown(inWindow(swatch, r.center()));
    EXPECT_TRUE(swatch.trackingInside());
    driver->touchMove(finger, inWindow(swatch, {r.maxX() + 5, r.midY()}));
    EXPECT_FALSE(swatch.trackingInside());
    // The release comes 5 points past the right edge, so it counts as up-outside and the result
    // keeps the dragged colour.
    driver->touchUp(finger);
    EXPECT_NE(*picker->resultColor(), source);
    EXPECT_EQ(recorder->changes + recorder->touchUps, 0);

    ASSERT_TRUE(driver->tapView(swatch));
    EXPECT_EQ(*picker->resultColor(), source);
    EXPECT_NEAR(picker->hue(), 0.1f, 1e-5);
    EXPECT_EQ(recorder->changes, 1);
    EXPECT_EQ(recorder->touchUps, 1);
}

TEST_F(ColorPickerTest, SourceSwatchSendsTheDragEventsOfItsOwnBounds)
{
    show("iphone");
    auto& swatch = static_cast<ZelSourceColorView&>(*picker->sourceColorView());
    std::string log;
    const std::pair<unsigned, const char*> names[] = {
        {ui::ControlEventTouchDown, "down"},         {ui::ControlEventTouchDragInside, "inside"},
        {ui::ControlEventTouchDragOutside, "outside"}, {ui::ControlEventTouchDragEnter, "enter"},
        {ui::ControlEventTouchDragExit, "exit"},     {ui::ControlEventTouchUpInside, "up-inside"},
        {ui::ControlEventTouchUpOutside, "up-outside"}, {ui::ControlEventTouchCancel, "cancel"}};
    // One action is added for each event, so the log shows the order in which they are sent. The
    // name is copied into n because before C++20 a lambda cannot capture a structured binding by
    // name.
    for (auto [event, name] : names)
        swatch.addAction(
            [&log, n = name](ui::Control&, const ui::Event*) { log += std::string(log.empty() ? "" : " ") + n; },
            event);
    const gfx::Rect r = swatch.bounds();
    auto at = [&](float dx) { return inWindow(swatch, {r.midX() + dx, r.midY()}); };
    int finger = driver->touchDown(at(0));
    driver->touchMove(finger, at(5));
    driver->touchMove(finger, at(r.width()));  // just outside: no slop
    driver->touchMove(finger, at(r.width() + 5));
    driver->touchMove(finger, at(0));
    driver->touchUp(finger);
    // A move that crosses the edge sends exit or enter in place of a plain drag event: 5 stays
    // inside, one width from the middle is past the edge, 5 more stays outside, and the return to
    // 0 enters.
    EXPECT_EQ(log, "down inside exit outside enter up-inside");
    log.clear();
    finger = driver->touchDown(at(0));
    driver->touchCancel(finger);
    // A cancelled touch ends without either touch-up event, and tracking is cleared with it.
    EXPECT_EQ(log, "down cancel");
    EXPECT_FALSE(swatch.trackingInside());
    // A disabled swatch takes nothing.
    log.clear();
    swatch.setEnabled(false);
    driver->tapView(swatch);
    EXPECT_EQ(log, "");
}

TEST_F(ColorPickerTest, DoneTellsTheDelegateAndObserversSeeTheResult)
{
    show("ipad");
    EXPECT_EQ(picker->navigationItem().title(), "Select Color");
    int seen = 0;
    auto token = picker->addObserver("resultColor", [&](const fnd::KeyValueChange&) { ++seen; });
    driver->tap(barPoint(0.4f));
    // A tap may set the colour more than once, so the count is a lower bound; setting it in code
    // has to notify exactly once.
    EXPECT_GE(seen, 1);
    seen = 0;
    picker->setResultColor(gfx::Color(0.2f, 0.4f, 0.6f));
    EXPECT_EQ(seen, 1);
    picker->setResultColor(gfx::Color(0.2f, 0.4f, 0.6f));  // the same colour again: nothing
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(picker->navigationItem().rightBarButtonItem());
    ASSERT_TRUE(driver->tapTitle("Done"));
    EXPECT_EQ(recorder->finished, 1);
    // Presented on its own, it comes in a navigation controller with a black bar and its Done button.
    auto alone = ZelColorPickerController::colorPickerViewController();
    alone->setDelegate(recorder);
    alone->presentModallyOverViewController(*picker);
    driver->settle();
    auto presented = std::dynamic_pointer_cast<ui::NavigationController>(picker->presentedViewController());
    ASSERT_TRUE(presented);
    EXPECT_EQ(presented->topViewController(), alone);
    EXPECT_EQ(presented->navigationBar().barStyle(), ui::BarStyle::Black);
    ASSERT_TRUE(alone->navigationItem().rightBarButtonItem());
    EXPECT_EQ(alone->navigationItem().rightBarButtonItem()->systemItem(), ui::BarButtonSystemItem::Done);
    // The modal screen covers the picker and has a Done of its own, so it has to go before the
    // picker's Done and bar are used again.
    picker->dismissViewController(false);
    driver->settle();
    // Without a delegate nothing is reported and nothing breaks.
    recorder.reset();
    // recorder.reset() empties the shared pointer, unlike recorder->reset(), which sets the counts
    // to 0. The picker is left with no delegate, and Done and a touch on the bar still have to
    // work.
    ASSERT_TRUE(driver->tapTitle("Done"));
    driver->tap(barPoint(0.6f));
    EXPECT_NEAR(picker->hue(), 0.6f, 1e-5);
}

TEST_F(ColorPickerTest, BothLayoutsFitTheirScreensAndThePhoneScalesTheSquare)
{
    // scale is the expected factor of the square's transform: 1 on the pad, 0.9 on a phone held
    // sideways and 1.4 upright.
    struct Case {
        const char* device;
        bool portrait;
        float scale;
    } cases[] = {{"ipad", false, 1}, {"iphone", false, 0.9f}, {"iphone", true, 1.4f}, {"iphone5", false, 0.9f},
                 {"iphone6", true, 1.4f}};
    // Pictures are written just when this variable is set to a folder; otherwise the pointer is
    // null and the block below is skipped.
    const char* shots = std::getenv("ORV_COLORPICKER_PNG");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + (c.portrait ? " portrait" : " landscape"));
        show(c.device, c.portrait);
        picker->setSourceColor(gfx::Color::hsb(0.58f, 0.7f, 0.8f));
        driver->settle();
        EXPECT_EQ(picker->layoutName(), std::string(c.device) == "ipad" ? "ZelColorPickerView_iPad"
                                                                        : "ZelColorPickerView_iPhone");
        ASSERT_TRUE(picker->barView() && picker->squareView() && picker->barPicker() && picker->squarePicker() &&
                    picker->sourceColorView() && picker->resultColorView());
        EXPECT_FLOAT_EQ(picker->squarePicker()->transform().a, c.scale);
        ExpectPartsFit(*picker->view(), {picker->barPicker(), picker->squarePicker(), picker->sourceColorView(),
                                         picker->resultColorView()});
        // A touch goes where it lands, scaled or not.
        driver->tap(squarePoint(0.25f, 0.75f));
        // A track of 100 points covers 140 in the window at scale 1.4, so a touch read without
        // undoing the scale would miss 0.25.
        EXPECT_NEAR(picker->saturation(), 0.25f, 1e-3);
        EXPECT_NEAR(picker->brightness(), 0.75f, 1e-3);
        if (std::string(c.device) == "ipad") {
            EXPECT_EQ(picker->contentSizeForViewInPopover(), (gfx::Size{298, 420}));
        }
        if (shots) {
            std::filesystem::create_directories(shots);
            const std::string name = std::string(c.device) + (c.portrait ? "-portrait" : "") + ".png";
            EXPECT_TRUE(driver->renderPNG(std::string(shots) + "/" + name));
        }
    }
    // The pad's layout in the popover it was made for.
    show("ipad");
    auto panel = ui::LoadLayout("ZelColorPickerView_iPad", nullptr);
    ASSERT_TRUE(panel);
    panel->setFrame({{0, 0}, ZelColorPickerController::idealSizeForViewInPopover()});
    panel->layoutIfNeeded();
    // The count is checked first because the four parts are taken by index.
    ASSERT_EQ(panel->subviews().size(), 4u);
    ExpectPartsFit(*panel, {panel->subviews()[0].get(), panel->subviews()[1].get(), panel->subviews()[2].get(),
                            panel->subviews()[3].get()});
}

} // namespace

namespace {

TEST_F(ColorPickerTest, ABarOrSquareOfFortyPointsOrLessStillGivesAColour)
{
    show("iphone");
    picker->setSourceColor(gfx::Color::hsb(0.5f, 0.8f, 0.6f));
    // Squeezed below the room of its insets, the track is the whole control.
    for (float size : {40.0f, 30.0f, 0.0f}) {
        SCOPED_TRACE(size);
        auto& bar = *picker->barPicker();
        // With 20 points off each end, widths of 40, 30 and 0 leave 0, -10 and -40 for the track;
        // dividing by that could give an infinite, NaN or reversed hue.
        bar.setFrame({bar.frame().x(), bar.frame().y(), size, bar.frame().height()});
        auto& square = *picker->squarePicker();
        square.setFrame({square.frame().x(), square.frame().y(), size, size});
        driver->settle();
        const int finger = driver->touchDown(inWindow(bar, {size * 0.75f, bar.bounds().height() / 2}));
        driver->touchUp(finger);
        EXPECT_TRUE(std::isfinite(picker->hue()));
        EXPECT_GE(picker->hue(), 0);
        EXPECT_LE(picker->hue(), 1);
        // A square of size 0 has no area to touch; its value still has to be finite.
        if (size > 0) {
            const int onSquare = driver->touchDown(inWindow(square, {size * 0.5f, size * 0.25f}));
            driver->touchUp(onSquare);
        }
        EXPECT_TRUE(std::isfinite(picker->squarePicker()->value().x));
        EXPECT_TRUE(std::isfinite(picker->squarePicker()->value().y));
        ASSERT_TRUE(picker->resultColor());
        float r = 0, g = 0, b = 0, a = 0;
        ASSERT_TRUE(picker->resultColor()->getRGBA(&r, &g, &b, &a));
        EXPECT_TRUE(std::isfinite(r) && std::isfinite(g) && std::isfinite(b));
        ASSERT_TRUE(square.indicator());
        EXPECT_TRUE(std::isfinite(square.indicator()->center().x) && std::isfinite(square.indicator()->center().y));
    }
    // Up to 40 the position is divided by the full length, 30 / 40 = 0.75, and the result is held
    // to 1; a length of 0 gives 0, as there is nothing to divide by.
    EXPECT_EQ(ColorTrackFraction(30, 40), 0.75f);
    EXPECT_EQ(ColorTrackFraction(50, 40), 1.0f);
    EXPECT_EQ(ColorTrackFraction(10, 0), 0.0f);
    EXPECT_EQ(ColorTrackPosition(0.5f, 40), 20.0f);
    // (30 - 20) / (80 - 40) = 0.25.
    EXPECT_EQ(ColorTrackFraction(30, 80), 0.25f) << "with room, the track keeps its insets";
}

} // namespace
