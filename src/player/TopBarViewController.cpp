/*
 * Connects the transport bar's views to the synth engine. The layout hands over its views through
 * connectOutlet, then viewDidLoad styles them, finds the engine through the app delegate and
 * registers for engine keys and notifications. From then on changes arrive in engineValueChanged,
 * which reads the engine's current state and updates buttons, slider and labels, while button
 * presses go the other way as calls on the engine. Cue slider touches are only passed on to the
 * player screen. Views and the engine pointer may be null, and the handlers test for that.
 */
#include "player/TopBarViewController.h"

#include "engine/CueGlobals.h"
#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "platform/foundation/Localized.h"
#include "platform/graphics/Color.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "player/MyVisualMetronomeView.h"
#include "player/TopBarLayouts.h"
#include "player/TransportArtwork.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "settings/SingleChoiceLists.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/SongTime.h"
#include "util/DeviceTests.h"
#include "util/MyUIFont.h"

#include <cstdio>

namespace {

// A view of another type casts to null and leaves the outlet empty, as if it were missing from the
// layout. This is why the outlets are tested before use.
template <typename T> void Keep(std::shared_ptr<T>& outlet, const std::shared_ptr<ui::View>& view)
{
    outlet = std::dynamic_pointer_cast<T>(view);
}

bool IsPadIdiom() { return ui::Device::current().isPad(); }

// "%d:%02d" (minutes, seconds), or "%d:%02d:%02d" from an hour on.
std::string FormatTime(uint32_t ms, const char* sign)
{
    // Parts of a second are cut off, not rounded: 65999 ms gives "1:05", and 3725000 ms gives 3725
    // s and so "1:02:05". The largest uint32_t is about 1193 hours, so the text fits the buffer
    // with its sign.
    const uint32_t s = ms / 1000;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%s%u:%02u:%02u", sign, s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%s%u:%02u", sign, s / 60, s % 60);
    return text;
}

// A transport button's look: normal, pressed when that image exists, and faded while disabled.
void SetTransportImages(ui::Button& button, const std::string& base)
{
    // The normal and the disabled look come from the same file name; only the pressed look has a
    // file of its own, with "_hl" in the name.
    button.setImage(TransportImageNamed(base + "_iOS7.png"));
    if (auto pressed = TransportImageNamed(base + "_hl_iOS7.png")) button.setImage(pressed, ui::ControlStateHighlighted);
    button.setImage(TransportDisabledImageNamed(base + "_iOS7.png"), ui::ControlStateDisabled);
}

// Each key here has its branch in engineValueChanged. A key added to only one of the two places
// has no effect.
const char* const kObservedEngineKeys[] = {"playing", "filename", "position", "fileLoaded", "tempo", "playlistOwner", "midiManager"};

} // namespace

TopBarViewController::TopBarViewController(std::string layoutName)
{
    // Registered before the name is set, so that the name already stands for a known layout when
    // the view is built. Repeated calls do nothing.
    RegisterTopBarLayouts();
    setLayoutName(std::move(layoutName));
}

TopBarViewController::~TopBarViewController()
{
    // The observers' lambdas hold a plain `this`, so they have to go before the object does.
    myRemoveObservers();
    // The views may outlive the bar in the tree: nothing calls back into it.
    if (mCueSlider) mCueSlider->setDelegate(nullptr);
    if (mTempoView) mTempoView->setHost(nullptr);
    if (mTransposeView) mTransposeView->setHost(nullptr);
    // The metronome view was given the address of mVisualMetronomeValueModel, a member of this
    // object, so that pointer must be cleared along with the back pointer.
    if (mVisualMetronomeView) {
        mVisualMetronomeView->setTopBarViewController(nullptr);
        mVisualMetronomeView->setModel(nullptr);
    }
}

// Called with the names that Build reports; an unknown name is ignored. On a phone "flowButton"
// and "filenameLabel" do not come this way, and makePhoneControls fills those members.
void TopBarViewController::connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view)
{
    if (name == "playButton") Keep(mPlayButton, view);
    else if (name == "nextButton") Keep(mNextButton, view);
    else if (name == "prevButton") Keep(mPrevButton, view);
    else if (name == "flowButton") Keep(mFlowButton, view);
    else if (name == "cueSlider") Keep(mCueSlider, view);
    else if (name == "timeLabelCurrent") Keep(mTimeLabelCurrent, view);
    else if (name == "timeLabelLeft") Keep(mTimeLabelLeft, view);
    else if (name == "filenameLabel") Keep(mFilenameLabel, view);
    else if (name == "tempoLabel") Keep(mTempoLabel, view);
    else if (name == "transposeLabel") Keep(mTransposeLabel, view);
    else if (name == "myTempoView") Keep(mTempoView, view);
    else if (name == "myTransposeView") Keep(mTransposeView, view);
    else if (name == "visualMetronomeView") Keep(mVisualMetronomeView, view);
}

