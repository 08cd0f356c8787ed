/*
 * Runs the base layout first, then makes whatever looks like a button transparent and shortens the
 * box, with an alpha of 0 serving as the mark that a button has been dealt with.
 */
#include "widgets/MyInfoOnlyAlertView.h"

#include "platform/ui/Button.h"

MyInfoOnlyAlertView::MyInfoOnlyAlertView(std::string title, std::string message,
                                         std::weak_ptr<ui::AlertViewDelegate> delegate, const std::string&,
                                         const std::vector<std::string>&)
    : ui::AlertView(std::move(title), std::move(message), std::move(delegate))
{
}

void MyInfoOnlyAlertView::layoutSubviews()
{
    ui::AlertView::layoutSubviews();
    float lastButtonHeight = 0;
    bool newlyHidden = false;
    for (const auto& sub : subviews()) {
        const bool isButton =
            dynamic_cast<ui::Button*>(sub.get()) != nullptr || sub->className().ends_with("Button");
        if (!isButton) continue;
        // Only buttons not yet hidden shorten the box, so a second layout pass
        // does not shrink it again.
        if (sub->alpha() != 0) newlyHidden = true;
        sub->setAlpha(0);
        lastButtonHeight = sub->bounds().height();
    }
    if (!newlyHidden) return;
    gfx::Rect b = bounds();
    // One height comes off however many buttons there are: a box 150 high with two buttons of 44
    // becomes 106.
    b.size.height -= lastButtonHeight;
    setBounds(b);
}
