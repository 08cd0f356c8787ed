// The main screen's tabs, the "Save edits?" question on the way from the
// player to a list, the automatic switch when playback starts, the remote
// commands' view toggles and the iPad split screen.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "library/FilesViewController.h"
#include "library/OnePlaylistViewController.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBar.h"
#include "player/PlayerViewController.h"
#include "shell/AppSettings.h"
#include "shell/MiddleViewControllerBkgrView.h"
#include "shell/OrvantaViewController.h"
#include "shell/UnsavedEdits.h"
#include "songmodel/SongStore.h"

#include <algorithm>
#include <optional>

namespace {

constexpr double kSwitchSeconds = 0.5;
constexpr double kSplitSeconds = 0.5;
// The split point stays this far above a keyboard.
constexpr float kKeyboardClearance = 64;

bool IsListTab(int tab) { return tab == kFilesTab || tab == kPlaylistsTab; }

// Shown: visible and opaque; hidden: out of sight and touch.
void Show(ui::View& v)
{
    v.setHidden(false);
    v.setAlpha(1);
}

// The keyboard's frame in window coordinates from a keyboard notification.
std::optional<gfx::Rect> KeyboardEndFrame(const fnd::Value& userInfo)
{
    // A notification without a frame, or with other than four numbers, gives nothing; the four are
    // read as x, y, width and height.
    const fnd::Value* frame = userInfo.find(ui::kKeyboardFrameEndKey);
    const auto* v = frame ? frame->asArray() : nullptr;
    if (!v || v->size() != 4) return std::nullopt;
    auto at = [v](size_t i) { return static_cast<float>((*v)[i].toReal()); };
    return gfx::Rect{at(0), at(1), at(2), at(3)};
}

} // namespace

bool OrvantaViewController::isSplitScreen() const { return gSplitScreenMode && ui::Device::current().isPad(); }

ui::View* OrvantaViewController::lowerListView() const { return mIsDisplayingFiles ? filesView() : playlistsView(); }

// A momentary control keeps no selection, so in split screen the remembered tab answers, as it
// does before the control exists.
int OrvantaViewController::mySelectedSegmentIndex() const
{
    if (!mBottomSegmentedControl) return mPreviousSelectedSegmentIndex;
    return mBottomSegmentedControl->isMomentary() ? mPreviousSelectedSegmentIndex : mBottomSegmentedControl->selectedSegmentIndex();
}

void OrvantaViewController::bottomSegmentedControlAction(ui::SegmentedControl& control)
{
    const int tab = control.selectedSegmentIndex();
    if (tab < kFilesTab || tab > kLyricsTab) return;
    // The list shows at once, behind the question; a row or index letter
    // tapped meanwhile has its turn once the question is answered, and
    // Cancel goes back to where the user came from.
    const int from = mPreviousSelectedSegmentIndex;
    // Only the lists ask about edits. The answer may come after the switch below, so the callback
    // carries both tabs and goes back only if the asked-for list is still the current one: from
    // Lyrics to Files, Cancel returns to Lyrics unless the user has moved on to Playlists.
    if (IsListTab(tab))
        SettleUnsavedEditsFor<OrvantaViewController>(*this, kMainScreenSaveEditsAlertTag,
                                                     [from, tab](OrvantaViewController& screen, bool settled) {
            if (!settled && from != tab && screen.mySelectedSegmentIndex() == tab) screen.switchView(from);
        });
    switchView(tab);
}

// Split screen turned off while the middle area was split: everything takes the whole area again.
void OrvantaViewController::leaveSplitScreen()
{
    // Every switch without split screen passes here, so it leaves at once when nothing is split.
    if (!mIsViewCurrentlySplitted && !mPlayerViewController->displaysBottomFilesView()) return;
    const gfx::Rect full = getFullScreenModeFrame();
    for (ui::View* v : {filesView(), playlistsView(), playerView()}) v->setFrame(full);
    mPlayerViewController->hideSplitView(0);
    mIsViewCurrentlySplitted = false;
    // The list that stood below the player goes with the split: the tab asked
    // for is shown from the player, as it is whenever nothing is split.
    for (ui::View* list : {filesView(), playlistsView()}) list->setAlpha(0);
    Show(*playerView());
    mMiddleViewControllerBkgrView->bringSubviewToFront(playerView());
    // showTab fades out mPrevView, so it has to name the view now in sight.
    mPrevView = playerView();
}

