// Pixel checks of the drawing context: every case draws into an image
// context and looks at a few pixels whose colour is certain.

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>
#include <filesystem>

using namespace gfx;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};

::testing::AssertionResult IsColor(const Color& got, const Color& want, float tolerance = 0.02f)
{
    // Each channel is compared on its own; the default tolerance of 0.02 is about 5 steps out of
    // 255, which leaves room for 8-bit rounding.
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance &&
        std::abs(got.blue() - want.blue()) <= tolerance && std::abs(got.alpha() - want.alpha()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.red() << ", " << got.green() << ", " << got.blue() << ", "
                                         << got.alpha() << ") want (" << want.red() << ", " << want.green() << ", "
                                         << want.blue() << ", " << want.alpha() << ")";
}

// Takes pixels, not points, and makes an image on each call, so it shows what has been drawn up to
// then.
Color At(const ImageContext& ic, int x, int y) { return ic.makeImage()->pixelColor(x, y); }

} // namespace

TEST(Drawing, FillsStrokesAndClipsInPointsAtAnyScale)
{
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        ImageContext ic({40, 40}, scale);
        Context& cx = ic.context();
        // At scale 2 the 40 points become 80 pixels.
        EXPECT_EQ(ic.pixelWidth(), int(40 * scale));
        cx.setFillColor(kRed);
        cx.saveGState();
        cx.clipToRect({0, 0, 20, 40});
        cx.fillRect({0, 0, 40, 10});  // only the left half lands
        cx.restoreGState();
        cx.setStrokeColor(kBlue);
        cx.setLineWidth(2);
        // Keeps the edges sharp: the line is 2 points wide around y = 30 and covers 29 to 31, so
        // the pixel read at y = 30 lies fully inside at both scales.
        cx.setShouldAntialias(false);
        cx.beginPath();
        cx.moveTo(0, 30);
        cx.lineTo(40, 30);
        cx.strokePath();
        auto img = ic.makeImage();
        // Converts points to pixels: (30, 5) reads pixel (60, 10) at scale 2.
        auto px = [&](float x, float y) { return img->pixelColor(int(x * scale), int(y * scale)); };
        EXPECT_TRUE(IsColor(px(5, 5), kRed));
        EXPECT_TRUE(IsColor(px(30, 5), Color::clear()));  // outside the restored clip's draw
        EXPECT_TRUE(IsColor(px(30, 30), kBlue));
        EXPECT_TRUE(IsColor(px(30, 20), Color::clear()));
    }
}

TEST(Drawing, SavedStateHoldsColoursAlphaAndTransform)
{
    ImageContext ic({30, 10});
    Context& cx = ic.context();
    cx.setFillColor(kRed);
    cx.saveGState();
    cx.setFillColor(kBlue);
    // Moves the next rectangle to x 10 to 20, so x = 15 is painted and x = 5 stays clear.
    cx.translate(10, 0);
    cx.setAlpha(0.5f);
    cx.fillRect({0, 0, 10, 10});
    cx.restoreGState();
    cx.restoreGState();  // one too many: ignored
    // Red at full alpha proves colour and alpha came back; a translation left over would have
    // moved this rectangle to x = 30, outside the image.
    cx.fillRect({20, 0, 10, 10});
    // The colour is read back without alpha multiplied in: blue is 1, not 0.5.
    EXPECT_TRUE(IsColor(At(ic, 15, 5), Color(0, 0, 1, 0.5f)));
    EXPECT_TRUE(IsColor(At(ic, 5, 5), Color::clear()));
    EXPECT_TRUE(IsColor(At(ic, 25, 5), kRed));
    EXPECT_TRUE(cx.ctm().isIdentity());
}

TEST(Drawing, EllipseFillsTheInscribedShapeOnly)
{
    ImageContext ic({40, 20});
    ic.context().setFillColor(kRed);
    ic.context().fillEllipseInRect({0, 0, 40, 20});
    EXPECT_TRUE(IsColor(At(ic, 20, 10), kRed));
    // The centre is (20, 10) with half-axes 20 and 10. Pixel (2, 10) gives about 0.77 in the
    // ellipse equation, inside the limit of 1; the two corner pixels below give about 1.58.
    EXPECT_TRUE(IsColor(At(ic, 2, 10), kRed));
    EXPECT_TRUE(IsColor(At(ic, 1, 1), Color::clear()));
    EXPECT_TRUE(IsColor(At(ic, 38, 18), Color::clear()));
}

