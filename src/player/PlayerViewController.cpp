// The player screen's views, layout and life cycle. Its link with the engine
// is in PlayerEngineLink.cpp, the remote commands in PlayerRemoteCommands.cpp,
// the keys in PlayerKeys.cpp, the external screens in PlayerExternalScreens.cpp.

#include "player/PlayerViewController.h"


#include "engine/CueGlobals.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/TransitionCoordinator.h"
#include "player/ExternalScreens.h"
#include "player/TransportArtwork.h"
#include "player/PlayerViewLayout.h"
#include "player/ZoomingViewController.h"
#include "player/karaoke/KaraokeGeometry.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "player/mixer/MyKarMixView.h"
#include "player/mixer/MyMIDIProgramView.h"
#include "player/mixer/MyMixerScrollView.h"
#include "player/mixer/MyVerticalMIDISliderView.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/SongStore.h"
#include "util/DeviceTests.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsPad() { return ui::Device::current().isPad(); }

// Where the container stands in the player's view, by device and mode.
struct ContainerMargins {
    // No bottom margin is kept here, because myLayoutViews works out the bottom edge from the play
    // button, the view's height or the files pane.
    float left, top, right;
};
// The mixer's wide left margin is the column for the row labels: 60 on a pad with labels centred
// at x 31, 45 on a phone with labels centred at x 26. The lyrics have no such labels, so they
// start at the left edge. A change here has to be matched in the label centres below.
ContainerMargins MarginsFor(bool pad, bool lyrics)
{
    if (pad) return lyrics ? ContainerMargins{0, 1, 0} : ContainerMargins{60, 20, 28};
    return lyrics ? ContainerMargins{0, 0, 0} : ContainerMargins{45, 3, 3};
}

constexpr float kLabelCentrePad = 31;
constexpr float kLabelCentrePhone = 26;
// An upper limit, not a fixed height: positionOneLabel shrinks a label to its row when the row is
// lower than this.
constexpr float kLabelHeight = 20;

} // namespace

PlayerViewController::PlayerViewController()
{
    RegisterPlayerViewLayout();
    setLayoutName(kLayoutName);
}

// This also runs when the view was never loaded, which is why the clean-up tests the outlets and
// the zooming controller for null before it uses them.
PlayerViewController::~PlayerViewController() { releaseViewItemsAndMore(); }

// Matches a layout name to its field. A name that is not listed is ignored, and viewDidLoad uses
// most of these fields without a null test, so the names here have to agree with those in the
// layout.
void PlayerViewController::connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view)
{
    // The cast goes by the type of the field passed in. A view of another type leaves that field
    // null instead of raising an error.
    auto as = [&view]<typename T>(std::shared_ptr<T>& field) { field = std::dynamic_pointer_cast<T>(view); };
    if (name == "theKaraokeView") as(mTheKaraokeView);
    else if (name == "mixerScrollView") as(mMixerScrollView);
    else if (name == "myKarMixView") as(mMyKarMixView);
    else if (name == "playButton") as(mPlayButton);
    else if (name == "cueSlider") as(mCueSlider);
    else if (name == "myBarcounterView") as(mMyBarcounterView);
    else if (name == "myTempoView") as(mMyTempoView);
    else if (name == "myTransposeView") as(mMyTransposeView);
    else if (name == "mySignatureView") as(mMySignatureView);
    else if (name == "barLabel") as(mBarLabel);
    else if (name == "tempoLabel") as(mTempoLabel);
    else if (name == "transposeLabel") as(mTransposeLabel);
    else if (name == "signatureLabel") as(mSignatureLabel);
    else if (name == "panLabel") as(mPanLabel);
    else if (name == "reverbLabel") as(mReverbLabel);
    else if (name == "chorusLabel") as(mChorusLabel);
    else if (name == "volLabel") as(mVolLabel);
    else if (name == "soloLabel") as(mSoloLabel);
    else if (name == "muteLabel") as(mMuteLabel);
    else if (name == "instrumentLabel") as(mInstrumentLabel);
    else if (name == "channelLabel") as(mChannelLabel);
    else if (name == "slideLabel") as(mSlideLabel);
}

void PlayerViewController::connectAction(const std::string& name, ui::Control&, const ui::Event*)
{
    if (name == "playButtonAction:") playButtonAction();
}

// ------------------------------------------------------------- loading

