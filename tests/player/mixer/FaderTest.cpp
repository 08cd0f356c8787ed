// Faders follow the finger from where they were grabbed, hold the value to
// 0..127, announce real changes only, and show the number while dragged.

#include "MixerFixture.h"

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Image.h"

namespace mixertest {
namespace {

using MixerFaderTest = MixerFixture;

// iPad knobs: 7 points across, frame 2: the usable length starts 4.5 in.
constexpr float kHInset = 4.5f, kHLength = 91;  // 100-point reverb fader
constexpr float kVInset = 6.5f, kVLength = 187; // 200-point volume fader

TEST_F(MixerFaderTest, HorizontalDragMovesByTheFingersTravelAndHoldsAtTheEnds)
{
    float knob = kHInset + MyHorizontalMIDISliderView::valueToPoint(40, kHLength);
    int id = driver->touchDown(at(*reverb, {knob, 15}));
    EXPECT_EQ(reverbCell, 40);
    EXPECT_TRUE(reverbSaid.empty());
    auto* number = reverb->numberView();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->alpha(), 1);
    EXPECT_EQ(number->label().text(), "40");

    driver->touchMove(id, at(*reverb, {knob + 20, 15}));
    EXPECT_EQ(reverbCell, 67);  // (28.66 + 20) / 91 x 127, cut
    EXPECT_EQ(number->label().text(), "67");
    driver->touchMove(id, at(*reverb, {knob + 500, 15}));
    EXPECT_EQ(reverbCell, 127);
    driver->touchMove(id, at(*reverb, {knob + 600, 15}));  // still 127: not announced again
    driver->touchMove(id, at(*reverb, {knob - 500, 15}));
    EXPECT_EQ(reverbCell, 0);
    driver->touchUp(id);
    EXPECT_EQ(reverbSaid, (std::vector<int64_t>{67, 127, 0}));
    EXPECT_EQ(number->alpha(), 0);  // faded out
}

TEST_F(MixerFaderTest, GrabbingBesideTheKnobDoesNotMakeItJump)
{
    float knob = kHInset + MyHorizontalMIDISliderView::valueToPoint(40, kHLength);
    int id = driver->touchDown(at(*reverb, {knob + 30, 15}));
    driver->touchMove(id, at(*reverb, {knob + 31, 15}));
    EXPECT_EQ(reverbCell, 41);  // one point's worth, not the 30 to the finger
    driver->touchUp(id);
}

TEST_F(MixerFaderTest, DoubleTapCentresAndAnnouncesEvenWhenCentred)
{
    driver->tap(at(*pan, {80, 15}), 2);
    EXPECT_EQ(panCell, 64);
    EXPECT_EQ(panSaid, (std::vector<int64_t>{64}));
    panCell = 10;
    driver->advanceMs(1000);
    driver->tap(at(*pan, {80, 15}), 2);
    EXPECT_EQ(panCell, 64);
}

TEST_F(MixerFaderTest, VerticalGrabOffsetMeltsAwayPastTheBottom)
{
    float knob = kVInset + MyVerticalMIDISliderView::valueToPoint(100, kVLength);
    int id = driver->touchDown(at(*volume, {20, knob + 10}));  // 10 below the knob
    EXPECT_EQ(volumeCell, 100);
    driver->touchMove(id, at(*volume, {20, knob - 10}));
    EXPECT_EQ(volumeCell, 113);  // the knob moved up 20, as the finger did
    driver->touchMove(id, at(*volume, {20, 230}));  // below the fader: offset dropped
    EXPECT_EQ(volumeCell, 0);
    driver->touchMove(id, at(*volume, {20, 100}));  // back: the knob is under the finger
    EXPECT_EQ(volumeCell, 63);
    driver->touchMove(id, at(*volume, {20, -50}));
    EXPECT_EQ(volumeCell, 127);
    driver->touchUp(id);
    EXPECT_EQ(volumeSaid, (std::vector<int64_t>{113, 0, 63, 127}));
}

TEST_F(MixerFaderTest, PositionsHoldToTheRangeAndSurviveAZeroLength)
{
    struct Case {
        float point, length;
        int16_t horizontal, vertical;
    } cases[] = {
        {0, 91, 0, 127}, {91, 91, 127, 0}, {-5, 91, 0, 127}, {200, 91, 127, 0}, {45.5f, 91, 63, 63}, {3, 0, 127, 0},
        {0, 0, 0, 0},
    };
    for (auto& c : cases) {
        EXPECT_EQ(MyHorizontalMIDISliderView::pointToValue(c.point, c.length), c.horizontal) << c.point << "/" << c.length;
        EXPECT_EQ(MyVerticalMIDISliderView::pointToValue(c.point, c.length), c.vertical) << c.point << "/" << c.length;
    }
    EXPECT_EQ(MyHorizontalMIDISliderView::valueToPoint(127, 91), 91);
    EXPECT_EQ(MyHorizontalMIDISliderView::valueToPoint(127, -4), 0);
    EXPECT_EQ(MyVerticalMIDISliderView::valueToPoint(0, 187), 187);
}

TEST_F(MixerFaderTest, NumberDisplayStandsAboveOrBesideWithinTheMixer)
{
    auto numberFrame = [](MyMIDISliderSuperView& f) {
        f.positionNumberDisplayView();
        return f.numberView()->frame();
    };
    EXPECT_EQ(numberFrame(*reverb), (gfx::Rect{20, 30, 100, 30}));
    reverb->setFrame({-10, 60, 100, 30});
    EXPECT_EQ(numberFrame(*reverb), (gfx::Rect{0, 30, 90, 30}));  // narrowed at the left edge
    reverb->setFrame({350, 60, 100, 30});
    EXPECT_EQ(numberFrame(*reverb), (gfx::Rect{300, 30, 100, 30}));  // moved at the right edge

    EXPECT_EQ(numberFrame(*pan), (gfx::Rect{120, 400, 100, 30}));  // no room on the left: the right side
    pan->setFrame({250, 400, 100, 30});
    EXPECT_EQ(numberFrame(*pan), (gfx::Rect{150, 400, 100, 30}));

    EXPECT_EQ(numberFrame(*volume), chorus->frame());  // over the chorus fader of its channel
    EXPECT_EQ(content->subviews().back().get(), volume->numberView());
}

TEST_F(MixerFaderTest, ADisabledFaderIgnoresTouchesAndShowsHalfOpaque)
{
    volume->setEnabled(false);
    EXPECT_FALSE(volume->isEnabled());
    EXPECT_EQ(volume->alpha(), 0.5f);
    driver->drag(at(*volume, {20, 100}), at(*volume, {20, 10}));
    EXPECT_EQ(volumeCell, 100);
    volume->setEnabled(true);
    EXPECT_EQ(volume->alpha(), 1);
}

TEST_F(MixerFaderTest, ColoursCloseToTheBackgroundAreInverted)
{
    const MIDIColor bg{0.2f, 0.2f, 0.25f, 1};
    struct Case {
        MIDIColor source, expected;
    } cases[] = {
        {{0.25f, 0.2f, 0.2f, 0.5f}, {0.8f, 0.8f, 0.75f, 1}},   // distance 0.07
        {{0.44f, 0.2f, 0.25f, 1}, {0.8f, 0.8f, 0.75f, 1}},     // just below 0.25
        {{0.46f, 0.2f, 0.25f, 1}, {0.46f, 0.2f, 0.25f, 1}},    // just above
        {{0.1f, 0.8f, 0.1f, 1}, {0.1f, 0.8f, 0.1f, 1}},
    };
    for (auto& c : cases) {
        MIDIColor out{};
        reverb->setBackgroundColor(ColorFromMIDIColor(bg));
        reverb->copyColor_invertIfAlmostEqualToBackgroud(c.source, out);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-5) << c.source[0];
    }
    // A background without components, or none at all, leaves the colour as given.
    gfx::ImageContext tile({2, 2});
    for (auto background : {gfx::Color::pattern(tile.makeImage()), gfx::Color::clear()}) {
        reverb->setBackgroundColor(background);
        reverb->setFaderColor(bg);
        EXPECT_EQ(reverb->faderColor(), bg);
    }
}

