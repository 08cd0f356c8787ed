/*
 * Checks the record of controller and program values last sent, which lets a repeated value be
 * recognised. Values go in as raw MIDI bytes, and are asked for one at a time or gathered for one
 * controller over all 16 channels. The record is shared by the whole process, so the fixture
 * empties it around each test.
 */
#include "engine/ControllerCache.h"

#include <gtest/gtest.h>

namespace {

class ControllerCacheTest : public ::testing::Test {
protected:
    void SetUp() override { ClearControllerCache(); }
    void TearDown() override { ClearControllerCache(); }
};

TEST_F(ControllerCacheTest, KeepsOnlyTheChasedControllersAndPrograms)
{
    struct Case {
        uint8_t status, data1, data2;
        bool kept;
    };
    const Case cases[] = {
        {0xB0, 0, 5, true},    {0xB1, 1, 6, true},    {0xB2, 7, 100, true}, {0xB3, 10, 64, true},
        {0xB4, 11, 90, true},  {0xB5, 32, 2, true},   {0xB6, 91, 40, true}, {0xB7, 93, 20, true},
        {0xC8, 33, 0, true},   {0xB0, 64, 127, false}, {0xB0, 2, 9, false}, {0x90, 60, 100, false},
        {0xE0, 0, 64, false},  {0xD0, 50, 0, false},
    };
    for (const Case& c : cases) {
        CacheControllerValue(c.status, c.data1, c.data2);
        EXPECT_EQ(IsControllerCached(c.status, c.data1, c.data2), c.kept)
            << std::hex << int(c.status) << " " << int(c.data1);
    }
}

// One value is held per channel and controller, so the 90 replaces the 100.
TEST_F(ControllerCacheTest, AnswersYesOnlyForTheExactValueLastSent)
{
    CacheControllerValue(0xB3, 7, 100);
    CacheControllerValue(0xB3, 7, 90);
    EXPECT_TRUE(IsControllerCached(0xB3, 7, 90));
    EXPECT_FALSE(IsControllerCached(0xB3, 7, 100));
    EXPECT_FALSE(IsControllerCached(0xB4, 7, 90)) << "another channel";
    CacheControllerValue(0xC3, 12, 0);
    EXPECT_TRUE(IsControllerCached(0xC3, 12, 99)) << "a program is compared by its number";
    EXPECT_FALSE(IsControllerCached(0xC3, 13, 0));
}

TEST_F(ControllerCacheTest, CollectsOneControllerOfEveryChannelAndEmpties)
{
    CacheControllerValue(0xB0, 91, 10);
    CacheControllerValue(0xB5, 91, 55);
    CacheControllerValue(0xBF, 91, 127);
    CacheControllerValue(0xB1, 93, 3);
    uint8_t values[16] = {};
    uint16_t mask = 0;
    CollectCachedController(91, values, &mask);
    // Bit n stands for channel n; channel 1 holds only controller 93 and stays out.
    EXPECT_EQ(mask, (1u << 0) | (1u << 5) | (1u << 15));
    EXPECT_EQ(values[0], 10);
    EXPECT_EQ(values[5], 55);
    EXPECT_EQ(values[15], 127);

    ClearControllerCache();
    CollectCachedController(91, values, &mask);
    // With no bit set no entry of values counts, so the array is not checked again.
    EXPECT_EQ(mask, 0);
    EXPECT_FALSE(IsControllerCached(0xB1, 93, 3));
}

} // namespace
