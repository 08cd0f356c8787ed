#include "platform/graphics/Geometry.h"

#include <gtest/gtest.h>

using namespace gfx;

namespace {

void ExpectNear(Point a, Point b)
{
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
}

} // namespace

TEST(Geometry, RectangleSetOperations)
{
    Rect a{0, 0, 10, 10}, b{5, 5, 10, 10}, far{20, 20, 1, 1};
    EXPECT_EQ(a.intersection(b), (Rect{5, 5, 5, 5}));
    EXPECT_TRUE(a.intersection(far).isEmpty());
    EXPECT_FALSE(a.intersects(far));
    EXPECT_EQ(a.unionWith(b), (Rect{0, 0, 15, 15}));
    EXPECT_EQ(Rect{}.unionWith(b), b);
    // Negative sizes are read as the same area.
    EXPECT_EQ((Rect{10, 10, -10, -10}).standardized(), a);
    // Far edges are outside so that tiles never share a point.
    EXPECT_TRUE(a.contains({0, 0}));
    EXPECT_FALSE(a.contains({10, 5}));
    EXPECT_EQ((Rect{0.5f, 0.25f, 2, 2}).integral(), (Rect{0, 0, 3, 3}));
    EXPECT_EQ(a.insetBy(6, 1), (Rect{6, 1, 0, 8}));
}

TEST(Geometry, TransformsComposeInOrderAndInvert)
{
    AffineTransform t = AffineTransform::scale(2, 3).concat(AffineTransform::translation(10, 20));
    ExpectNear(t.apply(Point{1, 1}), {12, 23});  // scaled first, then moved
    AffineTransform u = AffineTransform::identity().translatedBy(10, 20).scaledBy(2, 3);
    ExpectNear(u.apply(Point{1, 1}), {12, 23});  // the same, written as the platform's helpers chain
    ExpectNear(t.inverted().apply(t.apply(Point{-7, 4})), {-7, 4});
    ExpectNear(AffineTransform::rotation(float(M_PI / 2)).apply(Point{1, 0}), {0, 1});  // clockwise on screen
    EXPECT_EQ(AffineTransform::scale(0, 1).inverted(), AffineTransform::scale(0, 1));
    EXPECT_EQ(AffineTransform::scale(2, 2).apply(Rect{1, 1, 2, 2}), (Rect{2, 2, 4, 4}));
    EXPECT_TRUE(AffineTransform{}.isIdentity());
}
