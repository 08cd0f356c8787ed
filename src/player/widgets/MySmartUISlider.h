#pragma once
// The song-position slider. A tap anywhere on the track jumps there; a drag
// moves the value only once the finger has clearly moved sideways; the
// further the finger is from the track vertically the finer the drag (down to
// 1/32 of the finger's movement), and the thumb catches up with the finger
// when it comes back to the track. The slider's own tracking is not used.

#include "platform/ui/Slider.h"
#include "player/widgets/CTouchesHistory.h"
#include "player/widgets/MySmartUISliderDelegate.h"

#include <cstdint>

class MySmartUISlider : public ui::Slider {
public:
    explicit MySmartUISlider(gfx::Rect frame = {});
    std::string className() const override { return "MySmartUISlider"; }

    // Not owned: the owner clears it before it goes away.
    void setDelegate(MySmartUISliderDelegate* delegate) { theDelegate = delegate; }
    MySmartUISliderDelegate* delegate() const { return theDelegate; }
    void setAcceptDoubleTaps(bool on) { mbAcceptDoubleTaps = on; }
    void enableTapAnywhere(bool on) { mbTapAywhere = on; }
    void enableSmartSlider(bool on) { mbSmartSlider = on; }
    void enableNudge(bool on) { mbNudgeValue = on; }
    void setTheNudgeValue(float step) { mTheNudgeValue = step; }
    // Points added above and below the bounds for touches.
    void setExtendTrackingArea(float points) { mExtendTrackingArea = points; }
    void enableMostProbableValue(bool on) { mbUseMostProbableValue = on; }
    void enableAutoHapticFeedback(bool on, float snapValue, float gapValue);
    bool tappedOutsideThumb() const { return mbTappedOutsideThummb; }

    // The delegate's text when it gives one, else the position in percent.
    std::string accessibilityValue();

    // Shadows the slider's own: a value set inside the snap window gives no tick.
    void setValue(float v, bool animated = false);
    // The value from before the finger's last small sideways slip.
    float mostProbableValue();
    // A selection tick; this platform has no haptic engine.
    virtual void performHapticFeedback() {}

    bool pointInside(gfx::Point p, const ui::Event* event) const override;
    std::shared_ptr<View> hitTest(gfx::Point p, const ui::Event* event) override;
    gfx::Rect thumbRectForBounds(gfx::Rect bounds, gfx::Rect track, float value) const override;

    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

private:
    gfx::Rect currentThumbRect() const;
    float trackLength() const;
    float fractionForValue(float v) const;
    float valueForFraction(float f) const;
    void checkAutoHaptics();
    bool inSnapWindow(float v) const;

    MySmartUISliderDelegate* theDelegate = nullptr;
    bool mbAllowHapticFeedbackNow = false;
    bool mbUseMostProbableValue = false;
    bool mbTapAywhere = true;
    bool mbSmartSlider = true;
    bool mbAcceptDoubleTaps = true;
    bool mbNudgeValue = false;
    float mTheNudgeValue = 0;
    float mExtendTrackingArea = 0;
    bool mbTappedOutsideThummb = false;
    uint32_t mPreviousTapTimeMS = 0, mLastPreviousTapTimeMS = 0;
    CTouchesHistory mTouchesHistory;
    bool mbAutoHapticEnabled = false;
    float mHapticSnapValue_0_1_range = 0, mHapticGapValue_0_1_range = 0;
    bool mbHasDoubleTapped = false;
    mutable gfx::Rect mLastThumbBounds;
    int mWhatCatchCheck = 0;
    double mPrevTimestamp = 0;
    gfx::Point mLastPreviousPoint;
    gfx::Point mHitPoint;
    bool mbSliderCatched = false;
    bool mbFirstTouchesMovedEvent = false;
    float mXOffsetFromButtonCenter = 0;
};
