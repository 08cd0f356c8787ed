/*
 * Turns touches into slider values in place of the base class's own tracking. touchesBegan records
 * where the finger landed and its offset from the thumb's centre, touchesMoved derives a fraction
 * of the track from those and clamps the value, and touchesEnded may put back a slightly older
 * one. The delegate's down, drag and up calls come after the value is set. The handlers share the
 * outside-thumb and double-tap flags, so each touch has to start with touchesBegan.
 */
#include "player/widgets/MySmartUISlider.h"

#include "engine/EngineClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A drag is caught once the finger is this far sideways from where it touched.
constexpr float kCatchDistance = 8;
// Moves closer together than this (seconds), and not level, do not catch yet.
constexpr double kCatchMinInterval = 0.05;
constexpr float kLevelMoveTolerance = 3;
// Each band of vertical distance halves the drag's speed, down to 1/32.
constexpr float kPrecisionBand = 35;
constexpr int kPrecisionLevels = 5;
constexpr float kApproachScale = 140;

constexpr int32_t kDoubleTapMs = 350;
constexpr int32_t kNudgeDoubleTapMs = 250;
constexpr int32_t kNudgeDoubleTapGapMs = 750;
constexpr int32_t kAfterDoubleTapBlockMs = 1000;

constexpr double kProbableValueAge = 0.3;
constexpr float kProbableValueSlip = 5;

} // namespace

MySmartUISlider::MySmartUISlider(gfx::Rect frame) : ui::Slider(frame)
{
    mPreviousTapTimeMS = mLastPreviousTapTimeMS = GetMilliseconds();
}

void MySmartUISlider::enableAutoHapticFeedback(bool on, float snapValue, float gapValue)
{
    mbAutoHapticEnabled = on;
    mHapticSnapValue_0_1_range = snapValue;
    mHapticGapValue_0_1_range = gapValue;
}

std::string MySmartUISlider::accessibilityValue()
{
    if (theDelegate)
        if (auto text = theDelegate->mySmartUISliderGetAccessibilityValue(*this)) return *text;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(fractionForValue(value()) * 100)));
    return buf;
}

bool MySmartUISlider::inSnapWindow(float v) const
{
    return v > mHapticSnapValue_0_1_range - mHapticGapValue_0_1_range &&
           v < mHapticSnapValue_0_1_range + mHapticGapValue_0_1_range;
}

void MySmartUISlider::setValue(float v, bool animated)
{
    if (mbAutoHapticEnabled && inSnapWindow(value())) mbAllowHapticFeedbackNow = false;
    ui::Slider::setValue(v, animated);
}

// Ticks once on entry and is armed again only by a drag step outside the window. With snap 0.5 and
// gap 0.02, dragging from 0.47 to 0.49 ticks, and going on to 0.51 does not.
void MySmartUISlider::checkAutoHaptics()
{
    if (!mbAutoHapticEnabled) return;
    if (!inSnapWindow(value())) {
        mbAllowHapticFeedbackNow = true;
    } else if (mbAllowHapticFeedbackNow) {
        performHapticFeedback();
        mbAllowHapticFeedbackNow = false;
    }
}

bool MySmartUISlider::pointInside(gfx::Point p, const ui::Event*) const
{
    return bounds().insetBy(0, -mExtendTrackingArea).contains(p);
}

std::shared_ptr<ui::View> MySmartUISlider::hitTest(gfx::Point p, const ui::Event* event)
{
    auto hit = ui::Slider::hitTest(p, event);
    if (hit && hit->isUserInteractionEnabled() && !currentThumbRect().contains(p)) mbTappedOutsideThummb = true;
    return hit;
}

gfx::Rect MySmartUISlider::thumbRectForBounds(gfx::Rect b, gfx::Rect track, float v) const
{
    mLastThumbBounds = ui::Slider::thumbRectForBounds(b, track, v);
    return mLastThumbBounds;
}

gfx::Rect MySmartUISlider::currentThumbRect() const
{
    gfx::Rect b = bounds();
    return thumbRectForBounds(b, trackRectForBounds(b), value());
}

// Uses the width that thumbRectForBounds stored last, so currentThumbRect has to run first; the
// touch handlers call it before this.
float MySmartUISlider::trackLength() const { return bounds().width() - mLastThumbBounds.width(); }

float MySmartUISlider::fractionForValue(float v) const
{
    float span = maximumValue() - minimumValue();
    return span > 0 ? (v - minimumValue()) / span : 0;
}

// A slider whose minimum is not 0 counts the fraction from its minimum.
float MySmartUISlider::valueForFraction(float f) const
{
    return minimumValue() + f * (maximumValue() - minimumValue());
}

