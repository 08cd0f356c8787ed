#pragma once
// The mixer's side of the player options as plain values, for tests of the
// options and of the screens that change them.

#include "player/PlayerOptions.h"

#include "platform/graphics/Color.h"

namespace playertest {

class PlainMixer : public PlayerMixerOptions {
public:
    int curSelectedVisibleChannelsSetting() const override { return setting; }
    void setCurSelectedVisibleChannelsSetting(int s) override { setting = s; }
    int numVisibleChannelsPortraitForSetting(int s) const override { return s + 1; }
    int numVisibleChannelsLandscapeForSetting(int s) const override { return s + 2; }
    gfx::Color faderViewColor() const override { return fader; }
    void setFaderViewColor(const gfx::Color& c) override { fader = c; }
    gfx::Color buttonViewColor() const override { return button; }
    void setButtonViewColor(const gfx::Color& c) override { button = c; }
    void updateAllSubviews() override { ++repaints; }

    int setting = 3;
    gfx::Color fader{0.25f, 0.5f, 0.75f, 1};
    gfx::Color button{0.5f, 0.5f, 0.5f, 1};
    int repaints = 0;
};

} // namespace playertest