void OrvantaViewController::switchView(int tab)
{
    if (tab < kFilesTab || tab > kLyricsTab || !mPlayerViewController) return;
    // The tab is arranged first because the test below reads what then stands under the player:
    // with a playlist there, going from Mixer to Lyrics leaves its editing alone, while giving the
    // player the whole area ends it.
    arrangeTab(tab);
    // A playlist left while it was being edited ends its editing as Done does.
    const bool playlistsShow = tab == kPlaylistsTab || (mPlayerViewController->displaysBottomFilesView() && !mIsDisplayingFiles);
    if (!playlistsShow) endPlaylistEditing();
}

void OrvantaViewController::endPlaylistEditing()
{
    if (!mPlaylistsNavigationController) return;
    if (auto* open = dynamic_cast<OnePlaylistViewController*>(mPlaylistsNavigationController->topViewController().get()))
        open->endEditing();
}

void OrvantaViewController::arrangeTab(int tab)
{
    mPlayerViewController->publicDismissFullScreenView();
    const bool split = isSplitScreen();
    // In split screen a tap on the current tab has a meaning of its own, so the control must not
    // hold a selection.
    mBottomSegmentedControl->setMomentary(split);
    if (!split) {
        mBottomSegmentedControl->setSelectedSegmentIndex(tab);
        leaveSplitScreen();
    }
    // Read before anything below overwrites it: the same tap means different things depending on
    // the tab it comes from.
    const int previous = mPreviousSelectedSegmentIndex;
    bool fullListForm = false;
    if (IsListTab(tab)) {
        ui::View& list = tab == kFilesTab ? *filesView() : *playlistsView();
        if (split) {
            // From Mixer, a first tap on Files puts the list under the player, a second lets it
            // fill the middle and a third does nothing. A tap on Playlists while Files stands
            // below only swaps the two lists.
            if (mPlayerViewController->displaysBottomFilesView()) {
                if (mIsDisplayingFiles == (tab == kFilesTab)) {
                    fullListForm = true;
                } else {
                    swapFilesViews();
                    mPreviousSelectedSegmentIndex = tab;
                    return;
                }
            } else if (previous == kMixerTab || previous == kLyricsTab) {
                doSplitFilesView(list);
                mIsDisplayingFiles = tab == kFilesTab;
                mPreviousSelectedSegmentIndex = tab;
                return;
            } else if (previous == tab) {
                return;
            }
        }
    } else {
        // The player's current tab tapped again gives the player the whole area, if a list shares
        // it.
        if (split && previous == tab) {
            if (mPlayerViewController->displaysBottomFilesView()) showFullPlayerView();
            return;
        }
        const bool wantsLyrics = tab == kLyricsTab;
        // With a list below, asking for the view the player already shows widens it, while asking
        // for the other one changes the player's half and keeps the split. With Files under
        // Lyrics, Lyrics drops the list and Mixer does not.
        if (mPlayerViewController->displaysBottomFilesView() && mPlayerViewController->karaokeMode() == wantsLyrics)
            showFullPlayerView();
        // Set to the other view, then switched with the player's own animation.
        mPlayerViewController->setKaraokeMode(!wantsLyrics);
        mPlayerViewController->toggleMixerLyricsView();
    }
    showTab(tab, fullListForm || split);
}

void OrvantaViewController::showTab(int tab, bool listFillsMiddle)
{
    ui::View* shown = IsListTab(tab) ? (tab == kFilesTab ? filesView() : playlistsView()) : playerView();
    ui::View* previous = mPrevView;
    // The block uses locals by reference and must run before this method returns; mPrevView is
    // renewed only after it.
    ui::Animate(kSwitchSeconds, [&] {
        if (!IsListTab(tab)) {
            Show(*shown);
            // Mixer and Lyrics are one view, so going between them leaves nothing to fade out.
            if (shown != previous) {
                mMiddleViewControllerBkgrView->bringSubviewToFront(shown);
                if (previous) previous->setAlpha(0);
            }
            return;
        }
        if (listFillsMiddle) playerView()->setHidden(true);
        if (previous && previous != shown) previous->setAlpha(0);
        Show(*shown);
        // The asked-for list, which in the full-list form is the lower one.
        if (listFillsMiddle) showFullFilesView(*shown);
        mMiddleViewControllerBkgrView->bringSubviewToFront(shown);
    });
    mPrevView = shown;
    mPreviousSelectedSegmentIndex = tab;
}

