/*
 * Draws a black folder outline once and hands out tinted, scaled copies of it. A request is first
 * looked up by colour and size among the copies already made; on a miss the copy is derived from
 * the shared black image and remembered.
 */
#include "library/FolderIcon.h"

#include "platform/graphics/ImageContext.h"

#include <cmath>
#include <vector>

namespace {

constexpr float kSide = 44;
constexpr float kScale = 2;
constexpr size_t kKeptTints = 8;

std::shared_ptr<const gfx::Image> DrawFolder()
{
    gfx::ImageContext image({kSide, kSide}, kScale);
    gfx::Context& cx = image.context();
    cx.setStrokeColor(gfx::Color::black());
    cx.setFillColor(gfx::Color::black());
    cx.setLineWidth(2);
    cx.setLineJoin(gfx::LineJoin::Round);
    // The tab on the back, then the body in front.
    cx.beginPath();
    cx.moveTo(5, 14);
    cx.lineTo(5, 10);
    cx.lineTo(16, 10);
    cx.lineTo(19, 14);
    cx.closePath();
    cx.fillPath();
    cx.beginPath();
    cx.addRoundedRect({5, 14, 34, 22}, 2.5f);
    cx.strokePath();
    cx.beginPath();
    cx.moveTo(6, 19);
    cx.lineTo(38, 19);
    cx.strokePath();
    return image.makeImage();
}

struct Tint {
    gfx::Color color;
    float side;
    std::shared_ptr<const gfx::Image> image;
};

} // namespace

std::shared_ptr<const gfx::Image> FolderIconImage()
{
    static const std::shared_ptr<const gfx::Image> image = DrawFolder();
    return image;
}

std::shared_ptr<const gfx::Image> TintedFolderIcon(const gfx::Color& color, float side)
{
    // The lists draw on the main thread only.
    static std::vector<Tint> kept;
    // Sides less than 0.01 apart count as equal, so 29.995 and 30 share one entry.
    for (const Tint& t : kept)
        if (t.color == color && std::fabs(t.side - side) < 0.01f) return t.image;
    auto image = FolderIconImage()->tinted(color)->scaledToFit({side, side});
    // Entries stand in the order they were made, so a ninth tint pushes out the oldest, even if it
    // was used a moment ago.
    if (kept.size() == kKeptTints) kept.erase(kept.begin());
    kept.push_back({color, side, image});
    return image;
}
