// Solo and mute buttons toggle on the touch that begins in them.

#include "MixerFixture.h"

#include "platform/graphics/Image.h"

namespace mixertest {
namespace {

using MixerButtonTest = MixerFixture;

TEST_F(MixerButtonTest, TouchDownTogglesAndAnyNonZeroCountsAsOn)
{
    int id = driver->touchDown(at(*solo, {20, 20}));
    EXPECT_EQ(soloCell, 1);  // at touch down, not at release
    driver->touchMove(id, at(*solo, {25, 25}));
    driver->touchUp(id);
    EXPECT_EQ(soloCell, 1);
    driver->advanceMs(1000);
    driver->tap(at(*solo, {20, 20}));
    EXPECT_EQ(soloCell, 0);
    soloCell = 5;
    driver->advanceMs(1000);
    driver->tap(at(*solo, {20, 20}));
    EXPECT_EQ(soloCell, 0);
    EXPECT_EQ(soloSaid, (std::vector<int64_t>{1, 0, 0}));
}

TEST_F(MixerButtonTest, DrawsTheActiveDotOnlyWhenOn)
{
    auto red = [](gfx::Color c) { return NearColor(c, gfx::Color::rgba(1, 0, 0, 1)); };
    EXPECT_FALSE(red(pixel(at(*solo, {20, 20}))));
    driver->tap(at(*solo, {20, 20}));
    EXPECT_TRUE(red(pixel(at(*solo, {20, 20}))));
    EXPECT_FALSE(red(pixel(at(*solo, {8, 8}))));  // the dot is half the side across
    EXPECT_TRUE(NearColor(pixel(at(*solo, {0.5f, 20})), kActivity));
    // An active colour that would vanish against the background is inverted.
    solo->setBackgroundColor(gfx::Color::rgba(0.9f, 0.05f, 0.05f, 1));
    solo->setActiveUIColor(gfx::Color::rgba(1, 0, 0, 1));
    EXPECT_NEAR(solo->activeColor()[0], 0.1f, 1e-5);
    EXPECT_NEAR(solo->activeColor()[1], 0.95f, 1e-5);
}

} // namespace
} // namespace mixertest
