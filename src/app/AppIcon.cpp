/*
 * Paints a gradient square and two notes over it in fixed 100-point coordinates, leaving the pixel
 * size wholly to the scale of the image it paints into.
 */
#include "app/AppIcon.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"

#include <array>

namespace {

// Drawn on a 100-point square.
void DrawAppIcon(gfx::Context& cx)
{
    const gfx::Rect square{4, 4, 92, 92};
    cx.saveGState();
    cx.beginPath();
    cx.addRoundedRect(square, 20);
    cx.clipToPath();
    const std::array<gfx::GradientStop, 2> sky{{{0, gfx::Color::rgb255(40, 52, 140)}, {1, gfx::Color::rgb255(12, 14, 48)}}};
    cx.drawLinearGradient(sky, {50, 4}, {50, 96});
    cx.restoreGState();

    const gfx::Color note = gfx::Color::rgb255(255, 214, 90);
    cx.setFillColor(note);
    // Note heads, tilted as engraved.
    for (float x : {30.0f, 62.0f}) {
        cx.saveGState();
        // Moved before it is turned, so each head tilts about its own centre, (30, 72) or (62,
        // 64).
        cx.translate(x, x == 30 ? 72 : 64);
        cx.rotate(-0.35f);
        cx.fillEllipseInRect({-10, -7, 20, 14});
        cx.restoreGState();
    }
    // Stems and the beam joining them.
    cx.fillRect({37.5f, 28, 5, 42});
    cx.fillRect({69.5f, 20, 5, 42});
    cx.beginPath();
    // The top edge runs between the stems' outer top corners; the beam is 12 points deep.
    cx.moveTo(37.5f, 28);
    cx.lineTo(74.5f, 20);
    cx.lineTo(74.5f, 32);
    cx.lineTo(37.5f, 40);
    cx.closePath();
    cx.fillPath();
}

} // namespace

bool WriteAppIcon(const std::string& path, int pixels)
{
    // 256 pixels give 2.56 pixels a point; dividing by an integer 100 would cut that to 2.
    const float scale = pixels / 100.0f;
    gfx::ImageContext image({100, 100}, scale);
    DrawAppIcon(image.context());
    return image.writePNG(path);
}
