#pragma once
// The player screen: the lyrics or the 16-channel mixer of the loaded song in
// a framed container, with the mixer's row labels beside it and, on the iPad,
// its own transport row below (play button, cue slider, bar counter, tempo,
// transpose and signature boxes; the phone's top bar carries the transport).
// The main screen makes it once and keeps it in its middle area (view tag
// 1002) for the Mixer and Lyrics tabs and, on the iPad's split screen, above
// the file list.
//
// It follows the engine (the engine's delegate; "playing", "position",
// "fileLoaded", "tempo" and "transpose" observed), drives its position from
// the cue sliders, the bar picker and the desktop's remote commands, lights
// the mixer's lamps and redraws the lyrics on text events. The lyrics go full
// screen with a tap (ZoomingViewController) and to an external screen when the
// user chose one. Main thread only.

#include "engine/EngineDelegates.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ObserverList.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/ViewController.h"
#include "player/PlayerOptions.h"
#include "player/mixer/ProgramCellScreen.h"
#include "player/widgets/MyLabelPickerHost.h"
#include "player/widgets/MySmartUISliderDelegate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Label;
class Screen;
} // namespace ui
class MySynthEngine;
class OrvantaAppDelegate;
class OrvantaViewController;
class MyBarcounterView;
class MyKaraokeView;
class MyKarMixView;
class MyMixerScrollView;
class MySignatureView;
class MySmartUISlider;
class MyTempoView;
class MyTransposeView;
class ORVExternalDisplay;
class PKaraokeViewBase;
class ZoomingViewController;

// A remote command as the player screen handles it.
struct MyRemoteUIEvent {
    enum Subtype : int32_t { kPlay = 100, kPause = 101, kStop = 102, kTogglePlayPause = 103, kNextTrack = 104, kPreviousTrack = 105 };
    int32_t subtype = 0;
};

class PlayerViewController : public ui::ViewController,
                             public MySynthEngineDelegate,
                             public MySmartUISliderDelegate,
                             public PlayerOptionsHost,
                             public MyLabelPickerHost,
                             public ProgramCellScreen {
public:
    static constexpr const char* kLayoutName = "PlayerViewController";

    PlayerViewController();
    ~PlayerViewController() override;
    std::string className() const override { return "PlayerViewController"; }

    // --- The engine's delegate ---
    // A song was loaded (or failed): the lyrics laid out again, the mixer refreshed, the external screens too.
    void publicUpdateSubViews() override;
    void publicDismissFullScreenView() override;
    // The player's share of the engine's update timer.
    void publicUpdateTimerSelector() override;
    // The top bar's cue slider hands its touches to the player screen.
    MySmartUISliderDelegate* cueSliderTouchesTarget() override { return this; }

    // --- Called by the main screen and the option screens ---
    // Lays the player out again and redraws the lyrics (after an option changed).
    void publicRecomputeAndUpdate();
    // The player's own options (lyric and chord options, display type,
    // lines, visible mixer channels, mixer and lyric colours).
    PlayerOptions& options()
    {
        view();  // the options live with the views they set
        return *mOptions;
    }
    // Full-screen lyrics, only while the lyrics are shown.
    void setFullScreen();
    bool isFullScreen() const;
    // Switches between the mixer and the lyrics.
    void toggleMixerLyricsView();
    // The iPad split screen: the player lays itself out above the split point
    // (display) or over the whole middle area again (hide).
    void displaySplitView(double duration);
    void hideSplitView(double duration);
    bool displaysBottomFilesView() const { return mDisplaysBottomFilesView; }
    // True while the lyrics, not the mixer, are shown. Set without animation.
    bool karaokeMode() const { return mKaraokeMode; }
    void setKaraokeMode(bool on) { mKaraokeMode = on; }

    // --- Position and transport ---
    void setNewPlaybackPosition(int32_t tick);
    void playButtonAction();
    // Cue sliders: the player's own (iPad transport row) snaps to bar
    // starts, the top bar's does not; the top bar hands its slider here.
    void mySmartUISliderTouchDownInside(MySmartUISlider& slider) override;
    void mySmartUISliderTouchDragInside(MySmartUISlider& slider) override;
    void mySmartUISliderTouchUpInside(MySmartUISlider& slider) override;
    void mySmartUISliderTouchesCancelled(MySmartUISlider& slider) override;
    // The lyrics (here, full screen and on the external screens) at the tick.
    void redrawKaraokeScreenOnMainThread(int32_t tick);
    void privateSetNeedsDisplayForAllKaraokeViews();

    // --- Remote commands (registered from viewDidAppear to viewDidDisappear) ---
    void myBeginReceivingRemoteControlEvents();
    void myEndReceivingRemoteControlEvents();
    void myRemoteControlReceivedWithEvent(const MyRemoteUIEvent& event);
    // To the start of the bar the place lies in; a relative seek
    // (`seekDirection` +1 or -1) never lands against its direction.
    media::CommandStatus onChangePlaybackPositionCommand(double positionSeconds, int seekDirection = 0);
    // Offers the commands exactly while the synthesiser is open and a song is loaded.
    void updateRemoteCommandGate();

    // --- Keys (PlayerKeys.cpp; from the view's loading on) ---
    // Space, the media keys, Ctrl+Left and Ctrl+Right as remote commands,
    // Left and Right a bar back or on, Escape out of full screen; true when taken.
    bool handleKey(const ui::KeyEvent& key);

    // --- External screens (every screen besides the main one shows the lyrics) ---
    void checkForExternalScreensAndInitializeIfPresent();
    void reinitializeExternalScreens();
    ORVExternalDisplay* addScreen(ui::Screen& screen);
    void reloadContentForDisplay(ORVExternalDisplay& display);
    void loadKaraokeExternalScreens();
    void setCurrentTimeExternalScreens(int32_t tick);
    void setNeedsDisplayExternalScreens();
    const std::vector<std::unique_ptr<ORVExternalDisplay>>& externalDisplays() const { return mExternalDisplaysArray; }

    // --- Layout ---
    void mySetupViews(int leftChannel);
    void myLayoutViews(int leftChannel);
    void computeNumDisplayLines(bool portrait);
    int currentLeftMixerChannel() const;
    int karaokeLines() const { return m_iKaraokeLines; }
    void hideBottomControls(bool hide);
    void hideSignature(bool hide);

    // --- Views (for the top bar, the option screens and tests) ---
    MyKaraokeView* theKaraokeView() const { return mTheKaraokeView.get(); }
    PKaraokeViewBase* karaokeViewObject() const { return mPKaraokeView.get(); }
    MyMixerScrollView* mixerScrollView() const { return mMixerScrollView.get(); }
    MyKarMixView* myKarMixView() const { return mMyKarMixView.get(); }
    MySmartUISlider* cueSlider() const { return mCueSlider.get(); }
    ui::Button* playButton() const { return mPlayButton.get(); }
    ZoomingViewController* zoomingViewController() const { return mZoomingViewController.get(); }
    MySynthEngine* engine() const { return mySynthEngine; }

    // --- View controller ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation to, double duration) override;
    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view) override;
    void connectAction(const std::string& name, ui::Control& sender, const ui::Event* event) override;
    bool canBecomeFirstResponder() const override { return true; }

    // --- PlayerOptionsHost, MyLabelPickerHost, ProgramCellScreen ---
    void recomputeAndUpdate() override { publicRecomputeAndUpdate(); }
    bool isKaraokeMode() const override { return mKaraokeMode; }
    void replaceKaraokeView(int type) override;
    ui::View* mainScreenView() override;
    void setEngineTranspose(int32_t transpose) override;

