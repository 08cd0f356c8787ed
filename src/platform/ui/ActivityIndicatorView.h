#pragma once
// The spinning wheel of spokes that says "busy". It turns on a run-loop
// timer only while animating and in a window, and hides when stopped unless
// told not to.

#include "platform/foundation/RunLoop.h"
#include "platform/ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    ~ActivityIndicatorView() override;
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorStyle style() const { return mStyle; }
    void setStyle(ActivityIndicatorStyle s);
    std::optional<gfx::Color> color() const { return mColor; }
    void setColor(std::optional<gfx::Color> c);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return mAnimating; }
    bool hidesWhenStopped() const { return mHidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    int phase() const { return mPhase; }

    gfx::Size sizeThatFits(gfx::Size) const override;
    void didMoveToWindow() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    void updateTimer();
    ActivityIndicatorStyle mStyle;
    std::optional<gfx::Color> mColor;
    bool mAnimating = false;
    bool mHidesWhenStopped = true;
    int mPhase = 0;
    fnd::TimerRef mTimer;
};

} // namespace ui