void PlayerViewController::viewDidLoad()
{
    view()->setBackgroundColor(gfx::Color::rgb255(200, 200, 200));
    // These labels are used without a null test: the outlets have to be connected, with the right
    // types, before viewDidLoad runs.
    for (auto* label : {mBarLabel.get(), mTempoLabel.get(), mTransposeLabel.get(), mSignatureLabel.get()})
        label->setTextColor(gfx::Color::black());
    setPlayButtonImages(false);
    mCueSlider->setDelegate(this);
    mCueSlider->setAcceptDoubleTaps(false);
    setSliderImages(*mCueSlider);
    for (MyLabelPickerSuperView* box : std::initializer_list<MyLabelPickerSuperView*>{
             mMyBarcounterView.get(), mMyTempoView.get(), mMyTransposeView.get(), mMySignatureView.get()})
        box->setHost(this);
    // The program view keeps its screen per class, not per object, so one player screen is
    // registered at a time and releaseViewItemsAndMore has to take it out again.
    MyMIDIProgramView::setScreen(this);

    // The options keep references to this controller and to the mixer view, so both have to
    // outlive them. Their early settings are read before createKaraokeView below, which takes the
    // display type from them.
    mOptions = std::make_unique<PlayerOptions>(*this, *mMixerScrollView);
    mOptions->getEarlySettingsFromDefaults();
    // A provisional count: computeNumDisplayLines replaces it from the options at the first
    // layout.
    m_iKaraokeLines = IsPad() ? 8 : 6;

    if (IsPad()) {
        const float y = mMyBarcounterView->center().y;
        // Lines the signature box up with the bar counter and sets its label directly on top. With
        // the centre at y 100, a box 40 high and a label 20 high, the label's centre is at 100 -
        // 20 - 10 = 70.
        mMySignatureView->setCenter({mMySignatureView->center().x, y});
        mSignatureLabel->setCenter({mSignatureLabel->center().x, y - mMySignatureView->frame().height() / 2 -
                                                                     mSignatureLabel->frame().height() / 2});
        hideBottomControls(false);
    } else {
        hideBottomControls(true);
    }
    mCueSlider->setEnabled(false);
    mPlayButton->setEnabled(false);

    mAppDelegate = OrvantaAppDelegate::shared();
    // Without an application delegate the code goes on, so users of the engine and of the main
    // view controller test for null. The view controller is held as a plain pointer and is not
    // owned here.
    if (mAppDelegate) {
        mOrvantaViewController = mAppDelegate->viewController().get();
        mySynthEngine = mAppDelegate->mySynthEngine();
    }
    if (mySynthEngine) mySynthEngine->setPlayViewDelegate(this);
    addOrRemoveSynthEngineObservers(true);

    mKeyHandler = ui::Application::shared().addKeyHandler([this](const ui::KeyEvent& key) { return handleKey(key); });
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The remote position command ends here too: it posts the tick as the notification's value. A
    // post with a null value carries no position and is ignored.
    mNotifications.push_back(center.addObserver(kBarCounterViewHasSetNewPlaybackPosition, nullptr, [this](const fnd::Notification& n) {
        if (!n.userInfo.isNull()) setNewPlaybackPosition(static_cast<int32_t>(n.userInfo.toInteger()));
    }));
    // This can be announced from another thread, while the redraw belongs on the main one. The
    // tick is read out first, because the notification itself is not kept for the posted task.
    mNotifications.push_back(center.addObserver(kNotifyMainWindowAboutNewTextEvent, nullptr, [this](const fnd::Notification& n) {
        const auto tick = static_cast<int32_t>(n.userInfo.toInteger());
        if (fnd::RunLoop::isMainThread()) {
            redrawKaraokeScreenOnMainThread(tick);
            return;
        }
        // The posted task holds a weak pointer, so it neither keeps the controller alive nor calls
        // one that went away before the main loop got to it.
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        fnd::RunLoop::main().post([weak, tick] {
            if (auto self = weak.lock()) static_cast<PlayerViewController&>(*self).redrawKaraokeScreenOnMainThread(tick);
        });
    }));

    // The lyrics view is built on this model, so it has to exist before createKaraokeView
    // dereferences it. A song may have been loaded before this screen; its lyrics then have to be
    // put into the new model at once.
    if (!gKaraokeModel) {
        gKaraokeModel = std::make_shared<CKaraokeModel>();
        if (gSongLoaded) ApplyLyricsSettings();
    }
    createKaraokeView();

    checkForExternalScreensAndInitializeIfPresent();
    mOptions->getLyricsColorsFromDefaults();
    // Comes after both reads from the defaults. Saving writes the options as they stand, so a save
    // before the reads could replace the user's stored colours with the starting ones.
    mOptions->storeWhenSettingsAreSaved();

    mbPortrait = IsPortraitScreen();
    // The zooming controller takes the orientation as a number, 1 for portrait and 4 for
    // landscape, as in viewWillLayoutSubviews and myWillRotate.
    mZoomingViewController = std::make_shared<ZoomingViewController>(mbPortrait ? 1 : 4);
    mZoomingViewController->setView(mTheKaraokeView);
    mZoomingViewController->setPlayerViewController(this);

    // The screen starts with the mixer. A program picker channel of -1 means that no picker is
    // waiting to be shown again after a rotation; channels count from 0.
    mKaraokeMode = false;
    mCurrentProgramPickerChannel = -1;
}

