// The cue slider under a finger on the virtual clock: taps jump, drags catch
// only after a dead zone, distance from the track makes the drag finer, and
// the owner hears touch down, drag, up, repeat and cancel.

#include "player/widgets/MySmartUISlider.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "support/widgets/WindowFixture.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Sends synthetic touches to a single slider in a bare window and compares its value, and the
// events its owner hears, with figures worked out from the track's geometry. CueSliderTest places
// the slider at a fixed spot, and at() and centreFor() turn a value into the window point where
// the finger must stand. RecordingOwner and CountingSlider only note what the slider reports. Time
// matters as much as position: touches that follow each other too soon make a double tap, so tests
// pause() before a touch that is meant to be a fresh one.
struct RecordingOwner : MySmartUISliderDelegate {
    std::vector<std::string> events;
    // Starts at -1, which is no real level, so a slider that never reports its precision cannot
    // pass for one at level 0.
    int lastPrecision = -1;
    void mySmartUISliderTouchUpInside(MySmartUISlider&) override { events.push_back("up"); }
    void mySmartUISliderTouchDownInside(MySmartUISlider&) override { events.push_back("down"); }
    void mySmartUISliderTouchDragInside(MySmartUISlider&) override
    {
        // A run of drag events is noted once, so the expected lists do not depend on how many
        // moves the driver sends.
        if (events.empty() || events.back() != "drag") events.push_back("drag");
    }
    void mySmartUISliderTouchDownRepeat(MySmartUISlider&) override { events.push_back("repeat"); }
    void mySmartUISliderPrecision(MySmartUISlider&, int precision) override { lastPrecision = precision; }
    void mySmartUISliderTouchesCancelled(MySmartUISlider&) override { events.push_back("cancel"); }
};

struct CountingSlider : MySmartUISlider {
    using MySmartUISlider::MySmartUISlider;
    int ticks = 0;
    // Counts instead of acting, so a test can tell one tick from several.
    void performHapticFeedback() override { ++ticks; }
};

using Events = std::vector<std::string>;

class CueSliderTest : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since it provides the window, root and driver used below.
        WindowFixture::SetUp();
        root->view()->setBackgroundColor(gfx::Color::rgba(0.1f, 0.1f, 0.1f, 1));
        slider = ui::View::make<CountingSlider>(gfx::Rect{kLeft, kTop, kWidth, 40});
        slider->setDelegate(&owner);
        slider->setAcceptDoubleTaps(false);  // as the player screen and the top bar have it
        root->view()->addSubview(slider);
        driver->settle();
    }
    void TearDown() override
    {
        // The owner is a member of this test and the slider holds a pointer to it, so the link is
        // cut before the window is taken down.
        slider->setDelegate(nullptr);
        WindowFixture::TearDown();
    }
    // Window point for a slider point; y is relative to the track's middle.
    gfx::Point at(float x, float dy = 0) const { return {kLeft + x, kTop + 20 + dy}; }
    // Where the finger stands over the thumb's centre for a value.
    static float centreFor(float v) { return kThumb / 2 + kLength * v; }
    // Far enough from the last touch that it is no double tap.
    void pause() { driver->advanceMs(1500); }

    // The thumb's centre travels kLength = 372 points, from 14 at value 0 to 386 at value 1; value
    // 0.5 lies at 200. One point of finger movement is therefore 1/372 of the range.
    static constexpr float kLeft = 100, kTop = 300, kWidth = 400, kThumb = 28, kLength = kWidth - kThumb;
    RecordingOwner owner;
    std::shared_ptr<CountingSlider> slider;
};

TEST_F(CueSliderTest, TapOnTheTrackJumpsThereWithoutADrag)
{
    pause();
    driver->tap(at(centreFor(0.5f)));
    EXPECT_NEAR(slider->value(), 0.5f, 1e-5);
    EXPECT_EQ(owner.events, (Events{"down", "up"}));
    EXPECT_FALSE(slider->isHighlighted());
    EXPECT_FALSE(slider->tappedOutsideThumb());

    // The thumb is drawn where the value says: white thumb, tinted track left of it, grey right.
    pause();
    driver->tap(at(centreFor(0.75f)));
    window->displayIfNeeded();
    auto image = window->surface().makeImage();
    float s = window->scale();
    auto px = [&](gfx::Point p) { return image->pixelColor(int(p.x * s), int(p.y * s)); };
    // With the thumb's centre at 293 its edges lie at 279 and 307, so the samples at 107 and about
    // 367 fall on bare track.
    gfx::Color thumb = px(at(centreFor(0.75f))), left = px(at(centreFor(0.25f))), right = px(at(centreFor(0.95f)));
    EXPECT_GT(thumb.red() + thumb.green() + thumb.blue(), 2.9f);
    EXPECT_GT(left.blue(), left.red() + 0.3f);
    EXPECT_NEAR(right.red(), 0.72f, 0.05f);
    EXPECT_NEAR(right.blue(), 0.72f, 0.05f);
    EXPECT_TRUE(driver->renderPNG(::testing::TempDir() + "cue_slider.png"));
}

