#include "util/ButtonRetitling.h"

#include "platform/ui/Button.h"

bool ReplaceButtonTitleInView(const std::optional<std::string>& oldTitle, const std::string& newTitle, ui::View& view)
{
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        if (!oldTitle || button->titleForState(ui::ControlStateNormal) == *oldTitle) {
            button->setTitle(newTitle, ui::ControlStateNormal);
            return true;
        }
    }
    // A copy: retitling may lay the button out again and change its subviews.
    auto subviews = view.subviews();
    for (auto& sub : subviews)
        if (ReplaceButtonTitleInView(oldTitle, newTitle, *sub)) return true;
    return false;
}