void PlayerViewController::createKaraokeView()
{
    // The host view holds a plain pointer to the lyrics object, so it lets go before the object is
    // destroyed. The old object is gone before the new one is made, and the host gets its pointer
    // last.
    mTheKaraokeView->setKaraokeView(nullptr);
    mPKaraokeView.reset();
    mPKaraokeView = CreateKaraokeView({*gKaraokeModel, mOptions->lyricsColors()}, mOptions->karaokeViewType(),
                                      mTheKaraokeView.get(), CGRectToRect(mTheKaraokeView->bounds()));
    mTheKaraokeView->setKaraokeView(mPKaraokeView.get());
}

void PlayerViewController::replaceKaraokeView(int type)
{
    (void)type;  // the options hold it
    // Before the view is loaded there is nothing to replace. Afterwards createKaraokeView reads
    // the type from the options, so the options must hold the new type before they call this. The
    // external screens are rebuilt as well, so that they show the same type.
    if (!isViewLoaded() || !mTheKaraokeView) return;
    createKaraokeView();
    reinitializeExternalScreens();
}

void PlayerViewController::setupKaraokeViewObject(PKaraokeViewBase& view, MyKaraokeView& host, int lines,
                                                  int chordsPerRow, bool drawText)
{
    // The bounds are read at the time of the call, so the host needs its final size first. Run
    // this again after a change of size, encoding, line count or chords per row.
    view.Setup(gCharacterEncoding, CGRectToRect(host.bounds()), lines, chordsPerRow, drawText);
}

void PlayerViewController::setSliderImages(MySmartUISlider& slider)
{
    slider.setMaximumTrackImage(TransportImageNamed("ios7_slider_white_track"));
    slider.setMinimumTrackImage(TransportImageNamed("ios7_slider_black_track"));
}

void PlayerViewController::setPlayButtonImages(bool playing)
{
    mPlayButton->setImage(TransportImageNamed(playing ? "pause_button_big_iOS7.png" : "play_button_big_iOS7.png"));
    // When there is no highlighted picture of that name, the button keeps the highlighted one it
    // already had.
    if (auto highlighted = TransportImageNamed(playing ? "pause_button_big_hl_iOS7.png" : "play_button_big_hl_iOS7.png"))
        mPlayButton->setImage(highlighted, ui::ControlStateHighlighted);
}

// Falls back to the player's own view when there is no main view controller. The result is null if
// that view is not loaded either, and asking does not load it.
ui::View* PlayerViewController::mainScreenView()
{
    if (mOrvantaViewController) return mOrvantaViewController->view().get();
    return isViewLoaded() ? view().get() : nullptr;
}

void PlayerViewController::setEngineTranspose(int32_t transpose)
{
    if (mySynthEngine) mySynthEngine->setTranspose(transpose);
}

// ------------------------------------------------------------ appearing

void PlayerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Puts the mixer or the lyrics into the container again, starting from the channel last noted
    // as leftmost.
    mySetupViews(mCurrentLeftMixerChannel);
}

void PlayerViewController::viewDidAppear(bool animated)
{
    ui::ViewController::viewDidAppear(animated);
    // Remote commands are handled from here until viewDidDisappear, so a player that is off screen
    // does not answer them.
    myBeginReceivingRemoteControlEvents();
    // The number displays are made once, at the first appearance that shows the mixer. If the
    // screen first appears with the lyrics, they wait for a later appearance.
    if (!mNumberDisplaysMade && !mKaraokeMode) {
        mNumberDisplaysMade = true;
        mMixerScrollView->createNumberDisplayViews(*view());
    }
}

void PlayerViewController::viewDidDisappear(bool animated)
{
    ui::ViewController::viewDidDisappear(animated);
    myEndReceivingRemoteControlEvents();
}