bool OrvantaViewController::publicAutoSwitchViewIfNeeded()
{
    // A song can start (a remote command, a file handed over) while the
    // start-up screen still shows: there are no tabs to switch yet.
    if (!isViewLoaded()) return false;
    // 1 asks for the mixer, 2 for the lyrics and 3 for the lyrics in full screen; with another
    // value nothing moves and the answer is false.
    const int show = gAutoShowView;
    // In split screen the current tab may be a list while the player above it shows the lyrics, so
    // the player's own mode is asked instead of the tab.
    if (isSplitScreen()) {
        if (show == 2 || show == 3) {
            if (!mPlayerViewController->karaokeMode()) switchView(kLyricsTab);
            // Comes after switchView, because arrangeTab dismisses a full-screen view.
            if (show == 3) mPlayerViewController->setFullScreen();
            return true;
        }
        if (show == 1 && mPlayerViewController->karaokeMode()) {
            switchView(kMixerTab);
            return true;
        }
        return false;
    }
    // For the mixer, true means that the tab was changed; for the lyrics it is also returned when
    // they were already showing.
    if (show == 1 && mySelectedSegmentIndex() != kMixerTab) {
        switchView(kMixerTab);
        return true;
    }
    if (show == 2 || show == 3) {
        if (mySelectedSegmentIndex() != kLyricsTab) switchView(kLyricsTab);
        if (show == 3) mPlayerViewController->setFullScreen();
        return true;
    }
    return false;
}

// Shows `whenOther` unless `shownTab` shows already, then `whenShown`.
void OrvantaViewController::toggle(int whenOther, int whenShown, int shownTab)
{
    if (!isViewLoaded()) return;  // a learned MIDI command before the main screen shows
    fnd::NotificationCenter::defaultCenter().post(kHideKeyboardIfVisibleNotification, nullptr);
    switchView(mySelectedSegmentIndex() == shownTab ? whenShown : whenOther);
}

void OrvantaViewController::publicToggleLyricsFilesViews() { toggle(kFilesTab, kLyricsTab, kFilesTab); }

void OrvantaViewController::publicToggleLyricsPlaylisViews() { toggle(kPlaylistsTab, kLyricsTab, kPlaylistsTab); }

void OrvantaViewController::publicToggleMixerFilesViews() { toggle(kFilesTab, kMixerTab, kFilesTab); }

void OrvantaViewController::publicToggleMixerPlaylisViews() { toggle(kPlaylistsTab, kMixerTab, kPlaylistsTab); }

// ---------------------------------------------------------------- geometry

gfx::Point OrvantaViewController::getSplitPointInMiddleViewCoordinates()
{
    const gfx::Rect screen = view()->convertRectFromView(ui::Screen::main().bounds(), nullptr);
    // Half the screen's height, or higher when a keyboard would come within 64 points. With a
    // screen 1024 high and the keyboard's top at 500, y is min(512, 436) = 436; a top view of 100
    // then makes it 336 in the middle view.
    float y = screen.height() / 2;
    if (mKeyboardIsDisplayed) y = std::min(y, mKeyboardFrame.y() - kKeyboardClearance);
    return {screen.width() / 2, y - mTopViewHeigh};
}

gfx::Rect OrvantaViewController::getSplitScreenModeBottomViewFrame()
{
    const gfx::Rect screen = view()->convertRectFromView(ui::Screen::main().bounds(), nullptr);
    const float y = getSplitPointInMiddleViewCoordinates().y;
    return {0, y, screen.width(), mMiddleViewControllerBkgrView->bounds().height() - y};
}

gfx::Rect OrvantaViewController::getFullScreenModeFrame()
{
    const gfx::Rect screen = view()->convertRectFromView(ui::Screen::main().bounds(), nullptr);
    const gfx::Rect middle = mMiddleViewControllerBkgrView->frame();
    // y is 0 because the frame is for subviews of the middle view, while the height is worked out
    // from the screen: 1024 less a status bar of 20, a top view of 100 and a navigation bar of 50
    // is 854.
    return {middle.x(), 0, middle.width(),
            screen.height() - ui::StatusBar::shared().height() - mTopViewHeigh - mNavigationBarHeight};
}

void OrvantaViewController::setFileViewsFrameSizes()
{
    // Both lists get the same frame, in sight or not, so that the one shown next already fits.
    const gfx::Rect frame = mIsViewCurrentlySplitted ? getSplitScreenModeBottomViewFrame() : getFullScreenModeFrame();
    filesView()->setFrame(frame);
    playlistsView()->setFrame(frame);
}

