/*
 * Derives the row font and row height from the list font size setting, and supplies the folder
 * picture in any tint. The font and height are worked out afresh on each call, so they follow a
 * changed setting, while the black picture is drawn once and its tinted copies are looked up
 * before new ones are made.
 */
#include "library/ListRowMetrics.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Text.h"
#include "shell/AppSettings.h"

#include <cmath>
#include <vector>

gfx::Font ListRowFont()
{
    return gfx::Font::boldSystemFont(static_cast<float>(gTableViewFontSize));
}

float ListRowHeight()
{
    gfx::TextBoxStyle style;
    style.maxLines = 0;
    // A measured height of 20.3 becomes 36.3 with the padding and is rounded up to 37.
    return std::ceil(gfx::MeasureTextBox(ListRowFont(), "W", 100, style).height + 16);
}

std::shared_ptr<const gfx::Image> ListFolderImage()
{
    static const std::shared_ptr<const gfx::Image> image = [] {
        constexpr float kSide = 44;
        gfx::ImageContext ic({kSide, kSide}, 2);
        gfx::Context& cx = ic.context();
        // A tab on the left of the top edge, then the body, with a line where the front flap starts.
        auto outline = [&cx] {
            cx.beginPath();
            cx.moveTo(5, 12);
            cx.lineTo(5, 9);
            cx.lineTo(17, 9);
            cx.lineTo(20, 13);
            cx.lineTo(39, 13);
            cx.lineTo(39, 35);
            cx.lineTo(5, 35);
            cx.closePath();
        };
        // The path is built once for the fill and again for the stroke, which adds the flap line
        // to it.
        outline();
        cx.setFillColor(gfx::Color::white(0, 0.15f));
        cx.fillPath();
        outline();
        cx.moveTo(5, 17);
        cx.lineTo(39, 17);
        cx.setStrokeColor(gfx::Color::black());
        cx.setLineWidth(2);
        cx.setLineJoin(gfx::LineJoin::Round);
        cx.strokePath();
        return std::shared_ptr<const gfx::Image>(ic.makeImage());
    }();
    return image;
}

std::shared_ptr<const gfx::Image> ListFolderImageTinted(const gfx::Color& color, float side)
{
    struct Tint {
        gfx::Color color;
        float side;
        std::shared_ptr<const gfx::Image> image;
    };
    constexpr size_t kKept = 8;
    // The lists draw on the main thread only.
    static std::vector<Tint> kept;
    for (const Tint& t : kept)
        if (t.color == color && std::fabs(t.side - side) < 0.01f) return t.image;
    std::shared_ptr<const gfx::Image> image = ListFolderImage()->tinted(color)->scaledToFit({side, side});
    // A hit does not move its entry, so the tint dropped here is the one made earliest.
    if (kept.size() == kKept) kept.erase(kept.begin());
    kept.push_back({color, side, image});
    return image;
}