void PlayerViewController::releaseViewItemsAndMore()
{
    // The sources of callbacks go first: engine observers, notifications, remote commands and
    // keys. Their handlers use this object and its views, which are taken apart below.
    addOrRemoveSynthEngineObservers(false);
    mNotifications.clear();
    mRemoteCommands.clear();
    mKeyHandler.reset();
    // Another player screen may have become the engine's delegate in the meantime; its
    // registration is left alone.
    if (mySynthEngine && mySynthEngine->playViewDelegate() == this) mySynthEngine->setPlayViewDelegate(nullptr);
    if (mCueSlider) mCueSlider->setDelegate(nullptr);
    MyMIDIProgramView::setScreen(nullptr);
    for (MyLabelPickerSuperView* box : std::initializer_list<MyLabelPickerSuperView*>{
             mMyBarcounterView.get(), mMyTempoView.get(), mMyTransposeView.get(), mMySignatureView.get()})
        if (box) box->setHost(nullptr);
    // Full screen is left while the zooming controller still has its view and its player. The
    // links are cut after that, since the controller may be held elsewhere and must not point back
    // here.
    if (mZoomingViewController) {
        mZoomingViewController->dismissFullScreenView();
        mZoomingViewController->setPlayerViewController(nullptr);
        mZoomingViewController->setView(nullptr);
    }
    mZoomingViewController.reset();
    mExternalDisplaysArray.clear();
    // As in createKaraokeView, the host drops its plain pointer before the lyrics object is
    // destroyed.
    if (mTheKaraokeView) mTheKaraokeView->setKaraokeView(nullptr);
    mPKaraokeView.reset();
}

// --------------------------------------------------------------- layout

void PlayerViewController::privateRecomputeAndUpdate()
{
    // Starts from where the mixer is scrolled now, not from the stored channel, so changing an
    // option does not move the strips.
    mySetupViews(currentLeftMixerChannel());
    privateUpdateSubViews();
}

void PlayerViewController::publicRecomputeAndUpdate()
{
    if (isViewLoaded()) privateRecomputeAndUpdate();
}

void PlayerViewController::privateUpdateSubViews()
{
    gForcePositionPush = true;
    // Refreshes whichever of the two views is in use; the other catches up when mySetupViews
    // brings it in. The lyrics are set up again before they are redrawn, so new line counts and
    // chords per row take effect.
    if (mKaraokeMode) {
        if (mPKaraokeView)
            setupKaraokeViewObject(*mPKaraokeView, *mTheKaraokeView, m_iKaraokeLines, gNumChordsPerLine, true);
        mTheKaraokeView->setNeedsDisplay();
    } else {
        mMixerScrollView->updateAllSubviews();
    }
    loadKaraokeExternalScreens();
}

void PlayerViewController::publicUpdateSubViews()
{
    if (isViewLoaded()) privateUpdateSubViews();
}

void PlayerViewController::computeNumDisplayLines(bool portrait)
{
    // The options store the portrait count alone, and landscape is derived from it. At the ratio
    // given in PlayerOptions.h, 18 portrait lines become 12 in landscape (11.88 rounded up).
    const int portraitLines = mOptions->numberOfPortraitLyricLines();
    m_iKaraokeLines = portrait ? portraitLines : PlayerOptions::portraitToLandscapeLines(portraitLines);
}

int PlayerViewController::currentLeftMixerChannel() const
{
    const float strip = mMixerScrollView ? mMixerScrollView->stripWidth() : 0;
    // Also catches a missing mixer and a mixer without a width yet, which would otherwise divide
    // by zero. Channel 0 is the answer then.
    if (!(strip > 0)) return 0;
    // Rounds to the nearest strip, so a half-scrolled strip counts once it is more than half gone:
    // with strips 80 wide, an offset of 130 gives 1.6 and so channel 2. The clamp covers scrolling
    // beyond either end.
    const long c = std::lround(mMixerScrollView->contentOffset().x / strip);
    return int(std::clamp<long>(c, 0, kMixerChannels - 1));
}

void PlayerViewController::mySetupViews(int leftChannel)
{
    // Decides whether the lyrics view may be moved. The mixer is taken out in either case and put
    // back in mixer mode, so afterwards the container holds at most one of the two.
    const bool lyricsFullScreen = isFullScreen();
    mMixerScrollView->removeFromSuperview();
    // Full screen, the lyrics stay in the window; their placeholder keeps the container's place.
    if (!lyricsFullScreen) mTheKaraokeView->removeFromSuperview();
    mMyKarMixView->setClipsToBounds(true);
    if (!mKaraokeMode) {
        mMyKarMixView->addSubview(mMixerScrollView);
        mMyKarMixView->bringSubviewToFront(mMixerScrollView.get());
    } else if (!lyricsFullScreen) {
        mMyKarMixView->addSubview(mTheKaraokeView);
        mMyKarMixView->bringSubviewToFront(mTheKaraokeView.get());
    }
    // The layout comes after the change of views, because it sizes whichever view the mode has put
    // into the container.
    myLayoutViews(leftChannel);
}

