#include "player/PlayerViewController.h"

#include "engine/MySynthEngine.h"
#include "platform/graphics/Color.h"
#include "shell/OrvantaAppDelegate.h"

#include <algorithm>

namespace {

// What the mixer will answer: its visible channels by setting, and its colours.
class StandInMixerOptions final : public PlayerMixerOptions {
public:
    int curSelectedVisibleChannelsSetting() const override { return mSetting; }
    void setCurSelectedVisibleChannelsSetting(int setting) override
    {
        mSetting = std::clamp(setting, 0, kVisibleChannelSettingCount - 1);
    }
    int numVisibleChannelsPortraitForSetting(int setting) const override
    {
        return 2 + std::clamp(setting, 0, kVisibleChannelSettingCount - 1);
    }
    int numVisibleChannelsLandscapeForSetting(int setting) const override
    {
        return 4 + std::clamp(setting, 0, kVisibleChannelSettingCount - 1);
    }
    gfx::Color faderViewColor() const override { return mFader; }
    void setFaderViewColor(const gfx::Color& color) override { mFader = color; }
    gfx::Color buttonViewColor() const override { return mButton; }
    void setButtonViewColor(const gfx::Color& color) override { mButton = color; }
    void updateAllSubviews() override {}

private:
    int mSetting = 4;
    gfx::Color mFader = gfx::Color::rgb255(157, 2, 20);
    gfx::Color mButton = gfx::Color::white(170 / 255.0f);
};

} // namespace

PlayerViewController::PlayerViewController()
    : mMixerOptions(std::make_unique<StandInMixerOptions>()),
      mOptions(std::make_unique<PlayerOptions>(*this, *mMixerOptions))
{
}

PlayerViewController::~PlayerViewController()
{
    if (mySynthEngine && mySynthEngine->playViewDelegate() == this) mySynthEngine->setPlayViewDelegate(nullptr);
}

void PlayerViewController::viewDidLoad()
{
    view()->setBackgroundColor(gfx::Color::rgb255(200, 200, 200));
    mOptions->getEarlySettingsFromDefaults();
    mOptions->getLyricsColorsFromDefaults();
    mOptions->storeOnResignActive();
    mAppDelegate = OrvantaAppDelegate::shared();
    if (!mAppDelegate) return;
    mOrvantaViewController = mAppDelegate->viewController().get();
    mySynthEngine = mAppDelegate->mySynthEngine();
    if (mySynthEngine) mySynthEngine->setPlayViewDelegate(this);
}

void PlayerViewController::publicUpdateSubViews() {}

void PlayerViewController::publicDismissFullScreenView() { mFullScreen = false; }

void PlayerViewController::publicUpdateTimerSelector() {}

void PlayerViewController::publicRecomputeAndUpdate() {}

void PlayerViewController::setFullScreen()
{
    if (mKaraokeMode) mFullScreen = true;
}

void PlayerViewController::toggleMixerLyricsView() { mKaraokeMode = !mKaraokeMode; }

void PlayerViewController::displaySplitView(double duration)
{
    (void)duration;
    mDisplaysBottomFilesView = true;
}

void PlayerViewController::hideSplitView(double duration)
{
    (void)duration;
    mDisplaysBottomFilesView = false;
}
