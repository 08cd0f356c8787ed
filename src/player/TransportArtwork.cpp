/*
 * Draws the images of the transport controls in code and keeps them by name. A lookup drops the
 * extension, finds the name's painter in a table built once, runs it on the first request and
 * stores the result for the rest of the program. A disabled image is a tinted copy of the normal
 * one, stored in the same map under its own key. The maps have no lock, so calls from several
 * threads at once would clash.
 */
#include "player/TransportArtwork.h"

#include "platform/graphics/ImageContext.h"

#include <functional>
#include <map>
#include <string>

namespace {

constexpr float kArtworkScale = 2;  // drawn for the sharpest screen; scaled down elsewhere

// Dark glyphs on the bar's light grey; a pressed control lightens.
const gfx::Color kInk = gfx::Color::white(0.12f);
const gfx::Color kPressedInk = gfx::Color::white(0.5f);

// paint runs before this returns, so a painter may capture its caller's locals by reference, as
// DrawPlayPause does.
std::shared_ptr<const gfx::Image> Draw(gfx::Size size, const std::function<void(gfx::Context&)>& paint)
{
    gfx::ImageContext ic(size, kArtworkScale);
    paint(ic.context());
    return ic.makeImage();
}

// A play triangle pointing right, its box centred on (cx, cy).
void FillPlay(gfx::Context& cx, float x, float y, float h)
{
    // x is the left edge and y the middle height. The width of 0.87 h, close to half the square
    // root of 3, makes the sides nearly equal: h 16 gives a width of 13.92.
    cx.beginPath();
    cx.moveTo(x, y - h / 2);
    cx.lineTo(x + h * 0.87f, y);
    cx.lineTo(x, y + h / 2);
    cx.closePath();
    cx.fillPath();
}

// A triangle's centroid lies a third of its width from the upright edge. With h 18 and centre 18
// the width is 15.66, so the glyph runs from 12.78 to 28.44.
void FillPlayCentred(gfx::Context& cx, float cx0, float cy, float h)
{
    // The triangle's centroid, not its box, sits on the centre: it looks centred.
    FillPlay(cx, cx0 - h * 0.87f / 3, cy, h);
}

void FillPause(gfx::Context& cx, float cx0, float cy, float h)
{
    // Two bars and the gap add up to 0.88 h, almost the play triangle's 0.87 h, so the two glyphs
    // look equally large when a button switches between them.
    const float bar = h * 0.3f, gap = h * 0.28f;
    cx.fillRect({cx0 - gap / 2 - bar, cy - h / 2, bar, h});
    cx.fillRect({cx0 + gap / 2, cy - h / 2, bar, h});
}

enum class Shape { Glyph, Circle, Pill };

// A play or pause button: the bare glyph, in a ring, or in a rounded bar.
std::shared_ptr<const gfx::Image> DrawPlayPause(Shape shape, bool pause, bool pressed)
{
    const gfx::Size size = shape == Shape::Pill ? gfx::Size{140, 48} : shape == Shape::Circle ? gfx::Size{50, 50} : gfx::Size{36, 36};
    return Draw(size, [&](gfx::Context& cx) {
        const gfx::Color ink = pressed ? kPressedInk : kInk;
        const float w = size.width, h = size.height;
        // Half the height gives 18 for the bare glyph and 24 in the pill; the circle takes 0.4 of
        // 50, which is 20, to stay clear of its ring.
        float glyph = h * 0.5f;
        if (shape == Shape::Circle) {
            cx.setStrokeColor(ink);
            cx.setLineWidth(2);
            cx.strokeEllipseInRect({2, 2, w - 4, h - 4});
            glyph = h * 0.4f;
        } else if (shape == Shape::Pill) {
            cx.setStrokeColor(ink);
            cx.setLineWidth(2);
            cx.beginPath();
            cx.addRoundedRect({1.5f, 1.5f, w - 3, h - 3}, 10);
            cx.strokePath();
            glyph = h * 0.5f;
        }
        cx.setFillColor(ink);
        if (pause)
            FillPause(cx, w / 2, h / 2, glyph);
        else
            FillPlayCentred(cx, w / 2, h / 2, glyph);
    });
}

// Two triangles and a bar: the next track, or mirrored the previous one.
std::shared_ptr<const gfx::Image> DrawSkip(bool next, bool pressed)
{
    return Draw({36, 36}, [&](gfx::Context& cx) {
        // Moving by 36 and then flipping maps x to 36 - x, so the drawing below serves both
        // directions. The order matters: flipping first would put the glyph outside the image.
        if (!next) {
            cx.translate(36, 0);
            cx.scale(-1, 1);
        }
        cx.setFillColor(pressed ? kPressedInk : kInk);
        const float h = 16, y = 18, x = 8;
        // The first triangle spans 8 to 21.92 and the second 19.2 to 33.12, so they overlap
        // slightly. The bar starts at the second tip and ends at 35.62, just inside the 36 points.
        FillPlay(cx, x, y, h);
        FillPlay(cx, x + h * 0.7f, y, h);
        cx.fillRect({x + h * 0.7f + h * 0.87f, y - h / 2, 2.5f, h});
    });
}

// A white disc with a hairline and a soft shadow below it.
std::shared_ptr<const gfx::Image> DrawThumb()
{
    return Draw({25, 25}, [](gfx::Context& cx) {
        // Three discs share a centre 2 points below the thumb's, with diameters 23, 22 and 21.
        // Each adds 6% black, so the shadow deepens inwards to about 17% where all three overlap.
        for (int i = 3; i >= 1; --i) {
            cx.setFillColor(gfx::Color::rgba(0, 0, 0, 0.06f));
            cx.fillEllipseInRect({2.5f - i * 0.5f, 3.5f - i * 0.5f + 1, 20.0f + i, 20.0f + i});
        }
        // The white disc drawn next is 1 point smaller across, which leaves half a point of this
        // grey showing as the hairline.
        cx.setFillColor(gfx::Color::white(0.7f));
        cx.fillEllipseInRect({2, 2, 21, 21});
        cx.setFillColor(gfx::Color::white());
        cx.fillEllipseInRect({2.5f, 2.5f, 20, 20});
    });
}

// A rounded track 4 points high whose middle column stretches.
std::shared_ptr<const gfx::Image> DrawTrack(bool dark)
{
    auto image = Draw({9, 4}, [dark](gfx::Context& cx) {
        cx.setFillColor(dark ? kInk : gfx::Color::white(0.6f));
        cx.beginPath();
        cx.addRoundedRect({0, 0, 9, 4}, 2);
        cx.fillPath();
        // The light track is a grey shape with a white one inset by half a point, which leaves a
        // grey rim around it.
        if (!dark) {
            cx.setFillColor(gfx::Color::white());
            cx.beginPath();
            cx.addRoundedRect({0.5f, 0.5f, 8, 3}, 1.5f);
            cx.fillPath();
        }
    });
    // Caps of 4 points keep the rounded ends unstretched: 9 - 4 - 4 leaves the one column that
    // grows.
    return image->stretchable(4, 0);
}

// A loudspeaker with three waves.
std::shared_ptr<const gfx::Image> DrawSpeaker()
{
    return Draw({24, 20}, [](gfx::Context& cx) {
        cx.setFillColor(kInk);
        cx.beginPath();
        cx.moveTo(1, 7);
        cx.lineTo(5, 7);
        cx.lineTo(10, 2);
        cx.lineTo(10, 18);
        cx.lineTo(5, 13);
        cx.lineTo(1, 13);
        cx.closePath();
        cx.fillPath();
        cx.setStrokeColor(kInk);
        cx.setLineWidth(1.5f);
        cx.setLineCap(gfx::LineCap::Round);
        // Each arc opens 0.9 radians, about 52 degrees, above and below the horizontal. The widest
        // reaches x 22.75 with its line width, inside the image's 24.
        for (float r : {4.0f, 7.5f, 11.0f}) {
            cx.beginPath();
            cx.addArc(11, 10, r, -0.9f, 0.9f, false);
            cx.strokePath();
        }
    });
}

using Painter = std::function<std::shared_ptr<const gfx::Image>()>;

// The transparent comparison lets find take a string_view without building a string.
const std::map<std::string, Painter, std::less<>>& Painters()
{
    static const std::map<std::string, Painter, std::less<>> painters = [] {
        std::map<std::string, Painter, std::less<>> m;
        const std::pair<const char*, Shape> sizes[] = {{"", Shape::Glyph}, {"_not_that_big", Shape::Circle}, {"_big", Shape::Pill}};
        for (const auto& size : sizes) {
            const Shape shape = size.second;
            for (bool pause : {false, true}) {
                // Names are put together as action, size, then state: "pause_button" + "_big" +
                // "_hl_iOS7" is the pressed pause button in the pill.
                const std::string base = std::string(pause ? "pause_button" : "play_button") + size.first;
                m[base + "_iOS7"] = [shape, pause] { return DrawPlayPause(shape, pause, false); };
                m[base + "_hl_iOS7"] = [shape, pause] { return DrawPlayPause(shape, pause, true); };
            }
        }
        m["next_track_button_iOS7"] = [] { return DrawSkip(true, false); };
        m["next_track_button_hl_iOS7"] = [] { return DrawSkip(true, true); };
        m["previous_track_button_iOS7"] = [] { return DrawSkip(false, false); };
        m["previous_track_button_hl_iOS7"] = [] { return DrawSkip(false, true); };
        m["slider_thumb_smaller_iOS7_50"] = DrawThumb;
        m["ios7_slider_white_track"] = [] { return DrawTrack(false); };
        m["ios7_slider_black_track"] = [] { return DrawTrack(true); };
        m["speaker_full_volume_iOS7"] = DrawSpeaker;
        return m;
    }();
    return painters;
}

} // namespace

namespace {

std::string_view WithoutExtension(std::string_view name)
{
    if (name.ends_with(".png")) name.remove_suffix(4);
    return name;
}

std::map<std::string, std::shared_ptr<const gfx::Image>, std::less<>>& Drawn()
{
    static std::map<std::string, std::shared_ptr<const gfx::Image>, std::less<>> drawn;
    return drawn;
}

} // namespace

std::shared_ptr<const gfx::Image> TransportImageNamed(std::string_view name)
{
    name = WithoutExtension(name);
    const auto painter = Painters().find(name);
    // Returning before operator[] runs keeps unknown names from leaving empty entries in the
    // cache.
    if (painter == Painters().end()) return nullptr;
    auto& image = Drawn()[std::string(name)];
    if (!image) image = painter->second();
    return image;
}

std::shared_ptr<const gfx::Image> TransportDisabledImageNamed(std::string_view name)
{
    name = WithoutExtension(name);
    const auto normal = TransportImageNamed(name);
    if (!normal) return nullptr;
    // No painter's name contains "#", so this key can't collide with a normal image's.
    auto& image = Drawn()[std::string(name) + "#disabled"];
    if (!image) image = normal->tinted(kInk.withAlpha(0.3f));
    return image;
}