// ------------------------------------------------------------ split screen

void OrvantaViewController::doSplitFilesView(ui::View& list)
{
    // Told from the argument, since arrangeTab sets mIsDisplayingFiles only after this call.
    ui::View& other = &list == filesView() ? *playlistsView() : *filesView();
    Show(*playerView());
    Show(list);
    mPlayerViewController->displaySplitView(kSplitSeconds);
    const gfx::Rect lower = getSplitScreenModeBottomViewFrame();
    // The list starts just under its place and slides up: for a lower frame at 336 with a height
    // of 564, from 900 to 336.
    list.setFrame({lower.x(), lower.maxY(), lower.width(), lower.height()});
    mMiddleViewControllerBkgrView->bringSubviewToFront(&list);
    ui::Animate(kSplitSeconds, [&] { list.setFrame(lower); });
    other.setFrame(lower);
    mIsViewCurrentlySplitted = true;
}

void OrvantaViewController::showFullPlayerView()
{
    const gfx::Rect full = getFullScreenModeFrame();
    ui::View& player = *playerView();
    Show(player);
    player.setFrame(full);
    mMiddleViewControllerBkgrView->bringSubviewToFront(&player);
    mPlayerViewController->hideSplitView(kSplitSeconds);
    for (ui::View* list : {filesView(), playlistsView()}) {
        // The lists are hidden here but made transparent elsewhere, which is why Show undoes both.
        list->setHidden(true);
        list->setFrame(full);
    }
    mIsViewCurrentlySplitted = false;
}

void OrvantaViewController::showFullFilesView(ui::View& list)
{
    const gfx::Rect full = getFullScreenModeFrame();
    ui::View& other = &list == filesView() ? *playlistsView() : *filesView();
    ui::View& player = *playerView();
    Show(list);
    // showTab calls this inside its animation block, so the list grows into the full area.
    list.setFrame(full);
    player.setHidden(true);
    player.setFrame(full);
    mPlayerViewController->hideSplitView(kSplitSeconds);
    mMiddleViewControllerBkgrView->bringSubviewToFront(&list);
    other.setFrame(full);
    mIsViewCurrentlySplitted = false;
}

void OrvantaViewController::swapFilesViews()
{
    // Both lists are worked out from mIsDisplayingFiles, which therefore flips only at the end.
    ui::View& leaving = *lowerListView();
    ui::View& coming = mIsDisplayingFiles ? *playlistsView() : *filesView();
    coming.setFrame(leaving.frame());
    coming.setHidden(false);
    ui::Animate(kSplitSeconds, [&] {
        coming.setAlpha(1);
        leaving.setAlpha(0);
        mMiddleViewControllerBkgrView->bringSubviewToFront(&coming);
    });
    mIsDisplayingFiles = !mIsDisplayingFiles;
}

void OrvantaViewController::keyboardWillShow(const fnd::Notification& notification)
{
    if (!mIsViewCurrentlySplitted) return;
    const auto inWindow = KeyboardEndFrame(notification.userInfo);
    if (!inWindow) return;
    // The split point is reckoned in this screen's view, so the window's frame is converted and
    // cut to the part that lies over the view.
    const gfx::Rect covered = view()->convertRectFromView(*inWindow, nullptr).intersection(view()->bounds());
    // A desktop's keyboard is the person's own, not on the screen: it covers
    // nothing, and the split point stays where it is.
    if (covered.isEmpty()) return;
    mKeyboardIsDisplayed = true;
    mKeyboardFrame = covered;
    adjustAndAnimateSplitPoint();
}

void OrvantaViewController::keyboardWillHide(const fnd::Notification& notification)
{
    (void)notification;
    if (!mIsViewCurrentlySplitted) return;
    // With the flag down the old mKeyboardFrame is ignored and the split goes back to half the
    // screen.
    mKeyboardIsDisplayed = false;
    adjustAndAnimateSplitPoint();
}

void OrvantaViewController::adjustAndAnimateSplitPoint()
{
    mPlayerViewController->displaySplitView(kSplitSeconds);
    const gfx::Rect lower = getSplitScreenModeBottomViewFrame();
    ui::View& files = *filesView();
    // A frame already in place starts no animation, as when the keyboard's top lies more than 64
    // points below mid-screen and the split stays at half.
    if (files.frame() != lower) ui::Animate(kSplitSeconds, [&] { files.setFrame(lower); });
}