// Each action name belongs to one button, so the sender and the event are not needed.
void TopBarViewController::connectAction(const std::string& name, ui::Control&, const ui::Event*)
{
    if (name == "playButtonAction:") playButtonAction();
    else if (name == "nextButtonAction:") nextButtonAction();
    else if (name == "prevButtonAction:") prevButtonAction();
    else if (name == "flowButtonAction:") flowButtonAction();
}

// The order matters here: the engine pointer is fetched before observeEngine uses it, and the
// phone's own controls are made before the buttons are arranged and the Auto/Wait title is set.
void TopBarViewController::viewDidLoad()
{
    ui::View& bar = *view();
    if (mNextButton) SetTransportImages(*mNextButton, "next_track_button");
    if (mPrevButton) SetTransportImages(*mPrevButton, "previous_track_button");
    // Both time labels get a monospaced font, so the digits keep their places as the time runs. A
    // long text such as "-1:02:05" may shrink to half size to fit the narrow frame.
    for (ui::Label* label : {mTimeLabelCurrent.get(), mTimeLabelLeft.get()}) {
        if (!label) continue;
        label->setFont(MyRegularMonoSpacedFontOfSize(15));
        label->setTextColor(gfx::Color::black());
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5f);
        label->setText("0");
    }
    mViewMiddleYPos = 55;

    if (mCueSlider) {
        mCueSlider->setDelegate(this);
        mCueSlider->setAcceptDoubleTaps(false);
        mCueSlider->setEnabled(false);
    }
    // Nothing can be pressed until the engine reports a reason: "fileLoaded" enables play and the
    // slider, "playlistOwner" enables next and previous.
    for (ui::Button* b : {mPlayButton.get(), mNextButton.get(), mPrevButton.get()})
        if (b) b->setEnabled(false);

    // Both pointers are borrowed, not owned. Without an app delegate they stay null, observeEngine
    // registers nothing and the transport actions do nothing.
    if (OrvantaAppDelegate* delegate = OrvantaAppDelegate::shared()) {
        mySynthEngine = delegate->mySynthEngine();
        mOrvantaViewController = delegate->viewController().get();
    }
    observeEngine();

    bar.setBackgroundColor(gfx::Color::rgb255(200, 200, 200));
    if (mCueSlider) setCueSliderImages(*mCueSlider);

    auto& center = fnd::NotificationCenter::defaultCenter();
    // These tokens go into the same list as the engine's, so myRemoveObservers drops both kinds at
    // once.
    mObservations.push_back(center.addObserver(kSetFlowButtonState, nullptr, [this](const fnd::Notification&) { setFlowButtonState(); }));
    mObservations.push_back(center.addObserver(kSetFlowOrNextButtonNotification, nullptr,
                                               [this](const fnd::Notification&) { setTopBarTransportButtonsNotification(); }));
    mObservations.push_back(center.addObserver(kVisualMetronomeNotification, nullptr,
                                               [this](const fnd::Notification& n) { visualMetronomeNotification(n); }));

    if (mVisualMetronomeView) {
        // The view gets a pointer to the value, not a copy, so a metronome notification has only
        // to store the new number and ask for a redraw.
        mVisualMetronomeView->setModel(&mVisualMetronomeValueModel);
        mVisualMetronomeView->setTopBarViewController(this);
    }
    for (MyLabelPickerSuperView* box : {static_cast<MyLabelPickerSuperView*>(mTempoView.get()), static_cast<MyLabelPickerSuperView*>(mTransposeView.get())})
        if (box) box->setHost(this);

    // Both volume controls are made at the start; the "midiManager" branch of engineValueChanged
    // then switches between them. The tempo and transpose boxes come with the shared layout and
    // are hidden here, because the player screen on a pad has its own.
    if (IsPadIdiom()) {
        setup_iPadVolumeSlider(true);
        setup_iPadVolumeSlider(false);
        for (ui::View* v : {static_cast<ui::View*>(mTempoLabel.get()), static_cast<ui::View*>(mTransposeLabel.get()),
                            static_cast<ui::View*>(mTempoView.get()), static_cast<ui::View*>(mTransposeView.get())})
            if (v) v->setHidden(true);
        if (mTempoView) mTempoView->closeView(true);
        if (mTransposeView) mTransposeView->closeView(true);
        if (mFilenameLabel) {
            mFilenameLabel->setTextColor(gfx::Color::black());
            mFilenameLabel->setText(fnd::Localized("No file selected"));
        }
        setupTransportButtons_iPadOnly();
    } else {
        makePhoneControls();
        for (ui::Label* label : {mTempoLabel.get(), mTransposeLabel.get()})
            if (label) label->setTextColor(gfx::Color::black());
        // The frames are recorded before setupTransportButtons_iPhoneOnly runs, so they hold the
        // places the buttons and label had before any arrangement for the button set.
        if (mPlayButton) mDefaultPlayButtonFrame = mPlayButton->frame();
        if (mTimeLabelCurrent) mDefaultTimeLabelCurrentFrame = mTimeLabelCurrent->frame();
        setupTransportButtons_iPhoneOnly();
    }
    setFlowButtonState();
}