private:
    friend class ZoomingViewController;
    void privateRecomputeAndUpdate();
    // The split screen's file list below the player (or not), laid out in an animation.
    void showSplitScreen(bool filesBelow, double duration);
    void privateUpdateSubViews();
    void createKaraokeView();
    void setupKaraokeViewObject(PKaraokeViewBase& view, MyKaraokeView& host, int lines, int chordsPerRow, bool drawText);
    void updateTimerSelector();
    void handleTimerMixer();
    void addOrRemoveSynthEngineObservers(bool add);
    void observePlaying();
    void observePosition();
    void observeFileLoaded();
    void cueSliderTouchUpCancelAction(MySmartUISlider& slider);
    double clampedSliderValue(const MySmartUISlider& slider) const;
    void setUpScreenConnectionNotificationHandlers();
    void handleScreenDidConnect(ui::Screen* screen);
    void handleScreenDidDisconnect(ui::Screen* screen);
    void positionAllLabels();
    void positionOneLabel(ui::Label& label, int tag);
    void showLabels(bool show);
    void setSliderImages(MySmartUISlider& slider);
    void setPlayButtonImages(bool playing);
    void myWillRotate(bool toPortrait);
    void myDidRotate();
    void releaseViewItemsAndMore();

    MySynthEngine* mySynthEngine = nullptr;
    OrvantaAppDelegate* mAppDelegate = nullptr;
    OrvantaViewController* mOrvantaViewController = nullptr;
    std::unique_ptr<PlayerOptions> mOptions;

    bool mKaraokeMode = false;
    bool mDisplaysBottomFilesView = false;
    bool mbPortrait = false;
    bool mNumberDisplaysMade = false;
    int m_iKaraokeLines = 8;
    int mCurrentLeftMixerChannel = 0;
    int mCurrentProgramPickerChannel = -1;
    int mWhatPickerWasDismissed = 0;
    bool mGateOpen = false;
    bool mGateKnown = false;

    // Views of the named layout.
    std::shared_ptr<MyKaraokeView> mTheKaraokeView;
    std::shared_ptr<MyMixerScrollView> mMixerScrollView;
    std::shared_ptr<MyKarMixView> mMyKarMixView;
    std::shared_ptr<ui::Button> mPlayButton;
    std::shared_ptr<MySmartUISlider> mCueSlider;
    std::shared_ptr<MyBarcounterView> mMyBarcounterView;
    std::shared_ptr<MyTempoView> mMyTempoView;
    std::shared_ptr<MyTransposeView> mMyTransposeView;
    std::shared_ptr<MySignatureView> mMySignatureView;
    std::shared_ptr<ui::Label> mBarLabel, mTempoLabel, mTransposeLabel, mSignatureLabel;
    std::shared_ptr<ui::Label> mPanLabel, mReverbLabel, mChorusLabel, mVolLabel, mSoloLabel, mMuteLabel,
        mInstrumentLabel, mChannelLabel, mSlideLabel;

    std::unique_ptr<PKaraokeViewBase> mPKaraokeView;
    std::shared_ptr<ZoomingViewController> mZoomingViewController;
    std::vector<std::unique_ptr<ORVExternalDisplay>> mExternalDisplaysArray;

    std::vector<fnd::ObserverToken> mEngineObservers;
    std::vector<fnd::ObserverToken> mNotifications;
    std::vector<fnd::ObserverToken> mRemoteCommands;
    fnd::ObserverToken mKeyHandler;
};
