/*
 * Draws a ring of fading spokes whose brightest one moves on with each timer tick. Starting,
 * stopping and moving between windows lead to updateTimer, which creates or drops the repeating
 * timer to suit the new state. The tick advances mPhase and asks for a redraw, and drawRect works
 * out the fade from mPhase.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include "platform/graphics/Context.h"

#include <cmath>
#include <numbers>

namespace ui {

static constexpr int kSpokes = 12;
// Twelve spokes at this step make one turn a second.
static constexpr double kStepSeconds = 1.0 / 12;

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : View(gfx::Rect{}), mStyle(style)
{
    setOpaque(false);
    setUserInteractionEnabled(false);
    gfx::Size s = sizeThatFits({});
    setFrame({0, 0, s.width, s.height});
    // A new view is not animating and hides when stopped, so it starts hidden.
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    if (mTimer) mTimer->invalidate();
}

gfx::Size ActivityIndicatorView::sizeThatFits(gfx::Size) const
{
    return mStyle == ActivityIndicatorStyle::WhiteLarge ? gfx::Size{37, 37} : gfx::Size{20, 20};
}

void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) { setDrawn(mStyle, s); }

void ActivityIndicatorView::setColor(std::optional<gfx::Color> c) { setDrawn(mColor, c); }

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    mHidesWhenStopped = on;
    // While the wheel turns, the new setting waits for stopAnimating.
    if (!mAnimating) setHidden(on);
}

void ActivityIndicatorView::startAnimating()
{
    if (mAnimating) return;
    mAnimating = true;
    setHidden(false);
    updateTimer();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!mAnimating) return;
    mAnimating = false;
    if (mHidesWhenStopped) setHidden(true);
    updateTimer();
}

void ActivityIndicatorView::didMoveToWindow() { updateTimer(); }

void ActivityIndicatorView::updateTimer()
{
    bool run = mAnimating && window();
    if (run && !mTimer) {
        // The timer's block holds the view weakly, so a running timer does not prevent its
        // destruction.
        std::weak_ptr<View> weak = weak_from_this();
        mTimer = fnd::RunLoop::main().scheduleTimer(kStepSeconds, true, [weak](fnd::Timer&) {
            if (auto v = std::static_pointer_cast<ActivityIndicatorView>(weak.lock())) {
                v->mPhase = (v->mPhase + 1) % kSpokes;
                v->setNeedsDisplay();
            }
        });
    } else if (!run && mTimer) {
        mTimer->invalidate();
        mTimer.reset();
    }
}

void ActivityIndicatorView::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    gfx::Color c = mColor ? *mColor : mStyle == ActivityIndicatorStyle::Gray ? gfx::Color::white(0.4f) : gfx::Color::white();
    float r = std::min(b.width(), b.height()) / 2;
    cx.setLineCap(gfx::LineCap::Round);
    cx.setLineWidth(r * 0.2f);
    for (int i = 0; i < kSpokes; ++i) {
        float a = static_cast<float>(i) * 2 * std::numbers::pi_v<float> / kSpokes;
        // Steps since the bright position passed this spoke; adding kSpokes keeps the remainder
        // from going negative. At phase 2, spoke 11 has age (2 - 11 + 12) % 12 = 3 and 79% of the
        // colour's alpha; the oldest, age 11, keeps 23%.
        int age = (mPhase - i + kSpokes) % kSpokes;
        cx.setStrokeColor(c.withAlpha(c.alpha() * (1.0f - 0.07f * static_cast<float>(age))));
        cx.beginPath();
        // Sine for x and minus cosine for y put spoke 0 at the top and run clockwise.
        cx.moveTo(b.midX() + std::sin(a) * r * 0.5f, b.midY() - std::cos(a) * r * 0.5f);
        cx.lineTo(b.midX() + std::sin(a) * r * 0.9f, b.midY() - std::cos(a) * r * 0.9f);
        cx.strokePath();
    }
}

} // namespace ui
