/*
 * Holds a value between two limits and shows it as a thumb on a track, with optional images at the
 * ends. Geometry runs from the end images to the track to the thumb, and valueForThumbCenter goes
 * back from a touch to a value. Drawing places the thumb by the shown value, which can lag behind
 * during an animation, while tracking works with the value set. A touch must begin near the thumb;
 * its moves then set the value, and the event goes out at each change or once at the end, as
 * mContinuous says. Setting the value from code sends no event.
 */
#include "platform/ui/Slider.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>

namespace ui {

// A finger this close to the thumb grabs it.
static constexpr float kThumbGrabMargin = 10;
static constexpr float kTrackHeight = 2;
static constexpr float kValueImageGap = 8;

Slider::Slider(gfx::Rect frame) : Control(frame) { setOpaque(false); }

void Slider::setValue(float v, bool animated)
{
    // A NaN would pass through the clamp, since its comparisons are false, and spoil the thumb's
    // position.
    if (std::isnan(v)) return;
    // std::clamp needs mMin <= mMax, which the two limit setters maintain.
    v = std::clamp(v, mMin, mMax);
    // Both are compared because a value still animating towards v has not arrived: setting v again
    // without animation must be able to finish it at once.
    if (v == mValue.value() && v == mValue.shown()) return;
    mValue.set(v, animated, [this] { setNeedsDisplay(); });
}

void Slider::setMinimumValue(float v)
{
    mMin = v;
    // The newest limit wins and pushes the other along. From 0 to 1, a minimum of 10 gives 10 to
    // 10 and a value of 10; a maximum of 20 then widens it to 10 to 20.
    if (mMax < mMin) mMax = mMin;
    mValue.set(std::clamp(mValue.value(), mMin, mMax), false, [this] { setNeedsDisplay(); });
}

void Slider::setMaximumValue(float v)
{
    mMax = v;
    // The mirror case: from 10 to 20, a maximum of 5 gives 5 to 5, and the value follows to 5.
    if (mMin > mMax) mMin = mMax;
    mValue.set(std::clamp(mValue.value(), mMin, mMax), false, [this] { setNeedsDisplay(); });
}

std::shared_ptr<const gfx::Image> Slider::ForState(const std::map<unsigned, std::shared_ptr<const gfx::Image>>& m,
                                                   unsigned state)
{
    // The state is looked up as one whole number, not flag by flag. A null image stored for it
    // counts as none, so setting null returns that state to the normal image.
    if (auto it = m.find(state); it != m.end() && it->second) return it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
    return nullptr;
}

void Slider::setThumbImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mThumbs[state] = std::move(image);
    setNeedsDisplay();
}
std::shared_ptr<const gfx::Image> Slider::thumbImageForState(unsigned state) const { return ForState(mThumbs, state); }
void Slider::setMinimumTrackImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mMinTracks[state] = std::move(image);
    setNeedsDisplay();
}
void Slider::setMaximumTrackImage(std::shared_ptr<const gfx::Image> image, unsigned state)
{
    mMaxTracks[state] = std::move(image);
    setNeedsDisplay();
}
std::shared_ptr<const gfx::Image> Slider::minimumTrackImageForState(unsigned state) const
{
    return ForState(mMinTracks, state);
}
std::shared_ptr<const gfx::Image> Slider::maximumTrackImageForState(unsigned state) const
{
    return ForState(mMaxTracks, state);
}
void Slider::setMinimumValueImage(std::shared_ptr<const gfx::Image> image) { setDrawn(mMinImage, std::move(image)); }
void Slider::setMaximumValueImage(std::shared_ptr<const gfx::Image> image) { setDrawn(mMaxImage, std::move(image)); }
void Slider::setMinimumTrackTintColor(std::optional<gfx::Color> c) { setDrawn(mMinTint, c); }
void Slider::setMaximumTrackTintColor(std::optional<gfx::Color> c) { setDrawn(mMaxTint, c); }
void Slider::setThumbTintColor(std::optional<gfx::Color> c) { setDrawn(mThumbTint, c); }

gfx::Rect Slider::minimumValueImageRectForBounds(gfx::Rect b) const
{
    // Without an image the rectangle is empty and sits at the bar's edge.
    if (!mMinImage) return {b.x(), b.midY(), 0, 0};
    gfx::Size s = mMinImage->size();
    return {b.x(), b.midY() - s.height / 2, s.width, s.height};
}

gfx::Rect Slider::maximumValueImageRectForBounds(gfx::Rect b) const
{
    if (!mMaxImage) return {b.maxX(), b.midY(), 0, 0};
    gfx::Size s = mMaxImage->size();
    return {b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height};
}

// Each end image takes its width and a gap from the track. In bounds 200 wide with two images 20
// wide, the track runs from 28 to 172. If the images leave no room its width is 0, not negative.
gfx::Rect Slider::trackRectForBounds(gfx::Rect b) const
{
    float x0 = b.x(), x1 = b.maxX();
    if (mMinImage) x0 = minimumValueImageRectForBounds(b).maxX() + kValueImageGap;
    if (mMaxImage) x1 = maximumValueImageRectForBounds(b).minX() - kValueImageGap;
    return {x0, b.midY() - kTrackHeight / 2, std::max(0.0f, x1 - x0), kTrackHeight};
}

