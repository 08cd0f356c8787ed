#pragma once
// The player screen: the lyrics or the 16-channel mixer of the loaded song,
// with the iPad's transport row below them. The main screen makes it once and
// keeps it in its middle area (view tag 1002) for the Mixer and Lyrics tabs
// and, on the iPad's split screen, above the file list.
//
// This first form holds the calls the main screen and the engine make; the
// views and the engine link follow.

#include "engine/EngineDelegates.h"
#include "platform/ui/ViewController.h"

class MySynthEngine;
class OrvantaAppDelegate;
class OrvantaViewController;

class PlayerViewController : public ui::ViewController, public MySynthEngineDelegate {
public:
    PlayerViewController();
    ~PlayerViewController() override;
    std::string className() const override { return "PlayerViewController"; }

    void viewDidLoad() override;

    // --- The engine's delegate ---
    void publicUpdateSubViews() override;
    void publicDismissFullScreenView() override;
    void publicUpdateTimerSelector() override;

    // --- Called by the main screen and the option screens ---
    void publicRecomputeAndUpdate();
    // Full-screen lyrics, only while the lyrics are shown.
    void setFullScreen();
    bool isFullScreen() const { return mFullScreen; }
    // Switches between the mixer and the lyrics with an animation.
    void toggleMixerLyricsView();
    // The iPad split screen: the player lays itself out above the split point
    // (display) or over the whole middle area again (hide).
    void displaySplitView(double duration);
    void hideSplitView(double duration);
    bool displaysBottomFilesView() const { return mDisplaysBottomFilesView; }
    // True while the lyrics, not the mixer, are shown. Set without animation.
    bool karaokeMode() const { return mKaraokeMode; }
    void setKaraokeMode(bool on) { mKaraokeMode = on; }

protected:
    MySynthEngine* mySynthEngine = nullptr;
    OrvantaAppDelegate* mAppDelegate = nullptr;
    OrvantaViewController* mOrvantaViewController = nullptr;

private:
    bool mKaraokeMode = false;
    bool mDisplaysBottomFilesView = false;
    bool mFullScreen = false;
};