// Makes the two views that the phone layouts leave out. It needs the loaded view, and must run
// before anything that uses mFlowButton or mFilenameLabel on a phone.
void TopBarViewController::makePhoneControls()
{
    ui::View& bar = *view();
    mFlowButton = ui::Button::make(ui::ButtonType::Custom, {0, 0, 50, 44});
    // The button is shared and may outlive the controller, so its handler holds a weak pointer:
    // once the controller is gone, lock() gives null and a tap does nothing. This works only while
    // the controller is owned by a shared_ptr.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    mFlowButton->addTarget(this, [weak](ui::Control&, const ui::Event*) {
        if (auto self = weak.lock()) static_cast<TopBarViewController&>(*self).flowButtonAction();
    }, ui::ControlEventTouchUpInside);
    mFilenameLabel = ui::View::make<ui::Label>(gfx::Rect{0, 0, 100, 24});
    mFilenameLabel->setFont(gfx::Font::systemFont(20));
    mFilenameLabel->setTextColor(gfx::Color::black());
    mFilenameLabel->setTextAlignment(gfx::TextAlignment::Center);
    mFilenameLabel->setBackgroundColor(gfx::Color::rgba(0, 0, 0, 0));
    // A long name shrinks a little before it is cut.
    mFilenameLabel->setAdjustsFontSizeToFitWidth(true);
    mFilenameLabel->setMinimumScaleFactor(0.6f);
    mFilenameLabel->setText(fnd::Localized("No file selected"));
    // The name starts hidden at a provisional frame in the corner, so it does not show there
    // before it has been given its place.
    mFilenameLabel->setHidden(true);
    bar.addSubview(mFlowButton);
    bar.addSubview(mFilenameLabel);
}

void TopBarViewController::observeEngine()
{
    // Without an engine no callback is ever registered, which is what lets engineValueChanged use
    // the pointer without a test.
    if (!mySynthEngine) return;
    for (const char* key : kObservedEngineKeys)
        mObservations.push_back(mySynthEngine->addObserver(key, [this](const fnd::KeyValueChange& c) { engineValueChanged(c.key); }));
}

// Runs only as the callback set up in observeEngine, so the engine is known to exist; a direct
// call would have to make sure of that first. The change carries just the key, and the value is
// read from the engine.
void TopBarViewController::engineValueChanged(std::string_view key)
{
    MySynthEngine& engine = *mySynthEngine;
    if (key == "playing") {
        setPlayButtonImages(engine.isPlaying());
    } else if (key == "filename") {
        if (mFilenameLabel) mFilenameLabel->setText(engine.filename());
    } else if (key == "playlistOwner") {
        // Next and previous depend on a playlist being in charge, not on a loaded song, so they
        // are switched apart from the play button.
        const bool owned = engine.playlistOwner() != nullptr;
        for (ui::Button* b : {mNextButton.get(), mPrevButton.get()})
            if (b) b->setEnabled(owned);
    } else if (key == "position") {
        // The slider moves before the labels are refreshed, because during playback the position
        // shown is the slider's own.
        if (mCueSlider) mCueSlider->setValue(engine.position());
        updateTimeLabel();
    } else if (key == "fileLoaded") {
        const bool loaded = engine.isFileLoaded();
        if (mCueSlider) mCueSlider->setEnabled(loaded);
        if (mPlayButton) mPlayButton->setEnabled(loaded);
        if (mTransposeView) mTransposeView->setNeedsDisplay();
        // A song just loaded shows its length before anything moves the position;
        // without one (a load that failed part-way) there is no length to show.
        mTotalBars = loaded ? BarOfTick(GetPlayerState()->songEnd.load(), nullptr, nullptr) : 0;
        // Has to follow the new mTotalBars, which the labels read when they count bars.
        updateTimeLabel();
    } else if (key == "tempo") {
        // The box is asked first whether its picture would change, which spares a redraw for every
        // small tempo change.
        if (mTempoView && mTempoView->redrawNeeded()) mTempoView->setNeedsDisplay();
    } else if (key == "midiManager") {
        // Only the pad has volume controls. With the synthesiser as output the system volume shows
        // and the MIDI slider hides; with another output it is the other way round, so the two are
        // not shown together.
        if (!IsPadIdiom()) return;
        const bool synth = gWhatMidiManager.load() == kOutputSynth;
        if (mCoreMIDIVolumeView) mCoreMIDIVolumeView->setHidden(synth);
        if (mMPVolumeView) mMPVolumeView->setHidden(!synth);
    }
}