// The thumb's edges, not its centre, stop at the track's ends. On a track from 0 to 200, a thumb
// 30 wide at half the range has x = 170 * 0.5 = 85 and its centre at 100. Equal limits put it at
// the left end and avoid dividing by zero.
gfx::Rect Slider::thumbRectForBounds(gfx::Rect b, gfx::Rect track, float value) const
{
    gfx::Size s{kThumbSize, kThumbSize};
    if (auto img = thumbImageForState(state())) s = img->size();
    float span = mMax > mMin ? (value - mMin) / (mMax - mMin) : 0;
    float x = track.x() + (track.width() - s.width) * span;
    return {x, b.midY() - s.height / 2, s.width, s.height};
}

// Undoes thumbRectForBounds: with the same track and thumb, a centre at 100 gives (100 - 15) / 170
// = 0.5 of the range. Positions past either end give the limit there.
float Slider::valueForThumbCenter(float x) const
{
    gfx::Rect b = bounds();
    gfx::Rect track = trackRectForBounds(b);
    // Only the width is used, so which value is passed makes no difference.
    float w = thumbRectForBounds(b, track, mMin).width();
    float usable = track.width() - w;
    // A thumb as wide as the track cannot travel, and the division below needs a positive width.
    if (usable <= 0) return mMin;
    float t = std::clamp((x - w / 2 - track.x()) / usable, 0.0f, 1.0f);
    return mMin + t * (mMax - mMin);
}

bool Slider::beginTracking(const Touch& touch, const Event*)
{
    gfx::Point p = touch.locationInView(this);
    gfx::Rect b = bounds();
    gfx::Rect thumb = thumbRectForBounds(b, trackRectForBounds(b), mValue.value());
    // The negative inset grows the rectangle on all sides. A touch elsewhere on the track is
    // refused, so the thumb does not jump to it.
    if (!thumb.insetBy(-kThumbGrabMargin, -kThumbGrabMargin).contains(p)) return false;
    // Keeps the thumb from jumping under the finger: grabbed at 106 with its centre at 100, the
    // offset is 6, and a move to 116 puts the centre at 110.
    mGrabOffset = p.x - thumb.midX();
    mChangedWhileTracking = false;
    setNeedsDisplay();
    return true;
}

bool Slider::continueTracking(const Touch& touch, const Event* event)
{
    float v = valueForThumbCenter(touch.locationInView(this).x - mGrabOffset);
    // Moves that leave the value as it is, such as those beyond an end, send nothing.
    if (v != mValue.value()) {
        setValue(v);
        mChangedWhileTracking = true;
        if (mContinuous) sendActionsForControlEvents(ControlEventValueChanged, event);
    }
    return true;
}

void Slider::endTracking(const Touch*, const Event* event)
{
    // Sent once for the whole drag, even if the finger came back to the starting value, because
    // the flag records that a change took place.
    if (!mContinuous && mChangedWhileTracking) sendActionsForControlEvents(ControlEventValueChanged, event);
    mChangedWhileTracking = false;
    setNeedsDisplay();
}

void Slider::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Rect b = bounds();
    unsigned st = state();
    if (mMinImage) cx.drawImage(*mMinImage, minimumValueImageRectForBounds(b));
    if (mMaxImage) cx.drawImage(*mMaxImage, maximumValueImageRectForBounds(b));
    gfx::Rect track = trackRectForBounds(b);
    gfx::Rect thumb = thumbRectForBounds(b, track, mValue.shown());
    // The two parts meet at the thumb's centre, where the thumb drawn later covers the join.
    gfx::Rect left{track.x(), track.y(), thumb.midX() - track.x(), track.height()};
    gfx::Rect right{thumb.midX(), track.y(), track.maxX() - thumb.midX(), track.height()};
    if (auto img = minimumTrackImageForState(st)) {
        gfx::Rect r = left;
        // A track image spans its part's width but keeps its own height, centred on the bar,
        // instead of the thin plain track's.
        r.origin.y = b.midY() - img->size().height / 2;
        r.size.height = img->size().height;
        cx.drawImage(*img, r);
    } else {
        cx.setFillColor(mMinTint ? *mMinTint : tintColor());
        cx.beginPath();
        cx.addRoundedRect(left, kTrackHeight / 2);
        cx.fillPath();
    }
    if (auto img = maximumTrackImageForState(st)) {
        gfx::Rect r = right;
        r.origin.y = b.midY() - img->size().height / 2;
        r.size.height = img->size().height;
        cx.drawImage(*img, r);
    } else {
        cx.setFillColor(mMaxTint ? *mMaxTint : gfx::Color::white(0.72f));
        cx.beginPath();
        cx.addRoundedRect(right, kTrackHeight / 2);
        cx.fillPath();
    }
    if (auto img = thumbImageForState(st)) {
        cx.drawImage(*img, thumb);
    } else {
        cx.setFillColor(gfx::Color::white(0, 0.15f));
        // The shadow is the thumb's ellipse one point lower, drawn first so that only its lower
        // rim shows.
        cx.fillEllipseInRect(thumb.offsetBy(0, 1));
        cx.setFillColor(mThumbTint ? *mThumbTint : gfx::Color::white());
        cx.fillEllipseInRect(thumb.insetBy(0.5f, 0.5f));
        cx.setStrokeColor(gfx::Color::white(0, 0.2f));
        cx.setLineWidth(0.5f);
        cx.strokeEllipseInRect(thumb.insetBy(0.5f, 0.5f));
    }
    // Comes last so that it lies over the images, track and thumb alike.
    if (!isEnabled()) DrawDisabledVeil(cx, b);
}

} // namespace ui