TEST_F(MixerFaderTest, DrawsTrackKnobAndFrame)
{
    reverbCell = 127;
    volumeCell = 0;
    reverb->setNeedsDisplay();
    volume->setNeedsDisplay();
    const gfx::Color green = gfx::Color::rgba(0.1f, 0.8f, 0.1f, 1);
    // Knob at x = 5 + (100 - 10) = 95, 7 wide, from y 4 to 26.
    EXPECT_TRUE(NearColor(pixel(at(*reverb, {93, 10})), green));
    // The 1-point track lines fall on one pixel row or column either side of the middle.
    auto black = [&](ui::View& v, gfx::Point a, gfx::Point b) {
        return NearColor(pixel(at(v, a)), gfx::Color::black()) || NearColor(pixel(at(v, b)), gfx::Color::black());
    };
    EXPECT_TRUE(black(*reverb, {50, 14.5f}, {50, 15.5f}));
    EXPECT_TRUE(NearColor(pixel(at(*reverb, {50, 8})), content->backgroundColor()));
    EXPECT_TRUE(NearColor(pixel(at(*reverb, {0.5f, 8})), kActivity));              // frame
    // Volume 0: knob at y = 200 - 7.
    EXPECT_TRUE(NearColor(pixel(at(*volume, {10, 193.2f})), green));
    EXPECT_TRUE(black(*volume, {19.5f, 100}, {20.5f, 100}));
    EXPECT_TRUE(NearColor(pixel(at(*volume, {39.5f, 100})), kActivity));

    int id = driver->touchDown(at(*volume, {20, 193}));
    EXPECT_TRUE(NearColor(pixel(at(*volume->numberView(), {0.5f, 15})), kActivity));
    EXPECT_TRUE(driver->renderPNG(::testing::TempDir() + "mixer_channel.png"));
    driver->touchUp(id);
}

} // namespace
} // namespace mixertest
