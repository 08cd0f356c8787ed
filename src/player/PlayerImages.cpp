/*
 * Draws the player's buttons and slider tracks in code and hands them out by name.
 * PlayerImageNamed looks the name up in a table of painters, runs the painter on the first request
 * and keeps the image, so later callers share one object. The painters go through Draw, which
 * supplies the bitmap context and turns it into an image.
 */
#include "player/PlayerImages.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/ImageContext.h"

#include <functional>
#include <map>

namespace {

// Two pixels per unit, so the 50-unit button becomes a bitmap 100 pixels wide.
constexpr float kArtworkScale = 2;
constexpr float kBigButtonSide = 50;
constexpr float kTrackWidth = 9;
constexpr float kTrackHeight = 4;

std::shared_ptr<const gfx::Image> Draw(gfx::Size size, const std::function<void(gfx::Context&)>& paint)
{
    gfx::ImageContext ic(size, kArtworkScale);
    paint(ic.context());
    return ic.makeImage();
}

// A round button with a play triangle or two pause bars; the highlighted
// form is darker, as a pressed button looks.
std::shared_ptr<const gfx::Image> DrawBigButton(bool pause, bool highlighted)
{
    const float s = kBigButtonSide;
    return Draw({s, s}, [&](gfx::Context& cx) {
        cx.setShouldAntialias(true);
        cx.setFillColor(highlighted ? gfx::Color::white(0.25f) : gfx::Color::white(0.1f));
        cx.fillEllipseInRect({1, 1, s - 2, s - 2});
        cx.setFillColor(highlighted ? gfx::Color::white(0.75f) : gfx::Color::white());
        if (pause) {
            // On the 50-unit button the bars run from 16.5 to 22.5 and from 27.5 to 33.5, which
            // leaves a gap of 5 centred on 25.
            cx.fillRect({s * 0.33f, s * 0.28f, s * 0.12f, s * 0.44f});
            cx.fillRect({s * 0.55f, s * 0.28f, s * 0.12f, s * 0.44f});
        } else {
            cx.beginPath();
            // The corners lie at x 19, 19 and 37, whose mean is 25. The triangle's centre of mass
            // thus sits in the middle of the circle, although its outline reaches further right
            // than left.
            cx.moveTo(s * 0.38f, s * 0.27f);
            cx.lineTo(s * 0.74f, s * 0.5f);
            cx.lineTo(s * 0.38f, s * 0.73f);
            cx.closePath();
            cx.fillPath();
        }
    });
}

// A track half: rounded at its outer end, stretched by the slider.
std::shared_ptr<const gfx::Image> DrawTrack(const gfx::Color& fill)
{
    return Draw({kTrackWidth, kTrackHeight}, [&](gfx::Context& cx) {
        cx.setShouldAntialias(true);
        cx.setFillColor(fill);
        cx.fillRect({0, 0, kTrackWidth, kTrackHeight});
        cx.setStrokeColor(gfx::Color::white(0.4f));
        cx.setLineWidth(0.5f);
        // Inset by half the line width, so the 0.5 stroke stays wholly inside the image and is not
        // cut at the edges.
        cx.strokeRect({0.25f, 0.25f, kTrackWidth - 0.5f, kTrackHeight - 0.5f});
    });
}

using Painter = std::function<std::shared_ptr<const gfx::Image>()>;

const std::map<std::string, Painter>& Painters()
{
    // Keys must match the requested names exactly: the button names end in .png, the track names
    // do not.
    static const std::map<std::string, Painter> painters = {
        {"play_button_big_iOS7.png", [] { return DrawBigButton(false, false); }},
        {"play_button_big_hl_iOS7.png", [] { return DrawBigButton(false, true); }},
        {"pause_button_big_iOS7.png", [] { return DrawBigButton(true, false); }},
        {"pause_button_big_hl_iOS7.png", [] { return DrawBigButton(true, true); }},
        {"ios7_slider_white_track", [] { return DrawTrack(gfx::Color::white()); }},
        {"ios7_slider_black_track", [] { return DrawTrack(gfx::Color::black()); }},
    };
    return painters;
}

} // namespace

std::shared_ptr<const gfx::Image> PlayerImageNamed(const std::string& name)
{
    static std::map<std::string, std::shared_ptr<const gfx::Image>> drawn;
    auto painter = Painters().find(name);
    // Tested before the cache is touched, because indexing the cache would add an empty entry for
    // each unknown name.
    if (painter == Painters().end()) return nullptr;
    auto& image = drawn[name];
    if (!image) image = painter->second();
    return image;
}
