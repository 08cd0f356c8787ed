/*
 * Paints the beat lamp from a number the view does not own. setModel keeps only a pointer, and
 * drawRect reads through it afresh at each draw, so the number must outlive its use here and a
 * change shows only at the next redraw. lampRect recomputes the lit area each time from the frames
 * as they stand then.
 */
#include "player/MyVisualMetronomeView.h"

#include "platform/ui/Button.h"
#include "platform/ui/StatusBar.h"
#include "player/TopBarViewController.h"
#include "player/karaoke/DrawingHelpers.h"
#include "shell/AppSettings.h"

#include <algorithm>

void MyVisualMetronomeView::setModel(const uint32_t* model)
{
    mpModel = model;
    if (View* parent = superview()) setBackgroundColor(parent->backgroundColor());
}

// The button's frame is taken to share the lamp's parent coordinates, so the lamp's own x is
// subtracted: a button ending at 180 with the lamp at 10 lights 170 wide. The result never exceeds
// the lamp's width or goes negative.
gfx::Rect MyVisualMetronomeView::lampRect() const
{
    const gfx::Rect f = frame();
    float top = 0;
    // Below the status bar while it shows.
    if (!ui::StatusBar::shared().isHidden()) top = std::max(0.0f, ui::StatusBar::kHeight - f.y());
    float right = f.width();
    if (mTopBarViewController && superview()) {
        const ui::Button* last = gTopBarContainsLessTransportButtons ? mTopBarViewController->playButton()
                                                                     : mTopBarViewController->nextButton();
        if (last) right = std::min(right, last->frame().maxX() - f.x());
    }
    return {0, top, std::max(0.0f, right), std::max(0.0f, f.height() - top)};
}

void MyVisualMetronomeView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;
    const uint32_t value = mpModel ? *mpModel : kBeatEnded;
    gfx::Color color = gfx::Color::rgba(0, 0, 0, 0);
    // Bit 0 has to be tested first: the first beat's value 3 carries both bits and would come out
    // green otherwise.
    if (value & 1) color = gfx::Color::rgba(1, 0, 0, 1);
    else if (value & 2) color = gfx::Color::rgba(0, 1, 0, 1);
    const gfx::Rect r = lampRect();
    FillRectWithColor(cx, r.x(), r.y(), r.width(), r.height(), color);
}
