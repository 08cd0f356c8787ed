/*
 * Draws a row of stars and turns touches into a rating. The tracking methods hand the touch
 * position to `touchStep`, which compares the cell under it with `mRating`: a different cell
 * becomes the rating at once, while the same cell can take one star off when the touch ends. Both
 * changes send a value-changed event and ask for a redraw.
 */
#include "widgets/QLRatingControl.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Touch.h"
#include "widgets/QLBundle.h"

#include <algorithm>
#include <cmath>

QLRatingControl::QLRatingControl(gfx::Rect frame)
    : ui::Control(frame),
      mNonRatedImage(QLBundle::sharedQLBundle().imageNamed("QLNonRatedImage")),
      mRatedImage(QLBundle::sharedQLBundle().imageNamed("QLRatedImage"))
{
    setOpaque(false);
    setBackgroundColor(gfx::Color::clear());
}

void QLRatingControl::setRating(unsigned r)
{
    setDrawn(mRating, std::min(r, mNumRatings));
}

void QLRatingControl::setNumRatings(unsigned n)
{
    setDrawn(mNumRatings, n);
    // Needs the new count in place first. Going from 5 stars to 3 cuts a rating of 5 to 3, and
    // raising the count again doesn't bring it back.
    mRating = std::min(mRating, mNumRatings);
}

float QLRatingControl::cellWidth() const
{
    float w = mHitArea;
    for (const auto& image : {mNonRatedImage, mRatedImage})
        if (image) w = std::max(w, image->size().width);
    return w;
}

gfx::Size QLRatingControl::sizeThatFits(gfx::Size) const
{
    float h = mHitArea;
    for (const auto& image : {mNonRatedImage, mRatedImage})
        if (image) h = std::max(h, image->size().height);
    return {cellWidth() * (mNumRatings + 2), h};
}

void QLRatingControl::drawRect(gfx::Context& cx, gfx::Rect)
{
    const float cell = cellWidth();
    for (unsigned i = 0; i < mNumRatings; ++i) {
        const auto& image = i < mRating ? mRatedImage : mNonRatedImage;
        if (!image) continue;
        const gfx::Size s = image->size();
        // The first star is centred one and a half hit areas in, past the empty cell: 63 for a hit
        // area of 42.
        const float centreX = std::round(1.5f * mHitArea) + i * cell;
        const float top = std::round((bounds().height() - s.height) / 2);
        cx.drawImage(*image, {centreX - s.width / 2, top, s.width, s.height});
    }
}

void QLRatingControl::touchStep(gfx::Point p, Phase phase)
{
    // Cell 0 is the free cell on the left; beyond the last star counts as outside.
    const float x = std::max(0.0f, p.x);
    unsigned cell = static_cast<unsigned>(x / mHitArea);
    // Worked out before the clamp below, which would turn a touch past the end into the last star:
    // with five stars, x = 260 gives cell 6, so not on a star, then 5.
    const bool onStar = cell >= 1 && cell <= mNumRatings;
    cell = std::min(cell, mNumRatings);
    if (cell != mRating) {
        mCheckForToggleOff = false;
        mRating = cell;
        sendActionsForControlEvents(ui::ControlEventValueChanged);
        setNeedsDisplay();
        return;
    }
    // Reached only when the cell equals the rating. Pressing star 3 at rating 3 arms the toggle
    // and lifting there leaves 2; at rating 1 the press itself sets 3 and disarms it, so lifting
    // keeps 3.
    if (phase == Phase::Begin && !mDisableCheckForToggleOff) {
        mCheckForToggleOff = onStar;
    } else if (phase == Phase::End && mCheckForToggleOff) {
        mCheckForToggleOff = false;
        if (mRating > 0) --mRating;
        sendActionsForControlEvents(ui::ControlEventValueChanged);
        setNeedsDisplay();
    }
}

bool QLRatingControl::beginTracking(const ui::Touch& touch, const ui::Event* event)
{
    ui::Control::beginTracking(touch, event);
    touchStep(touch.locationInView(this), Phase::Begin);
    return true;
}

bool QLRatingControl::continueTracking(const ui::Touch& touch, const ui::Event* event)
{
    ui::Control::continueTracking(touch, event);
    touchStep(touch.locationInView(this), Phase::Move);
    return true;
}

void QLRatingControl::endTracking(const ui::Touch* touch, const ui::Event* event)
{
    ui::Control::endTracking(touch, event);
    // Without a touch there is no position, so the rating stays as the last step left it.
    if (touch) touchStep(touch->locationInView(this), Phase::End);
}
