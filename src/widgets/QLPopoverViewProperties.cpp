/*
 * Supplies a popover's default look: the constructor resolves five image names once, choosing the
 * `_iOS7` variants where that check holds.
 */
#include "widgets/QLPopoverViewProperties.h"

#include "widgets/QLBundle.h"

namespace {

std::string LookImage(const std::string& name)
{
    return QLBundleImagePath(runningOnIOS7OrBetter() ? name + "_iOS7" : name, "png");
}

} // namespace

QLPopoverViewProperties::QLPopoverViewProperties()
    : bgImageName(LookImage("QLPopoverBg")),
      upArrowImageName(LookImage("QLPopoverArrowUp")),
      downArrowImageName(LookImage("QLPopoverArrowDown")),
      leftArrowImageName(LookImage("QLPopoverArrowLeft")),
      rightArrowImageName(LookImage("QLPopoverArrowRight"))
{
}

// Takes the name as given, without the `LookImage` lookup; the caps come along because they belong
// to that image.
void QLPopoverViewProperties::setBackgroundImageName(const std::string& name, int leftCapWidth, int topCapHeight)
{
    bgImageName = name;
    leftBgCapWidth = leftCapWidth;
    topBgCapHeight = topCapHeight;
}