TEST_F(CueSliderTest, DragFollowsOnlyAfterEightPointsAndWithoutAJump)
{
    slider->setValue(0.5f);
    pause();
    slider->hitTest({5, 20}, nullptr);  // off the thumb, and no touch came of it
    float x = centreFor(0.5f) + 5;      // on the thumb, right of its centre
    int id = driver->touchDown(at(x));
    // Seven moves of one point each stay inside the dead zone: the touch is reported as down, but
    // neither a drag nor a new value follows.
    for (int step = 1; step <= 7; ++step) driver->touchMove(id, at(x + step));
    EXPECT_NEAR(slider->value(), 0.5f, 1e-6);
    EXPECT_EQ(owner.events, (Events{"down"}));
    driver->touchMove(id, at(x + 8));
    EXPECT_NEAR(slider->value(), 0.5f + 1 / kLength, 1e-5);  // one point's worth, not eight
    driver->touchMove(id, at(x + 20));
    // Movement counts from the seventh point, the last one inside the dead zone: 20 - 7 = 13
    // points, or about 0.035 of the range.
    EXPECT_NEAR(slider->value(), 0.5f + 13 / kLength, 1e-5);
    driver->touchUp(id);
    EXPECT_EQ(owner.events, (Events{"down", "drag", "up"}));
    EXPECT_EQ(owner.lastPrecision, 0);
}

TEST_F(CueSliderTest, DistanceFromTheTrackMakesTheDragFiner)
{
    struct Case {
        float above;
        int level;
    } cases[] = {{20, 0}, {50, 1}, {100, 2}, {120, 3}, {150, 4}, {176, 5}, {400, 5}};
    for (auto& c : cases) {
        slider->setValue(0.5f);
        pause();
        float x = centreFor(0.5f);
        int id = driver->touchDown(at(x));
        driver->touchMove(id, at(x, -c.above));
        driver->touchMove(id, at(x + 10, -c.above));  // catches (fine drags start afresh here)
        driver->touchMove(id, at(x + 20, -c.above));
        // Read only after the drag has caught, so that just the 64 points from x + 20 to x + 84
        // are measured. At level 2 they count as 16, at level 5 as 2.
        float before = slider->value();
        driver->touchMove(id, at(x + 84, -c.above));
        EXPECT_NEAR(slider->value() - before, 64.0f / float(1 << c.level) / kLength, 1e-5) << c.above;
        EXPECT_EQ(owner.lastPrecision, c.level) << c.above;
        driver->touchUp(id);
    }
}

TEST_F(CueSliderTest, ThumbCatchesUpWhenTheFingerComesBackToTheTrack)
{
    slider->setValue(0.25f);
    pause();
    float x = centreFor(0.25f);
    int id = driver->touchDown(at(x));
    driver->touchMove(id, at(x, -100));
    driver->touchMove(id, at(x + 10, -100));
    driver->touchMove(id, at(x + 20, -100));
    driver->touchMove(id, at(x + 120, -100));  // a quarter: the thumb lags the finger
    // The distance in points by which the finger is ahead of the thumb's centre. The last move
    // alone adds 75: the finger goes 100 points and the thumb 25.
    auto lag = [&] { return x + 120 - centreFor(slider->value()); };
    float lagAbove = lag();
    EXPECT_GT(lagAbove, 60);
    // The finger moves only down, never sideways, so whatever the thumb gains here comes from
    // catching up. It must make up more than half the lag yet still trail the finger.
    for (float dy = -90; dy <= 0; dy += 10) driver->touchMove(id, at(x + 120, dy));
    EXPECT_LT(lag(), lagAbove / 2);
    EXPECT_GT(lag(), 0);
    driver->touchUp(id);
}

TEST_F(CueSliderTest, ReleasingPastAnEndLeavesItThere)
{
    for (float to : {kWidth + 200, -200.0f}) {
        slider->setValue(0.5f);
        owner.events.clear();
        pause();
        driver->drag(at(centreFor(0.5f)), at(to), 10);
        // Compared exactly, because a finger beyond the track must give the end value itself and
        // not something close to it.
        EXPECT_EQ(slider->value(), to > 0 ? 1.0f : 0.0f);
        EXPECT_EQ(owner.events, (Events{"down", "drag", "up"}));
    }
}

