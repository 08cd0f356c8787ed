#pragma once
// An alert view without buttons for short confirmations that the screen
// dismisses itself after a moment ("Added to 2 playlists"). Any button a
// system layout puts in is made invisible and its height taken off the box.

#include "platform/ui/AlertView.h"

#include <memory>
#include <string>
#include <vector>

class MyInfoOnlyAlertView : public ui::AlertView {
public:
    // The button titles are accepted as the older interface has them, and not used.
    MyInfoOnlyAlertView(std::string title, std::string message, std::weak_ptr<ui::AlertViewDelegate> delegate = {},
                        const std::string& cancelButtonTitle = "",
                        const std::vector<std::string>& otherButtonTitles = {});
    std::string className() const override { return "MyInfoOnlyAlertView"; }
    void layoutSubviews() override;
};