TEST(Drawing, LinearGradientRunsBetweenItsEnds)
{
    ImageContext ic({100, 4});
    GradientStop stops[] = {{0, kRed}, {1, kBlue}};
    // The two flags extend the colours before the start and past the end. The ramp covers x 25 to
    // 75, so x = 50 is halfway between red and blue.
    ic.context().drawLinearGradient(stops, {25, 0}, {75, 0}, false, true);
    EXPECT_TRUE(IsColor(At(ic, 10, 2), Color::clear()));  // before the start, not extended
    EXPECT_TRUE(IsColor(At(ic, 50, 2), Color(0.5f, 0, 0.5f, 1), 0.03f));
    EXPECT_TRUE(IsColor(At(ic, 95, 2), kBlue));  // past the end, extended
}

TEST(Drawing, StretchableImageKeepsItsCaps)
{
    // A 5x1 image: two red cap pixels each side of one blue middle pixel.
    ImageContext src({5, 1});
    src.context().setFillColor(kRed);
    src.context().fillRect({0, 0, 5, 1});
    src.context().setFillColor(kBlue);
    src.context().fillRect({2, 0, 1, 1});
    // One column is left to stretch after the left cap of 2, so the right cap is 5 - 2 - 1 = 2.
    auto stretchable = src.makeImage()->stretchable(2, 0);
    EXPECT_EQ(stretchable->capInsets(), (CapInsets{0, 2, 0, 2}));

    ImageContext ic({50, 4});
    // The caps stay 2 wide, so everything from x = 2 to 48 is blue. A plain tenfold stretch would
    // paint x = 10 and x = 40 red, which is why those pixels are checked.
    ic.context().drawImage(*stretchable, {0, 0, 50, 4});
    EXPECT_TRUE(IsColor(At(ic, 0, 2), kRed));
    EXPECT_TRUE(IsColor(At(ic, 49, 2), kRed));
    EXPECT_TRUE(IsColor(At(ic, 10, 2), kBlue));
    EXPECT_TRUE(IsColor(At(ic, 40, 2), kBlue));
}

TEST(Drawing, TintScaleAndPatternColour)
{
    // A 10x10 image with an opaque left half and a clear right half.
    ImageContext src({10, 10});
    src.context().setFillColor(Color(0, 1, 0, 1));
    src.context().fillRect({0, 0, 5, 10});
    auto image = src.makeImage();

    // The tint supplies the colour and the image supplies the alpha, so the clear half stays
    // clear.
    auto tinted = image->tinted(kBlue);
    EXPECT_TRUE(IsColor(tinted->pixelColor(2, 5), kBlue));
    EXPECT_TRUE(IsColor(tinted->pixelColor(8, 5), Color::clear()));

    // The smaller of the factors 40 / 10 and 20 / 10 wins, so the result is 20 x 20 and keeps its
    // proportions.
    auto fitted = image->scaledToFit({40, 20});
    EXPECT_EQ(fitted->size(), (Size{20, 20}));
    EXPECT_TRUE(IsColor(fitted->pixelColor(3, 10), Color(0, 1, 0, 1)));
    EXPECT_EQ(image->scaledToFit({0, 20}), nullptr);

    Color pattern = Color::pattern(image);
    float r;
    // A pattern has no single colour to give, so the call reports false; callers pass null for
    // channels they do not want.
    EXPECT_FALSE(pattern.getRGBA(&r, nullptr, nullptr, nullptr));
    EXPECT_TRUE(kRed.getRGBA(&r, nullptr, nullptr, nullptr));
    ImageContext ic({30, 10});
    ic.context().setFillColor(pattern);
    ic.context().fillRect({0, 0, 30, 10});
    // Tiles are 10 wide: x = 12 is column 2 of the second tile, in the green half, and x = 17 is
    // column 7, in the clear half.
    EXPECT_TRUE(IsColor(At(ic, 12, 5), Color(0, 1, 0, 1)));  // the tile repeats
    EXPECT_TRUE(IsColor(At(ic, 17, 5), Color::clear()));
}

