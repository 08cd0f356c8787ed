/*
 * Answers layout questions from the main screen's bounds, the device kind and a stored setting;
 * each negated form calls its counterpart, so the two answers of a pair cannot disagree.
 */
#include "util/DeviceTests.h"

#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

bool gShowStatusBarInPortrait = false;
uint8_t gTallPhoneScreen = 0;
uint8_t gTallerPhoneScreen = 0;

bool IsPortraitScreen()
{
    gfx::Rect bounds = ui::Screen::main().bounds();
    return bounds.width() < bounds.height();
}

bool IsLandscapeScreen()
{
    return !IsPortraitScreen();
}

bool ShouldShowStatusBar(bool portrait)
{
    if (ui::Device::current().isPad()) return true;
    return portrait && gShowStatusBarInPortrait;
}

bool ShouldHideStatusBar(bool portrait)
{
    return !ShouldShowStatusBar(portrait);
}