// Walks back from the newest entry to the first one more than 0.3 seconds older, or to the oldest.
// If the finger moved at most 5 points in between, that older value wins, which undoes a slip
// while lifting: x 200 and then 203 gives the value held at 200.
float MySmartUISlider::mostProbableValue()
{
    mTouchesHistory.MarkRead();
    if (mTouchesHistory.Count() == 0) return value();
    const CTouchesHistory::Entry& newest = mTouchesHistory.Back(0);
    if (mbHasDoubleTapped || mbTappedOutsideThummb) return newest.value;
    const CTouchesHistory::Entry* older = &newest;
    for (int i = 1; i < mTouchesHistory.Count(); ++i) {
        older = &mTouchesHistory.Back(i);
        if (newest.timestamp - older->timestamp > kProbableValueAge) break;
    }
    return std::fabs(older->x - newest.x) > kProbableValueSlip ? newest.value : older->value;
}

void MySmartUISlider::touchesBegan(const ui::TouchSet& touches, const ui::Event*)
{
    if (touches.empty()) return;
    const ui::Touch& touch = *touches.front();
    gfx::Point p = touch.locationInView(this);
    gfx::Rect thumb = currentThumbRect();
    uint32_t now = GetMilliseconds();

    mWhatCatchCheck = 0;
    mTouchesHistory.Clear();
    // The hit test marked it already; a hit test that led to no touch must not leave it stale.
    mbTappedOutsideThummb = !thumb.contains(p);
    if (!mbTapAywhere && mbTappedOutsideThummb) return;
    // After an accepted double tap, touches beside the thumb are dropped for a second. A dropped
    // one does not update the tap times, so repeated tapping cannot prolong the block.
    if (mbAcceptDoubleTaps && mbHasDoubleTapped && mbTappedOutsideThummb &&
        fnd::MsBetween(mPreviousTapTimeMS, now) < kAfterDoubleTapBlockMs)
        return;

    setHighlighted(true);
    mPrevTimestamp = touch.timestamp();
    mLastPreviousPoint = mHitPoint = p;
    mbSliderCatched = false;
    mbFirstTouchesMovedEvent = true;

    // The value moves before the double-tap test, so the second tap has already acted when the
    // delegate hears of it. With a 330 wide slider and a 30 wide thumb, a tap at 165 gives (165 -
    // 15) / 300 = 0.5.
    if (mbTappedOutsideThummb) {
        if (mbNudgeValue) {
            setValue(value() + (p.x > thumb.x() ? mTheNudgeValue : -mTheNudgeValue), true);
        } else {
            mXOffsetFromButtonCenter = 0;
            float length = trackLength();
            if (length > 0) setValue(valueForFraction((p.x - thumb.width() / 2) / length), true);
        }
    } else {
        mXOffsetFromButtonCenter = p.x - thumb.midX();
    }

    int32_t sincePrevious = fnd::MsBetween(mPreviousTapTimeMS, now);
    uint32_t beforePrevious = mLastPreviousTapTimeMS;
    mLastPreviousTapTimeMS = mPreviousTapTimeMS;
    mPreviousTapTimeMS = now;
    // With nudging on, the tap before the previous one must also be over 750 ms back, so the third
    // of three quick taps is not taken for another double tap.
    if (sincePrevious < (mbNudgeValue ? kNudgeDoubleTapMs : kDoubleTapMs)) {
        int32_t sinceBefore = fnd::MsBetween(beforePrevious, now);
        if (mbNudgeValue ? sinceBefore > kNudgeDoubleTapGapMs : sinceBefore > 0) {
            mbHasDoubleTapped = true;
            setHighlighted(false);
            if (mbAcceptDoubleTaps && theDelegate) theDelegate->mySmartUISliderTouchDownRepeat(*this);
            return;
        }
    }
    if (theDelegate) theDelegate->mySmartUISliderTouchDownInside(*this);
    mbHasDoubleTapped = false;
}

