#pragma once
// The look of a popover: its stretchable background with the caps, the
// margins it keeps from the edges of its area (the arrow sits in them), the
// insets of the content, and the four arrow images. Every popover of the
// program uses the look `QLPopoverViewProperties()` gives.

#include <string>

struct QLEdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    friend bool operator==(const QLEdgeInsets&, const QLEdgeInsets&) = default;
};

class QLPopoverViewProperties {
public:
    QLPopoverViewProperties();

    void setBackgroundImageName(const std::string& name, int leftCapWidth, int topCapHeight);

    // Image names in the popover bundle; empty when the bundle has no such image.
    std::string bgImageName;
    int leftBgCapWidth = 31;
    int topBgCapHeight = 31;
    QLEdgeInsets margins{15, 15, 15, 15};
    QLEdgeInsets contentInsets{4, 4, 4, 4};
    // The share of the margins a popover short of space may give up; always 0 here.
    float enchroachment = 0;
    std::string upArrowImageName, downArrowImageName, leftArrowImageName, rightArrowImageName;
};