// Sizes the container, then the mixer or lyrics inside it, then the external screens and the row
// labels. It moves no view between parents, so viewWillLayoutSubviews can call it on each pass.
// The requested channel is a wish: an open program picker can push it right and the end of the
// mixer can pull it back.
void PlayerViewController::myLayoutViews(int requestedLeft)
{
    int left = std::clamp(requestedLeft, 0, kMixerChannels - 1);
    MyMixerScrollView& mixer = *mMixerScrollView;
    const int visibleCount = mbPortrait ? mixer.numVisibleChannelsPortrait() : mixer.numVisibleChannelsLandscape();
    // Keeps the channel whose program picker is to reappear after a rotation in sight. From
    // channel 0 with 8 strips visible and the picker on channel 10, left moves to 3, which shows
    // channels 3 to 10.
    if (mCurrentProgramPickerChannel != -1)
        while (left + visibleCount <= mCurrentProgramPickerChannel && left < kMixerChannels - 1) ++left;

    // State 1 hides solo, 2 hides mute and 3 hides both. The mixer has to know before
    // positionSubViews places the rows, and showLabels reads the same flags for the labels.
    mixer.setHideMuteButton(gSoloMuteButtonsState == 2 || gSoloMuteButtonsState == 3);
    mixer.setHideSoloButton(gSoloMuteButtonsState == 1 || gSoloMuteButtonsState == 3);
    computeNumDisplayLines(mbPortrait);

    // The container.
    const gfx::Rect playerFrame = view()->frame();
    const float W = playerFrame.width();
    const bool pad = IsPad();
    const ContainerMargins m = MarginsFor(pad, mKaraokeMode);
    float leftX = m.left;
    float bottom;
    // On a pad, or before the view has a parent, the container ends 20 above the play button. On a
    // phone the bottom controls are hidden, so it runs to the lower edge, less 3 for the mixer.
    if (pad || !view()->superview()) bottom = mPlayButton->frame().y() - 20;
    else bottom = view()->bounds().height() - (mKaraokeMode ? 0 : 3);
    // With the files pane open, the split point replaces that bottom edge. It comes in the middle
    // view's coordinates, so the player's own y is taken off.
    if (mDisplaysBottomFilesView && mOrvantaViewController)
        bottom = mOrvantaViewController->getSplitPointInMiddleViewCoordinates().y - playerFrame.y();
    // A very small view would give a negative height or width; both stop at 0.
    float height = std::max(0.0f, bottom - m.top);
    float width = std::max(0.0f, W - (leftX + m.right));
    if (!mKaraokeMode) {
        // The strips fill the mixer exactly.
        mixer.setBounds({mixer.contentOffset(), {std::max(0.0f, width - 4), std::max(0.0f, height - 4)}});
        // The 4 added here is the border of 2 on either side that insetBy takes off below, so the
        // mixer itself ends up with exactly the optimal width.
        width = mixer.optimalWidthFromSuggestedWidth(width) + 4;
        leftX -= 2;
        // An even height puts the mixer's centre on a whole number: 301 becomes 302, the inside is
        // 298 high and half of that is 149.
        if (int(height) % 2 == 1) height += 1;
    }
    mMyKarMixView->setFrame({leftX, m.top, width, height});
    mMyKarMixView->setNeedsDisplay();

    const gfx::Rect inner = mMyKarMixView->bounds().insetBy(2, 2);
    // The centre is given in the container's coordinates, so the border of 2 is added back: an
    // inside 300 wide has its centre at 152.
    const gfx::Point centre{inner.width() / 2 + 2, inner.height() / 2 + 2};
    if (mKaraokeMode) {
        // In full screen the lyrics view's size and place belong to the zooming controller, and
        // setting them here would shrink it to the container.
        if (!isFullScreen()) {
            mTheKaraokeView->setBounds({0, 0, inner.width(), inner.height()});
            mTheKaraokeView->setCenter(centre);
            if (mPKaraokeView)
                setupKaraokeViewObject(*mPKaraokeView, *mTheKaraokeView, m_iKaraokeLines, gNumChordsPerLine, true);
            mTheKaraokeView->setNeedsDisplay();
        }
    } else {
        // Bounds starting at 0 also put the scroll position back to the start; setContentOffset
        // restores it below, once the strips are placed.
        mixer.setBounds({0, 0, inner.width(), inner.height()});
        mixer.setCenter(centre);
        mixer.positionSubViews(mbPortrait);
        // Read after positionSubViews, so that it reflects the new strip sizes.
        const float contentWidth = mixer.contentSize().width;
        const float strip = contentWidth / kMixerChannels;
        const MyMIDISuperView* volume = mixer.controlWithTag(MixerTag(MixerRow::Volume, 0));
        // The width of the strips in view, judged by channel 0's volume control. Without that
        // control it counts as 0.
        const float shown = (volume ? volume->frame().width() : 0) * float(mixer.numVisibleSubViews());
        // Steps back until the last visible strip still lies inside the content. With content 800
        // wide, strips of 50 and 8 shown, a wish for channel 12 needs 600 + 400 and is brought
        // back to channel 8, where 400 + 400 just fits.
        int c = left;
        while (c > 0 && float(c) * strip + shown > contentWidth) --c;
        mixer.setContentOffset({float(c) * strip, 0});
        mixer.updateAllSubviews();
    }
    loadKaraokeExternalScreens();
    // Comes after the container and the strips, because the labels take their places from both. In
    // lyrics mode the labels are placed too, but showLabels makes them transparent.
    positionAllLabels();
    showLabels(!mKaraokeMode);
}

