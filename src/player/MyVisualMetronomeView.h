#pragma once
// The beat lamp behind the top bar's transport buttons: red on the first beat
// of a bar, green on the others, clear when the click ends. It reads the
// bar's last beat value through a pointer and lights the part of itself from
// its left edge to the right edge of the last transport button shown.

#include "platform/ui/View.h"

#include <cstdint>

class TopBarViewController;

// Beat values of "VisualMetronomeNotification".
inline constexpr uint32_t kBeatFirstOfBar = 3;
inline constexpr uint32_t kBeatOther = 2;
inline constexpr uint32_t kBeatEnded = 0;

class MyVisualMetronomeView : public ui::View {
public:
    using ui::View::View;
    std::string className() const override { return "MyVisualMetronomeView"; }

    // Not retained: the bar owns the lamp.
    void setTopBarViewController(TopBarViewController* bar) { mTopBarViewController = bar; }
    // The bar's beat value; the lamp also takes the bar's background colour.
    void setModel(const uint32_t* model);

    // The part that lights, in the lamp's coordinates.
    gfx::Rect lampRect() const;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    TopBarViewController* mTopBarViewController = nullptr;
    const uint32_t* mpModel = nullptr;
};
