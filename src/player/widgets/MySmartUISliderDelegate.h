#pragma once
// What a song-position slider tells its owner. The last four have empty
// defaults: an owner overrides those it answers.

#include <optional>
#include <string>

class MySmartUISlider;

class MySmartUISliderDelegate {
public:
    virtual ~MySmartUISliderDelegate() = default;
    virtual void mySmartUISliderTouchUpInside(MySmartUISlider& slider) = 0;
    virtual void mySmartUISliderTouchDownInside(MySmartUISlider& slider) = 0;
    virtual void mySmartUISliderTouchDragInside(MySmartUISlider& slider) = 0;
    virtual void mySmartUISliderTouchDownRepeat(MySmartUISlider& slider) { (void)slider; }
    // 0 for a drag that follows the finger, up to 5 for 1/32 of its movement.
    virtual void mySmartUISliderPrecision(MySmartUISlider& slider, int precision)
    {
        (void)slider;
        (void)precision;
    }
    virtual void mySmartUISliderTouchesCancelled(MySmartUISlider& slider) { (void)slider; }
    // Nothing: the slider speaks its own value.
    virtual std::optional<std::string> mySmartUISliderGetAccessibilityValue(MySmartUISlider& slider)
    {
        (void)slider;
        return std::nullopt;
    }
};