// --- Transport ---

void TopBarViewController::playButtonAction()
{
    if (!mySynthEngine) return;
    mySynthEngine->pauseContinue();
    // The state is read after the toggle, so the automatic change of view is asked for only when
    // this press left the engine playing, not when it paused.
    if (gAutoShowView != 0 && mySynthEngine->isPlaying() && mOrvantaViewController)
        mOrvantaViewController->publicAutoSwitchViewIfNeeded();
}

void TopBarViewController::nextButtonAction()
{
    if (!mySynthEngine) return;
    // 4 is the setting for songs following in random order, and the button then picks a random
    // song too. The previous button has no such case.
    if (gWhenSongEnds.load() == 4)
        mySynthEngine->randomlyLoadMidiFile();
    else
        mySynthEngine->loadNextMidiFile();
}

void TopBarViewController::prevButtonAction()
{
    if (mySynthEngine) mySynthEngine->loadPrevioustMidiFile();
}

void TopBarViewController::flowButtonAction()
{
    gSelectionStartsPlayback = !gSelectionStartsPlayback;
    NoteSettingsChanged();
    setFlowButtonState();
}

// Takes the title and colour from the global setting, not from the tap, so the button is also
// right when the setting was changed elsewhere and only the notification arrives.
void TopBarViewController::setFlowButtonState()
{
    if (!mFlowButton) return;
    const bool automatic = gSelectionStartsPlayback;
    mFlowButton->setTitle(fnd::Localized(automatic ? "Auto" : "Wait"));
    // The colour parts run from 0 to 1. The divisor must stay a float: 56 / 255 in whole numbers
    // would be 0.
    mFlowButton->setTitleColor(automatic ? gfx::Color::rgba(56 / 255.0f, 157 / 255.0f, 57 / 255.0f, 1)
                                         : gfx::Color::rgba(140 / 255.0f, 18 / 255.0f, 32 / 255.0f, 1));
    mFlowButton->titleLabel()->setFont(gfx::Font::boldSystemFont(17));
}

void TopBarViewController::setTopBarTransportButtonsNotification()
{
    if (IsPadIdiom()) {
        setupTransportButtons_iPadOnly();
    } else {
        setupTransportButtons_iPhoneOnly();
        setFlowButtonState();
    }
}

// The picture shows what a press will do, so a playing engine gets the pause image. The size
// depends on device and button set: the reduced set gives "_big" on a pad and "_not_that_big" on a
// phone, the full set "_not_that_big" on a pad and no suffix on a phone. Playing on a pad with the
// full set thus asks for "pause_button_not_that_big_iOS7.png".
void TopBarViewController::setPlayButtonImages(bool playing)
{
    if (!mPlayButton) return;
    const char* size = "";
    if (IsPadIdiom()) size = gTopBarContainsLessTransportButtons ? "_big" : "_not_that_big";
    else if (gTopBarContainsLessTransportButtons) size = "_not_that_big";
    SetTransportImages(*mPlayButton, std::string(playing ? "pause_button" : "play_button") + size);
}

void TopBarViewController::setCueSliderImages(MySmartUISlider& slider)
{
    slider.setThumbImage(TransportImageNamed("slider_thumb_smaller_iOS7_50.png"));
    slider.setMaximumTrackImage(TransportImageNamed("ios7_slider_white_track"));
    // The minimum track is the part before the thumb, so the time already played is drawn black
    // and the rest white.
    slider.setMinimumTrackImage(TransportImageNamed("ios7_slider_black_track"));
}

void TopBarViewController::visualMetronomeNotification(const fnd::Notification& notification)
{
    // Stored before the redraw is requested, since the view reads the number through the pointer
    // it got in viewDidLoad.
    mVisualMetronomeValueModel = static_cast<uint32_t>(notification.userInfo.toInteger(0));
    if (mVisualMetronomeView) mVisualMetronomeView->setNeedsDisplay();
}

