#include "widgets/QLBundle.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Device.h"

#include <cmath>
#include <functional>

namespace {

constexpr float kArtworkScale = 2;  // drawn for the sharpest screen; scaled down elsewhere

// The two looks: a white card with a hairline (system 7 and later), a dark
// glossy frame before.
struct Look {
    gfx::Color fill, border;
};
Look LookFor(bool modern)
{
    return modern ? Look{gfx::Color::white(), gfx::Color::white(0.72f)}
                  : Look{gfx::Color::rgba(0.12f, 0.14f, 0.19f, 0.97f), gfx::Color::white(0.05f)};
}

// The background: 15 points of transparent margin (where the arrow sits)
// around a rounded card; 31-point caps stretch around its middle.
constexpr float kBgSide = 64, kBgMargin = 15, kBgRadius = 8;
// The arrows fit the margin: 30 wide and 15 deep (or turned).
constexpr float kArrowBase = 30, kArrowDepth = 15;

std::shared_ptr<const gfx::Image> Draw(gfx::Size size, const std::function<void(gfx::Context&)>& paint)
{
    gfx::ImageContext ic(size, kArtworkScale);
    paint(ic.context());
    return ic.makeImage();
}

std::shared_ptr<const gfx::Image> DrawBackground(const Look& look)
{
    return Draw({kBgSide, kBgSide}, [&](gfx::Context& cx) {
        gfx::Rect card{kBgMargin, kBgMargin, kBgSide - 2 * kBgMargin, kBgSide - 2 * kBgMargin};
        // A soft shadow a little below the card.
        for (int i = 4; i >= 1; --i) {
            cx.setFillColor(gfx::Color::rgba(0, 0, 0, 0.05f));
            cx.beginPath();
            cx.addRoundedRect({card.x() - i, card.y() - i + 2, card.width() + 2 * i, card.height() + 2 * i}, kBgRadius + i);
            cx.fillPath();
        }
        cx.setFillColor(look.border);
        cx.beginPath();
        cx.addRoundedRect(card, kBgRadius);
        cx.fillPath();
        cx.setFillColor(look.fill);
        cx.beginPath();
        cx.addRoundedRect({card.x() + 0.5f, card.y() + 0.5f, card.width() - 1, card.height() - 1}, kBgRadius - 0.5f);
        cx.fillPath();
    });
}

// Points of the triangle for an arrow pointing up, in a base x depth box;
// `turn` maps them to the other directions.
std::shared_ptr<const gfx::Image> DrawArrow(const Look& look, char direction)
{
    const bool vertical = direction == 'u' || direction == 'd';
    gfx::Size size = vertical ? gfx::Size{kArrowBase, kArrowDepth} : gfx::Size{kArrowDepth, kArrowBase};
    return Draw(size, [&](gfx::Context& cx) {
        // Tip, then the two base corners; the base runs 1 point into the card so no seam shows.
        gfx::Point tip, a, b;
        switch (direction) {
        case 'u': tip = {kArrowBase / 2, 1}; a = {0, kArrowDepth + 1}; b = {kArrowBase, kArrowDepth + 1}; break;
        case 'd': tip = {kArrowBase / 2, kArrowDepth - 1}; a = {0, -1}; b = {kArrowBase, -1}; break;
        case 'l': tip = {1, kArrowBase / 2}; a = {kArrowDepth + 1, 0}; b = {kArrowDepth + 1, kArrowBase}; break;
        default: tip = {kArrowDepth - 1, kArrowBase / 2}; a = {-1, 0}; b = {-1, kArrowBase}; break;
        }
        cx.setFillColor(look.border);
        cx.beginPath();
        cx.moveTo(tip.x, tip.y);
        cx.lineTo(a.x, a.y);
        cx.lineTo(b.x, b.y);
        cx.closePath();
        cx.fillPath();
        // The fill, pulled half a point in from the two slanted edges.
        auto in = [&](gfx::Point p) {
            gfx::Point c{(tip.x + a.x + b.x) / 3, (tip.y + a.y + b.y) / 3};
            float dx = c.x - p.x, dy = c.y - p.y, len = std::sqrt(dx * dx + dy * dy);
            return gfx::Point{p.x + dx / len * 0.8f, p.y + dy / len * 0.8f};
        };
        gfx::Point t = in(tip);
        cx.setFillColor(look.fill);
        cx.beginPath();
        cx.moveTo(t.x, t.y);
        cx.lineTo(a.x + (vertical ? 0.8f : 0), a.y + (vertical ? 0 : 0.8f));
        cx.lineTo(b.x - (vertical ? 0.8f : 0), b.y - (vertical ? 0 : 0.8f));
        cx.closePath();
        cx.fillPath();
    });
}

// A five-pointed star in a 30-point cell, lit or not.
std::shared_ptr<const gfx::Image> DrawStar(bool rated)
{
    constexpr float kSide = 30;
    return Draw({kSide, kSide}, [&](gfx::Context& cx) {
        cx.beginPath();
        for (int i = 0; i < 10; ++i) {
            float r = (i % 2 == 0) ? 13 : 5.5f;
            float angle = -static_cast<float>(M_PI) / 2 + i * static_cast<float>(M_PI) / 5;
            float x = kSide / 2 + r * std::cos(angle), y = kSide / 2 + 1 + r * std::sin(angle);
            if (i == 0)
                cx.moveTo(x, y);
            else
                cx.lineTo(x, y);
        }
        cx.closePath();
        cx.setFillColor(rated ? gfx::Color::rgb255(255, 180, 0) : gfx::Color::white(0.8f));
        cx.fillPath();
    });
}

using Painter = std::function<std::shared_ptr<const gfx::Image>()>;

const std::map<std::string, Painter>& Painters()
{
    static const std::map<std::string, Painter> painters = [] {
        std::map<std::string, Painter> m;
        for (bool modern : {false, true}) {
            const std::string suffix = modern ? "_iOS7" : "";
            const Look look = LookFor(modern);
            m["QLPopoverBg" + suffix] = [look] { return DrawBackground(look); };
            m["QLPopoverArrowUp" + suffix] = [look] { return DrawArrow(look, 'u'); };
            m["QLPopoverArrowDown" + suffix] = [look] { return DrawArrow(look, 'd'); };
            m["QLPopoverArrowLeft" + suffix] = [look] { return DrawArrow(look, 'l'); };
            m["QLPopoverArrowRight" + suffix] = [look] { return DrawArrow(look, 'r'); };
        }
        m["QLRatedImage"] = [] { return DrawStar(true); };
        m["QLNonRatedImage"] = [] { return DrawStar(false); };
        return m;
    }();
    return painters;
}

} // namespace

QLBundle& QLBundle::sharedQLBundle()
{
    // Made once, under the lock the language gives static locals, from any thread.
    static QLBundle instance;
    return instance;
}

bool QLBundle::hasImage(const std::string& name, const std::string& type) const
{
    return type == "png" && Painters().count(name) != 0;
}

std::shared_ptr<const gfx::Image> QLBundle::imageNamed(const std::string& name, const std::string& type)
{
    if (!hasImage(name, type)) return nullptr;
    std::lock_guard lock(mMutex);
    auto& image = mImages[name];
    if (!image) image = Painters().at(name)();
    return image;
}

std::string QLBundleImagePath(const std::string& name, const std::string& type)
{
    return QLBundle::sharedQLBundle().hasImage(name, type) ? name : std::string();
}

bool runningOnIOS7OrBetter()
{
    return ui::Device::current().systemVersionAtLeast("7");
}
