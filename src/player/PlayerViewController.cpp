#include "player/PlayerViewController.h"

#include "engine/MySynthEngine.h"
#include "platform/graphics/Color.h"
#include "shell/OrvantaAppDelegate.h"

PlayerViewController::PlayerViewController() = default;

PlayerViewController::~PlayerViewController()
{
    if (mySynthEngine && mySynthEngine->playViewDelegate() == this) mySynthEngine->setPlayViewDelegate(nullptr);
}

void PlayerViewController::viewDidLoad()
{
    view()->setBackgroundColor(gfx::Color::rgb255(200, 200, 200));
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