void MySmartUISlider::touchesMoved(const ui::TouchSet& touches, const ui::Event*)
{
    if (touches.empty()) return;
    if ((!mbTapAywhere && mbTappedOutsideThummb) || mbHasDoubleTapped) return;
    const ui::Touch& touch = *touches.front();
    gfx::Point p = touch.locationInView(this), prev = touch.previousLocationInView(this);
    float x = p.x, y = p.y, px = prev.x, py = prev.y;
    double t = touch.timestamp();

    double dt = mbFirstTouchesMovedEvent ? 0 : t - mPrevTimestamp;
    mPrevTimestamp = t;
    int direction = x > px ? 1 : x < px ? -1 : 0;

    if (!mbSliderCatched && (dt > kCatchMinInterval || std::fabs(py - y) < kLevelMoveTolerance || mWhatCatchCheck == 1) &&
        std::fabs(x - mHitPoint.x) >= kCatchDistance) {
        // Touched at the thumb's centre and caught 8 points to the right, the offset becomes 8, so
        // the thumb stays where it was.
        mbSliderCatched = true;
        // The dead zone must not make the thumb jump.
        if (++mWhatCatchCheck == 1) mXOffsetFromButtonCenter += kCatchDistance * static_cast<float>(direction);
    }

    // Two moves in a row towards the starting row are needed, so a single jitter does not pull the
    // thumb to the finger.
    bool approaching = y <= mHitPoint.y ? (y > py && py > mLastPreviousPoint.y) : (y < py && py < mLastPreviousPoint.y);

    // Up to 35 points away the level is 0; at 100, ceil(2.86) - 1 = 2 and the drag runs at a
    // quarter speed; beyond 175 it stays at 5.
    float dy = std::fabs(y - mHitPoint.y);
    int level = std::min(kPrecisionLevels, static_cast<int>(std::ceil(dy / kPrecisionBand)) - 1);
    level = std::max(0, level);
    bool precise = level > 0;
    float dx = (x - px) / static_cast<float>(1 << level);
    if (mbSmartSlider && theDelegate) theDelegate->mySmartUISliderPrecision(*this, level);

    if (mbSliderCatched) {
        // 1 marks the first catch of this touch. If that happens in a fine band, the catch is
        // undone and the finger has to travel 8 points again from here; the second catch makes it
        // 2 and leaves the offset alone.
        if (mWhatCatchCheck == 1) {
            if (precise) {
                // Fine dragging starts afresh from here.
                mbFirstTouchesMovedEvent = false;
                mLastPreviousPoint = prev;
                mbSliderCatched = false;
                mHitPoint.x = x;
                return;
            }
            mWhatCatchCheck = 2;
        }
        gfx::Rect thumb = currentThumbRect();
        float length = trackLength();
        if (length <= 0) return;
        float c = mXOffsetFromButtonCenter + thumb.width() / 2;
        float direct = (x - c) / length;
        bool pastEnd = x < c || x > c + length;
        float fraction;
        if (!precise && pastEnd) {
            fraction = direct;
        } else {
            fraction = fractionForValue(value()) + dx / length;
            if (!approaching) {
                // expected is where the finger would be if it still held the thumb at the same
                // spot. When the finger is a point or more ahead, the step counts twice until the
                // thumb has caught up.
                float expected = x - px + c + thumb.x();
                bool ahead = direction > 0 ? x > expected : x < expected;
                if (!precise && direction != 0 && std::fabs(expected - x) >= 1 && ahead) fraction += (x - px) / length;
            } else {
                // Each step closes a share of the gap to the finger. At 70 points away, a 10 point
                // step closes 10 / 70, damped by 70 / 140 + 1 = 1.5, or about 9.5 percent. On the
                // starting row itself dy is 0, and the test prevents a division by zero.
                float i = pastEnd ? dy - kPrecisionBand : dy;
                if (i != 0) fraction += std::fabs(y - py) * (direct - fraction) / i / (dy / kApproachScale + 1);
            }
        }
        if (!mbSmartSlider) fraction = direct;
        float v = std::clamp(valueForFraction(fraction), minimumValue(), maximumValue());
        if (v != value()) {
            mTouchesHistory.Push({t, v, x});
            setValue(v, false);
            checkAutoHaptics();
            if (theDelegate) theDelegate->mySmartUISliderTouchDragInside(*this);
        }
    }
    mbFirstTouchesMovedEvent = false;
    mLastPreviousPoint = prev;
}

void MySmartUISlider::touchesEnded(const ui::TouchSet& touches, const ui::Event* event)
{
    setHighlighted(false);
    bool ignored = (!mbTapAywhere && mbTappedOutsideThummb) || (mbHasDoubleTapped && !mbAcceptDoubleTaps);
    if (!ignored) {
        float x = touches.empty() ? 0 : touches.front()->locationInView(this).x;
        mTouchesHistory.Push({event ? event->timestamp() : 0, value(), x});
        if (mbUseMostProbableValue) setValue(mostProbableValue());
        if (theDelegate) theDelegate->mySmartUISliderTouchUpInside(*this);
    }
    // Cleared last, because mostProbableValue and a delegate asking tappedOutsideThumb still need
    // it above.
    mbTappedOutsideThummb = false;
}

// A cancelled touch keeps the value reached so far, and the delegate is told even for a touch the
// other handlers ignored.
void MySmartUISlider::touchesCancelled(const ui::TouchSet&, const ui::Event*)
{
    setHighlighted(false);
    if (theDelegate) theDelegate->mySmartUISliderTouchesCancelled(*this);
    mbTappedOutsideThummb = false;
}