void PlayerViewController::positionOneLabel(ui::Label& label, int tag)
{
    const gfx::Rect widget = mMixerScrollView->frameForSubViewByTagNumber(tag);
    const float x = IsPad() ? kLabelCentrePad : kLabelCentrePhone;
    // No taller than its row, so that neighbouring rows' labels stay apart.
    label.setBounds({0, 0, label.bounds().width(), std::clamp(widget.height(), 1.0f, kLabelHeight)});
    // The row's y is added to the container's y, so the container's frame has to be set first.
    label.setCenter({x, mMyKarMixView->frame().y() + widget.y() + widget.height() / 2});
    label.setFont(gfx::Font::systemFont(IsPad() ? 17 : 15));
}

void PlayerViewController::positionAllLabels()
{
    // Channel 0's control in each row stands for the whole row, since a label marks the same
    // height across the strips.
    const std::pair<ui::Label*, MixerRow> rows[] = {
        {mPanLabel.get(), MixerRow::Pan},   {mReverbLabel.get(), MixerRow::Reverb}, {mChorusLabel.get(), MixerRow::Chorus},
        {mVolLabel.get(), MixerRow::Volume}, {mSoloLabel.get(), MixerRow::Solo},     {mMuteLabel.get(), MixerRow::Mute},
        {mInstrumentLabel.get(), MixerRow::Program}, {mChannelLabel.get(), MixerRow::ChannelNumber},
    };
    for (const auto& [label, row] : rows) positionOneLabel(*label, MixerTag(row, 0));
    // The scroll hint fills the gap between channel 1's program cell and its number.
    const gfx::Rect program = mMixerScrollView->frameForSubViewByTagNumber(MixerTag(MixerRow::Program, 0));
    const gfx::Rect number = mMixerScrollView->frameForSubViewByTagNumber(MixerTag(MixerRow::ChannelNumber, 0));
    // If the program cell ends at 300 and the number starts at 316, the gap is 16: the hint is 16
    // high and centred at 308. Overlapping cells give a negative gap; the height is then held at 1
    // and the hint is hidden.
    const float gap = number.y() - program.maxY();
    mSlideLabel->setBounds({0, 0, mSlideLabel->bounds().width(), std::clamp(gap, 1.0f, kLabelHeight)});
    // The x comes from the channel label, which the loop above has just placed.
    mSlideLabel->setCenter({mChannelLabel->center().x, mMyKarMixView->frame().y() + (program.maxY() + number.y()) / 2});
    mSlideLabel->setFont(gfx::Font::systemFont(IsPad() ? 17 : 15));
    // Uses the hidden flag, while showLabels works with alpha. The two are independent, so showing
    // the labels does not bring back a hint that has less than 10 to stand in.
    mSlideLabel->setHidden(gap < kLabelHeight / 2);
}

