#pragma once
// A thin bar filled to a fraction.

#include "platform/ui/TweenedValue.h"
#include "platform/ui/View.h"

namespace ui {

enum class ProgressViewStyle { Default, Bar };

class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default, gfx::Rect frame = {});
    std::string className() const override { return "ProgressView"; }

    float progress() const { return mProgress.value(); }
    // Held within 0..1; animated, the bar fills there over a moment.
    void setProgress(float p, bool animated = false);
    void setProgressTintColor(std::optional<gfx::Color> c);
    void setTrackTintColor(std::optional<gfx::Color> c);

    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, 2}; }
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    ProgressViewStyle mStyle;
    TweenedValue mProgress;
    std::optional<gfx::Color> mTint, mTrack;
};

} // namespace ui