// Fills both labels together in one of three ways: "0" when there is nothing to measure, minutes
// and seconds, or bars. It is called for each new position and after each load.
void TopBarViewController::updateTimeLabel()
{
    if (!mTimeLabelCurrent || !mTimeLabelLeft) return;
    // Without a song (before the first, or after a load that failed part-way,
    // whose leftovers in the song store are no song's length), and in bars
    // for a song of none, both read "0".
    const bool noSong = !mySynthEngine || !mySynthEngine->isFileLoaded();
    if (noSong || (gTopCueSliderDisplayBars && mTotalBars == 0)) {
        mTimeLabelCurrent->setText("0");
        mTimeLabelLeft->setText("0");
        return;
    }
    const PlayerState& state = *GetPlayerState();
    const int32_t tick = ShownPositionTick();
    if (!gTopCueSliderDisplayBars) {
        // At 65000 ms of a 200000 ms song the labels read "1:05" and "-2:15". Each is cut to whole
        // seconds separately, so the two may add up to a second less than the length: 1500 of 3000
        // ms shows "0:01" and "-0:01".
        const uint32_t t = TickToMilliseconds(tick);
        const uint32_t end = TickToMilliseconds(state.songEnd.load());
        mTimeLabelCurrent->setText(FormatTime(t, ""));
        // A position past the end (a song shortened under it) has nothing left, not a wrapped lifetime.
        mTimeLabelLeft->setText(FormatTime(end > t ? end - t : 0, "-"));
        return;
    }
    const int bar = BarOfTick(tick, nullptr, nullptr);
    mTimeLabelCurrent->setText(std::to_string(bar));
    // With 32 bars in all, bar 5 shows "5" and "-27". The total dates from the last "fileLoaded"
    // change, so a position beyond it shows "-0" and not a doubled minus sign.
    mTimeLabelLeft->setText("-" + std::to_string(mTotalBars > bar ? mTotalBars - bar : 0));
}

// --- Cue slider ---

MySmartUISliderDelegate* TopBarViewController::playerCueSliderTarget() const
{
    // Looked up anew for every touch and not stored, so a change of the engine's play-view
    // delegate takes effect at once. If there is no engine, delegate or target, the touch is
    // dropped.
    MySynthEngineDelegate* player = mySynthEngine ? mySynthEngine->playViewDelegate() : nullptr;
    return player ? player->cueSliderTouchesTarget() : nullptr;
}

// This and the three handlers below pass the touch on unchanged; the bar does not move the song
// itself. The argument is ignored because viewDidLoad makes the bar the delegate of mCueSlider
// alone.
void TopBarViewController::mySmartUISliderTouchUpInside(MySmartUISlider&)
{
    if (auto* target = playerCueSliderTarget(); target && mCueSlider) target->mySmartUISliderTouchUpInside(*mCueSlider);
}

void TopBarViewController::mySmartUISliderTouchDownInside(MySmartUISlider&)
{
    if (auto* target = playerCueSliderTarget(); target && mCueSlider) target->mySmartUISliderTouchDownInside(*mCueSlider);
}

void TopBarViewController::mySmartUISliderTouchDragInside(MySmartUISlider&)
{
    if (auto* target = playerCueSliderTarget(); target && mCueSlider) target->mySmartUISliderTouchDragInside(*mCueSlider);
}

// A cancelled touch is forwarded like the others, so the player screen also hears the end of a
// touch whose start it was told about.
void TopBarViewController::mySmartUISliderTouchesCancelled(MySmartUISlider&)
{
    if (auto* target = playerCueSliderTarget(); target && mCueSlider) target->mySmartUISliderTouchesCancelled(*mCueSlider);
}

// --- The boxes' host ---

ui::View* TopBarViewController::mainScreenView()
{
    // The caller gets a borrowed pointer, or null when no main screen was found in viewDidLoad.
    return mOrvantaViewController ? mOrvantaViewController->view().get() : nullptr;
}

// Lets the transpose box change the engine without knowing it; with no engine the value is
// discarded.
void TopBarViewController::setEngineTranspose(int32_t transpose)
{
    if (mySynthEngine) mySynthEngine->setTranspose(transpose);
}

// Drops the engine and notification observers together. A second call finds an empty list and does
// nothing, but the bar stops following the engine, since only viewDidLoad sets the observers up.
void TopBarViewController::myRemoveObservers() { mObservations.clear(); }