void PlayerViewController::showLabels(bool show)
{
    const float alpha = show ? 1 : 0;
    for (ui::Label* label : {mPanLabel.get(), mReverbLabel.get(), mChorusLabel.get(), mVolLabel.get(), mSoloLabel.get(),
                             mMuteLabel.get(), mInstrumentLabel.get(), mChannelLabel.get(), mSlideLabel.get()})
        label->setAlpha(alpha);
    // These exceptions come after the loop, which has just given the labels the same alpha. The
    // scroll hint also goes on a phone in landscape, and when the mixer shows as many strips as
    // there are channels and nothing is left to scroll to.
    if (mMixerScrollView->hideSoloButton()) mSoloLabel->setAlpha(0);
    if (mMixerScrollView->hideMuteButton()) mMuteLabel->setAlpha(0);
    if ((!IsPad() && !mbPortrait) || mMixerScrollView->numVisibleSubViews() >= kMixerChannels) mSlideLabel->setAlpha(0);
}

void PlayerViewController::hideSignature(bool hide)
{
    // The files pane takes precedence: while it is open, the signature stays hidden even when a
    // caller asks to show it.
    const bool hidden = mDisplaysBottomFilesView || hide;
    mMySignatureView->setAlpha(hidden ? 0 : 1);
    mSignatureLabel->setAlpha(hidden ? 0 : 1);
    mMySignatureView->closeView(mDisplaysBottomFilesView ? true : hide);
}

void PlayerViewController::hideBottomControls(bool hide)
{
    // A phone has no bottom controls on this screen, so a request to show them is turned into
    // hiding them, whatever the caller passes.
    if (!IsPad()) hide = true;
    const float alpha = hide ? 0 : 1;
    for (MyLabelPickerSuperView* box : std::initializer_list<MyLabelPickerSuperView*>{
             mMyBarcounterView.get(), mMyTempoView.get(), mMyTransposeView.get()}) {
        box->setAlpha(alpha);
        box->closeView(hide);
    }
    for (ui::View* v : std::initializer_list<ui::View*>{mBarLabel.get(), mTempoLabel.get(), mTransposeLabel.get(),
                                                         mCueSlider.get(), mPlayButton.get()})
        v->setAlpha(alpha);
    // Handled apart from the other controls because the signature has rules of its own:
    // viewWillLayoutSubviews also hides it on a pad in portrait.
    hideSignature(hide);
    if (!hide) {
        mMyTempoView->redrawNeeded();
        mMyTempoView->setNeedsDisplay();
        mMyTransposeView->setNeedsDisplay();
    }
}

void PlayerViewController::displaySplitView(double duration) { showSplitScreen(true, duration); }

void PlayerViewController::hideSplitView(double duration) { showSplitScreen(false, duration); }

void PlayerViewController::showSplitScreen(bool filesBelow, double duration)
{
    // The changes are made inside the animation block so that the new frames and alphas are
    // animated. The flag is set first, since myLayoutViews and hideSignature read it, and it is
    // kept even if the view is not loaded yet.
    ui::Animate(duration, [this, filesBelow] {
        mDisplaysBottomFilesView = filesBelow;
        if (!isViewLoaded()) return;
        // Measured before the new layout, which changes the strip width and the scroll offset that
        // the channel is worked out from.
        mCurrentLeftMixerChannel = currentLeftMixerChannel();
        myLayoutViews(mCurrentLeftMixerChannel);
        hideBottomControls(filesBelow);
    });
}

void PlayerViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    mbPortrait = IsPortraitScreen();
    // Where the user scrolled the mixer to stays where it is.
    if (!mKaraokeMode && mMixerScrollView->window()) mCurrentLeftMixerChannel = currentLeftMixerChannel();
    // Skipped in full screen, which is why myWillRotate updates the line count itself there.
    if (!isFullScreen()) myLayoutViews(mCurrentLeftMixerChannel);
    if (IsPad()) {
        hideSignature(mbPortrait);
        const float barRight = mMyBarcounterView->frame().maxX();
        // The play button's right-hand neighbour is the signature label in landscape. In portrait
        // the signature is hidden, so the transpose label takes its part.
        const float nextLeft = mbPortrait ? mTransposeLabel->frame().x() : mSignatureLabel->frame().x();
        // Half way between its neighbours, plus 5: with the bar counter ending at 200 and the next
        // label starting at 300, the centre is at x 255.
        mPlayButton->setCenter({5 + (barRight + nextLeft) / 2, mPlayButton->center().y});
    }
    if (mZoomingViewController) mZoomingViewController->setCurrentOrientation_hack(mbPortrait ? 1 : 4);
}

// -------------------------------------------------------------- rotation

void PlayerViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation to, double duration)
{
    (void)duration;
    mbPortrait = !ui::IsLandscape(to);
}