TEST_F(CueSliderTest, SecondTouchSoonAfterIsADoubleTap)
{
    // Not accepted: the second touch only jumps, and reports nothing.
    pause();
    driver->tap(at(centreFor(0.5f)));
    driver->advanceMs(300);
    int id = driver->touchDown(at(centreFor(0.8f)));
    driver->touchMove(id, at(centreFor(0.9f)));
    driver->touchUp(id);
    // The move from 0.8 to 0.9 is about 37 points, far beyond the dead zone, and still changes
    // nothing: this touch can jump but not drag.
    EXPECT_NEAR(slider->value(), 0.8f, 1e-5);
    EXPECT_EQ(owner.events, (Events{"down", "up"}));

    // Accepted: the repeat is reported, and a touch outside the thumb within
    // a second after it is ignored altogether.
    slider->setAcceptDoubleTaps(true);
    owner.events.clear();
    pause();
    driver->tap(at(centreFor(0.2f)));
    driver->advanceMs(300);
    driver->tap(at(centreFor(0.4f)));
    // The second touch reports "repeat" in place of "down", while its lift is reported as usual.
    EXPECT_EQ(owner.events, (Events{"down", "up", "repeat", "up"}));
    driver->advanceMs(300);
    driver->tap(at(centreFor(0.9f)));
    // The thumb's centre stands at about 163 and the tap lands at about 349, well outside it, so
    // the tap is dropped and the value stays.
    EXPECT_NEAR(slider->value(), 0.4f, 1e-5);
    EXPECT_EQ(std::count(owner.events.begin(), owner.events.end(), "down"), 1);
}

TEST_F(CueSliderTest, CancelIsReportedInsteadOfTouchUp)
{
    pause();
    int id = driver->touchDown(at(centreFor(0.3f)));
    driver->touchCancel(id);
    // The owner gets exactly one ending for each touch, and the slider's own touch state is
    // cleared just as after a lift.
    EXPECT_EQ(owner.events, (Events{"down", "cancel"}));
    EXPECT_FALSE(slider->isHighlighted());
    EXPECT_FALSE(slider->tappedOutsideThumb());
}

TEST_F(CueSliderTest, ExtendedTrackingAreaTakesTouchesAboveTheBounds)
{
    pause();
    driver->tap(at(centreFor(0.6f), -35));  // 15 points above the slider
    EXPECT_TRUE(owner.events.empty());
    // The area now reaches 20 points above the slider, which covers the tap at 15; before, the
    // same tap did not even report a touch down.
    slider->setExtendTrackingArea(20);
    pause();
    driver->tap(at(centreFor(0.6f), -35));
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5);
}

TEST_F(CueSliderTest, MostProbableValueIgnoresASmallSlipAtRelease)
{
    slider->enableMostProbableValue(true);
    for (float slip : {3.0f, 10.0f}) {
        slider->setValue(0.5f);
        pause();
        float x = centreFor(0.5f);
        int id = driver->touchDown(at(x));
        driver->touchMove(id, at(x + 10));
        driver->touchMove(id, at(x + 60));
        float settled = slider->value();
        // The rest gives the slider time to take this value as the one meant; a small slip right
        // before the lift is then undone.
        driver->advanceMs(400);
        driver->touchMove(id, at(x + 60 + slip));
        float slipped = slider->value();
        // Without a real change of value, the comparison below would hold whether or not the slip
        // was undone.
        ASSERT_NE(slipped, settled);
        driver->touchUp(id);
        // The 5 only separates the two cases: a slip of 3 points goes back to the settled value,
        // one of 10 is kept as a deliberate move.
        EXPECT_EQ(slider->value(), slip < 5 ? settled : slipped) << slip;
    }
}

TEST_F(CueSliderTest, AutoHapticTicksOnceOnEnteringTheSnapWindow)
{
    slider->enableAutoHapticFeedback(true, 0.5f, 0.02f);
    slider->setValue(0.2f);
    pause();
    float x = centreFor(0.2f);
    int id = driver->touchDown(at(x));
    // Each step is 4 points, about 0.011 of the range, so the drag cannot leap over the window
    // around 0.5. Further moves inside the window must not tick again.
    for (float dx = 4; dx <= 200; dx += 4) driver->touchMove(id, at(x + dx));  // through 0.5
    EXPECT_GT(slider->value(), 0.55f);
    EXPECT_EQ(slider->ticks, 1);
    for (float dx = 196; dx >= 0; dx -= 4) driver->touchMove(id, at(x + dx));  // and back
    // Leaving the window arms it again, so the way back adds one more tick.
    EXPECT_EQ(slider->ticks, 2);
    driver->touchUp(id);
}

TEST_F(CueSliderTest, AccessibilityValueComesFromTheOwnerWhenItGivesOne)
{
    slider->setValue(0.5f);
    // This owner gives no text of its own, so the slider falls back to a percentage.
    EXPECT_EQ(slider->accessibilityValue(), "50%");
    struct Speaking : RecordingOwner {
        std::optional<std::string> mySmartUISliderGetAccessibilityValue(MySmartUISlider&) override { return "1:23"; }
    } speaking;
    slider->setDelegate(&speaking);
    EXPECT_EQ(slider->accessibilityValue(), "1:23");
}

TEST_F(CueSliderTest, AMinimumAboveZeroCountsTheFingerFromTheMinimum)
{
    slider->setMinimumValue(0.2f);
    slider->setValue(0.2f);
    pause();
    driver->tap(at(centreFor(0.5f)));
    EXPECT_NEAR(slider->value(), 0.6f, 1e-5);  // halfway between 0.2 and 1
    // The percentage is the place within the range and not the value: (0.6 - 0.2) / 0.8 is 50%,
    // although the value is 0.6.
    EXPECT_EQ(slider->accessibilityValue(), "50%");
}

} // namespace
