// How a frame's damage is kept: rectangles as they come while they are few;
// past the limit, changes that nearly fill their union become it, and
// changes scattered over the window stay near where they are.

#include "UiFixture.h"

namespace {

class DamageTest : public UiFixture {};

float Area(const std::vector<gfx::Rect>& rects)
{
    float a = 0;
    for (const gfx::Rect& r : rects) a += r.width() * r.height();
    return a;
}

TEST_F(DamageTest, ScatteredChangesStayNearWhereTheyAreAndTiledOnesBecomeOne)
{
    struct Case {
        const char* name;
        float dx, dy;   // spacing of the 5 x 4 grid of 10 x 10 changes
        float maxArea;  // of the damage composed
        size_t maxRects;
    } cases[] = {
        {"scattered", 200, 180, 20 * 100 * 10, 12},  // 20 knobs of a mixer: not the 820 x 560 between them
        {"tiled", 10, 10, 50 * 40, 12},              // an area drawn again whole: no more than the area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->settle();
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col) window->redisplayRegion({20 + col * c.dx, 20 + row * c.dy, 10, 10});
        driver->settle();
        const auto& damage = window->lastDamage();
        EXPECT_LE(damage.size(), c.maxRects);
        EXPECT_LE(Area(damage), c.maxArea);
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 5; ++col) {
                const gfx::Rect change{20 + col * c.dx, 20 + row * c.dy, 10, 10};
                bool covered = false;
                for (const gfx::Rect& d : damage) covered = covered || d.intersection(change) == change;
                EXPECT_TRUE(covered) << "every change is composed";
            }
    }
}

} // namespace