void PlayerViewController::viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& coordinator)
{
    ui::ViewController::viewWillTransitionToSize(size, coordinator);
    // A square size counts as landscape.
    const bool toPortrait = size.width < size.height;
    // The blocks run later, possibly after the controller is gone, so they hold it weakly. The
    // first runs with the transition and puts open pickers away; the second runs when it has
    // finished and brings them back.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    coordinator.animateAlongsideTransition(
        [weak, toPortrait] {
            if (auto self = weak.lock()) static_cast<PlayerViewController&>(*self).myWillRotate(toPortrait);
        },
        [weak] {
            if (auto self = weak.lock()) static_cast<PlayerViewController&>(*self).myDidRotate();
        });
}

void PlayerViewController::myWillRotate(bool toPortrait)
{
    if (!isViewLoaded()) return;
    // In full screen no layout of the container runs during the turn, so the new line count is set
    // here, before the zooming controller is told of the rotation.
    if (isFullScreen()) computeNumDisplayLines(toPortrait);
    mZoomingViewController->myWillRotateToInterfaceOrientation(toPortrait ? 1 : 4);
    mCurrentLeftMixerChannel = currentLeftMixerChannel();
    // Notes which channel had its program picker open. myLayoutViews then keeps that channel
    // visible in the new orientation, and myDidRotate opens the picker there again.
    if (!mKaraokeMode) mCurrentProgramPickerChannel = mMixerScrollView->dismissProgramPickerViewIfVisible();
    // The first picker shown among the bar counter (1), tempo (2) and transpose (4).
    mWhatPickerWasDismissed = 0;
    if (mMyBarcounterView->dismissPickerViewIfVisible()) mWhatPickerWasDismissed = 1;
    else if (mMyTempoView->dismissPickerViewIfVisible()) mWhatPickerWasDismissed = 2;
    else if (mMyTransposeView->dismissPickerViewIfVisible()) mWhatPickerWasDismissed = 4;
}

void PlayerViewController::myDidRotate()
{
    if (!isViewLoaded()) return;
    mZoomingViewController->myDidRotate();
    if (!mKaraokeMode && mCurrentProgramPickerChannel != -1) {
        // Finishes pending layout, so that the picker opens beside its strip's final place. The
        // channel is reset to -1 only after this, because the layout still uses it.
        view()->layoutIfNeeded();
        mMixerScrollView->redisplayProgramPickerView(mCurrentProgramPickerChannel);
    }
    mCurrentProgramPickerChannel = -1;
    switch (mWhatPickerWasDismissed) {
    case 4: mMyTransposeView->displayPickerPopover(); break;
    case 2: mMyTempoView->displayPickerPopover(); break;
    case 1: mMyBarcounterView->displayPickerPopover(); break;
    default: break;
    }
    // Cleared so that a later rotation does not open a picker which the user has closed since.
    mWhatPickerWasDismissed = 0;
}

// ------------------------------------------------------ mixer and lyrics

bool PlayerViewController::isFullScreen() const { return mZoomingViewController && mZoomingViewController->isFullScreen(); }

void PlayerViewController::setFullScreen()
{
    // Full screen is for the lyrics; a request made while the mixer is shown does nothing.
    if (mKaraokeMode && mZoomingViewController) mZoomingViewController->setFullScreen();
}

void PlayerViewController::publicDismissFullScreenView()
{
    if (mZoomingViewController) mZoomingViewController->dismissFullScreenView();
}

void PlayerViewController::toggleMixerLyricsView()
{
    // Without views there is nothing to swap, so just the mode changes.
    if (!isViewLoaded()) {
        mKaraokeMode = !mKaraokeMode;
        return;
    }
    // Both references are chosen before the mode is flipped; after the flip the same tests would
    // name the wrong views.
    ui::View& outgoing = mKaraokeMode ? static_cast<ui::View&>(*mTheKaraokeView) : *mMixerScrollView;
    ui::View& incoming = mKaraokeMode ? static_cast<ui::View&>(*mMixerScrollView) : *mTheKaraokeView;
    // Read while the mixer still has its present layout, so that coming back to it shows the same
    // strips.
    mCurrentLeftMixerChannel = currentLeftMixerChannel();
    mKaraokeMode = !mKaraokeMode;
    // At once: the container holds one of the two, so a fade of the one
    // going and then of the one coming would leave it empty meanwhile.
    mySetupViews(mCurrentLeftMixerChannel);
    outgoing.setAlpha(0);
    // The incoming view was left transparent when it was last switched away from, so it has to be
    // made visible again.
    incoming.setAlpha(1);
}
