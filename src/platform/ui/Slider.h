#pragma once
// A horizontal slider between a minimum and a maximum. Only a touch on the
// thumb moves it; the thumb then follows the finger from where it was
// grabbed. Value changes are sent while dragging when continuous, else once
// at the end. The track, thumb and value-image rectangles are virtual so a
// screen can reshape the slider, and a subclass can take tracking over by
// overriding the Control tracking calls.

#include "platform/ui/Control.h"
#include "platform/ui/TweenedValue.h"

#include <map>

namespace gfx {
class Image;
}

namespace ui {

class Slider : public Control {
public:
    explicit Slider(gfx::Rect frame = {});
    std::string className() const override { return "Slider"; }

    float value() const { return mValue.value(); }
    // Held within minimum..maximum; animated, the thumb moves there over a moment.
    void setValue(float v, bool animated = false);
    float minimumValue() const { return mMin; }
    void setMinimumValue(float v);
    float maximumValue() const { return mMax; }
    void setMaximumValue(float v);
    bool isContinuous() const { return mContinuous; }
    void setContinuous(bool on) { mContinuous = on; }

    void setThumbImage(std::shared_ptr<const gfx::Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const gfx::Image> thumbImageForState(unsigned state) const;
    void setMinimumTrackImage(std::shared_ptr<const gfx::Image> image, unsigned state = ControlStateNormal);
    void setMaximumTrackImage(std::shared_ptr<const gfx::Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const gfx::Image> minimumTrackImageForState(unsigned state) const;
    std::shared_ptr<const gfx::Image> maximumTrackImageForState(unsigned state) const;
    void setMinimumValueImage(std::shared_ptr<const gfx::Image> image);
    void setMaximumValueImage(std::shared_ptr<const gfx::Image> image);
    const std::shared_ptr<const gfx::Image>& minimumValueImage() const { return mMinImage; }
    const std::shared_ptr<const gfx::Image>& maximumValueImage() const { return mMaxImage; }
    std::optional<gfx::Color> minimumTrackTintColor() const { return mMinTint; }
    void setMinimumTrackTintColor(std::optional<gfx::Color> c);
    std::optional<gfx::Color> maximumTrackTintColor() const { return mMaxTint; }
    void setMaximumTrackTintColor(std::optional<gfx::Color> c);
    std::optional<gfx::Color> thumbTintColor() const { return mThumbTint; }
    void setThumbTintColor(std::optional<gfx::Color> c);

    virtual gfx::Rect minimumValueImageRectForBounds(gfx::Rect bounds) const;
    virtual gfx::Rect maximumValueImageRectForBounds(gfx::Rect bounds) const;
    virtual gfx::Rect trackRectForBounds(gfx::Rect bounds) const;
    virtual gfx::Rect thumbRectForBounds(gfx::Rect bounds, gfx::Rect track, float value) const;
    // The value a thumb centred at x (bounds coordinates) stands for.
    float valueForThumbCenter(float x) const;

    bool beginTracking(const Touch& touch, const Event* event) override;
    bool continueTracking(const Touch& touch, const Event* event) override;
    void endTracking(const Touch* touch, const Event* event) override;

    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, 31}; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

    static constexpr float kThumbSize = 28;

private:
    static std::shared_ptr<const gfx::Image> ForState(const std::map<unsigned, std::shared_ptr<const gfx::Image>>& m,
                                                      unsigned state);
    TweenedValue mValue;
    float mMin = 0, mMax = 1;
    bool mContinuous = true;
    float mGrabOffset = 0;
    bool mChangedWhileTracking = false;
    std::map<unsigned, std::shared_ptr<const gfx::Image>> mThumbs, mMinTracks, mMaxTracks;
    std::shared_ptr<const gfx::Image> mMinImage, mMaxImage;
    std::optional<gfx::Color> mMinTint, mMaxTint, mThumbTint;
};

} // namespace ui