TEST(Drawing, PngRoundTripAndFailures)
{
    // The process id keeps test processes that run at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("orv_gfx_png_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ImageContext ic({6, 3});
    ic.context().setFillColor(kRed);
    ic.context().fillRect({0, 0, 3, 3});
    std::string path = (dir / "half.png").string();
    ASSERT_TRUE(ic.writePNG(path));
    // Scale 2 makes the 6 x 3 pixels 3 x 1.5 points, yet pixelColor still counts pixels, so x = 4
    // below is valid.
    auto loaded = Image::loadPNG(path, 2);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->size(), (Size{3, 1.5f}));
    EXPECT_TRUE(IsColor(loaded->pixelColor(1, 1), kRed));
    EXPECT_TRUE(IsColor(loaded->pixelColor(4, 1), Color::clear()));

    EXPECT_EQ(Image::loadPNG((dir / "missing.png").string()), nullptr);
    std::string notPng = (dir / "text.png").string();
    FILE* f = std::fopen(notPng.c_str(), "w");
    std::fputs("not an image", f);
    std::fclose(f);
    EXPECT_EQ(Image::loadPNG(notPng), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(Drawing, GrayContextRecordsCoverage)
{
    // A gray context has no colour to compare, so the coverage is read through alpha.
    ImageContext ic({8, 8}, 1, PixelFormat::Gray8);
    ic.context().setFillColor(Color::white());
    ic.context().fillRect({0, 0, 4, 8});
    EXPECT_NEAR(At(ic, 1, 1).alpha(), 1, 0.01);
    EXPECT_NEAR(At(ic, 6, 1).alpha(), 0, 0.01);
}

TEST(Drawing, CurrentContextStackIsLastInFirstOut)
{
    EXPECT_EQ(CurrentContext(), nullptr);
    // Declared outside the scopes, so both contexts outlive their time on the stack.
    ImageContext a({1, 1}), b({1, 1});
    {
        ScopedCurrentContext outer(a.context());
        {
            ScopedCurrentContext inner(b.context());
            EXPECT_EQ(CurrentContext(), &b.context());
        }
        EXPECT_EQ(CurrentContext(), &a.context());
    }
    EXPECT_EQ(CurrentContext(), nullptr);
    PopContext();  // popping an empty stack is harmless
    EXPECT_EQ(CurrentContext(), nullptr);
}

TEST(Drawing, ColoursFromHueSaturationBrightness)
{
    // Hue is a fraction of the colour circle, so 1 is red again, like 0. For 0.75, 0.5, 1 the hue
    // is halfway from blue to magenta: green is at its lowest, 1 * (1 - 0.5) = 0.5, blue is 1, and
    // red is halfway between them at 0.75.
    struct Case {
        float h, s, b;
        Color rgb;
    } cases[] = {
        {0, 1, 1, {1, 0, 0}},      {1.0f / 3, 1, 1, {0, 1, 0}}, {2.0f / 3, 1, 1, {0, 0, 1}},
        {1, 1, 1, {1, 0, 0}},      {0.5f, 0, 0.5f, {0.5f, 0.5f, 0.5f}},
        {1.0f / 12, 1, 1, {1, 0.5f, 0}}, {0.75f, 0.5f, 1, {0.75f, 0.5f, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.s << " " << c.b);
        // No 8-bit pixels are involved, so the tolerance can be much tighter than the default.
        EXPECT_TRUE(IsColor(Color::hsb(c.h, c.s, c.b), c.rgb, 1e-4f));
    }
    EXPECT_FLOAT_EQ(Color::hsb(0, 1, 1, 0.25f).alpha(), 0.25f);
}

TEST(Drawing, ImagesFromPixelsMadeInCode)
{
    // A 256 x 1 ramp of 32-bit pixels, the top byte unused: red rising left to right.
    std::vector<uint32_t> ramp(256);
    // Red sits in bits 16 to 23: i = 128 gives 0xAA800000, read back as 128 / 255. The nonzero top
    // byte would show up as partial alpha if it were used.
    for (uint32_t i = 0; i < 256; ++i) ramp[i] = 0xAA000000u | (i << 16);
    // The last argument is the row length in bytes, 256 * 4 = 1024; the 1000 tried below holds
    // only 250 pixels.
    auto image = Image::fromPixels(256, 1, ramp.data(), 1024);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), (Size{256, 1}));
    EXPECT_TRUE(IsColor(image->pixelColor(0, 0), Color(0, 0, 0)));
    EXPECT_TRUE(IsColor(image->pixelColor(255, 0), Color(1, 0, 0)));  // opaque whatever the unused byte
    EXPECT_NEAR(image->pixelColor(128, 0).red(), 128 / 255.0f, 1e-3);
    EXPECT_EQ(Image::fromPixels(256, 1, ramp.data(), 1000), nullptr);  // rows shorter than the width
    EXPECT_EQ(Image::fromPixels(0, 1, ramp.data(), 1024), nullptr);
}
