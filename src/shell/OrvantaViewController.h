#pragma once
// The main screen: the top bar at the top, a middle area holding the three
// screens it keeps for the whole run (the Files navigation stack, view tag
// 1000; the Playlists navigation stack, 1001; the player, 1002), and a bottom
// toolbar with Help, the Files / Playlists / Mixer / Lyrics control and
// Settings. On the iPad with "Split Screen Mode" on, the middle area splits:
// the player above, the Files or Playlists list below, the split point
// moving up for a keyboard.
//
// The file lists count their nested search screens here, the colours
// settings keep the folder colour here, and remote MIDI commands and the
// start of playback switch the tabs through here.

#include "library/CloudPlaylistMirror.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ObserverList.h"
#include "platform/graphics/Color.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {
class BarButtonItem;
class NavigationController;
class SegmentedControl;
class Toolbar;
} // namespace ui
class AllPlaylistsViewController;
class FileInQueue;
class FilesViewController;
class MiddleViewControllerBkgrView;
class MySynthEngine;
class PlayerViewController;
class TopBarViewController;

// Tabs of the bottom control.
inline constexpr int kFilesTab = 0;
inline constexpr int kPlaylistsTab = 1;
inline constexpr int kMixerTab = 2;
inline constexpr int kLyricsTab = 3;
// View tags of the middle area's children.
inline constexpr int kFilesViewTag = 1000;
inline constexpr int kPlaylistsViewTag = 1001;
inline constexpr int kPlayerViewTag = 1002;
// Toolbar items hidden in phone portrait.
inline constexpr int kHelpItemTag = 100;
inline constexpr int kSettingsItemTag = 102;
// The "Save edits?" question asked when leaving the player for a list.
inline constexpr int kMainScreenSaveEditsAlertTag = 11533;
// Posted (object nil) when "SplitScreenMode" changed: the middle area splits
// or stops splitting at once.
inline constexpr const char* kSplitScreenModeChangedNotification = "SplitScreenModeChanged";

class OrvantaViewController : public ui::ViewController, public CloudPlaylistScreens {
public:
    OrvantaViewController();
    ~OrvantaViewController() override;
    std::string className() const override { return "OrvantaViewController"; }

    // --- The screens it keeps ---
    PlayerViewController* playerViewController() const { return mPlayerViewController.get(); }
    AllPlaylistsViewController* allPlaylistsViewController() const { return mAllPlaylistsViewController.get(); }
    FilesViewController* filesRootViewController() const { return mFilesViewController.get(); }
    TopBarViewController* topBarViewController() const { return mTopBarViewController.get(); }
    ui::NavigationController* filesNavigationController() const { return mFilesNavigationController.get(); }
    ui::NavigationController* playlistsNavigationController() const { return mPlaylistsNavigationController.get(); }

    // --- Its views and items ---
    ui::Toolbar* bottomToolbar() const { return mBottomToolbar.get(); }
    ui::SegmentedControl* bottomSegmentedControl() const { return mBottomSegmentedControl.get(); }
    ui::BarButtonItem* helpBarButtonItem() const { return mHelpBarButtonItem.get(); }
    ui::BarButtonItem* settingsBarButtonItem() const { return mSettingsBarButtonItem.get(); }
    const std::vector<std::shared_ptr<ui::BarButtonItem>>& bottomToolbarItems() const { return mBottomToolbarItems; }
    MiddleViewControllerBkgrView* middleViewControllerBkgrView() const { return mMiddleViewControllerBkgrView.get(); }
    ui::View* topViewControllerBkgrView() const { return mTopViewControllerBkgrView.get(); }
    int topViewHeigh() const { return mTopViewHeigh; }
    float navigationBarHeight() const { return mNavigationBarHeight; }
    ui::View* prevView() const { return mPrevView; }
    int previousSelectedSegmentIndex() const { return mPreviousSelectedSegmentIndex; }
    bool isDisplayingFiles() const { return mIsDisplayingFiles; }
    bool isViewCurrentlySplitted() const { return mIsViewCurrentlySplitted; }
    bool keyboardIsDisplayed() const { return mKeyboardIsDisplayed; }
    gfx::Rect keyboardFrame() const { return mKeyboardFrame; }

    // --- Folder colour ("FilesViewFolderColor") ---
    const gfx::Color& folderColor() const { return mFolderColor; }
    void setFolderColor(const gfx::Color& color) { mFolderColor = color; }
    // Stores the folder colour at once; the colours settings call it.
    void saveUserPrefs();
    void loadUserPrefs();

    // --- Search screens nested in the file lists ---
    bool isInSearchMode() const { return mInSearchModeCounter != 0; }
    // True adds one nested search screen, false takes one away.
    void setIsInSearchMode(bool on);
    int searchModeDepth() const { return mInSearchModeCounter; }

    void setEnableSettingsButton(bool enabled);
    void helpButtonAction();
    void settingsButtonAction();

    gfx::Rect computeMiddleBackgroundViewframe();
    void hideSomeToolbarButtons();
    void unhideSomeToolbarButtons();

    // --- Tabs ---
    void bottomSegmentedControlAction(ui::SegmentedControl& control);
    // Shows a tab (kFilesTab ... kLyricsTab).
    void switchView(int tab);
    // The tab shown.
    int mySelectedSegmentIndex() const;
    // The playlist open on the Playlists tab, when it is being edited, ends
    // its editing as Done does (the user has left it, or the program ends).
    void endPlaylistEditing();
    // Applies "AutoShowView" when playback starts; true when it switched.
    bool publicAutoSwitchViewIfNeeded();
    // The remote MIDI commands' view toggles.
    void publicToggleLyricsFilesViews();
    void publicToggleLyricsPlaylisViews();
    void publicToggleMixerFilesViews();
    void publicToggleMixerPlaylisViews();

    // --- The iPad split screen (geometry in the main view's coordinates unless said) ---
    // In the middle area's coordinates.
    gfx::Point getSplitPointInMiddleViewCoordinates();
    gfx::Rect getSplitScreenModeBottomViewFrame();
    gfx::Rect getFullScreenModeFrame();
    void setFileViewsFrameSizes();
    void doSplitFilesView(ui::View& listView);
    void showFullPlayerView();
    void showFullFilesView(ui::View& listView);
    void swapFilesViews();
    void keyboardWillShow(const fnd::Notification& notification);
    void keyboardWillHide(const fnd::Notification& notification);
    void adjustAndAnimateSplitPoint();

    // --- The cloud mirror's request ---
    void popOpenPlaylistIfShown() override;

    // --- View controller ---
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration) override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override { return ui::OrientationMaskAll; }

private:
    ui::View* filesView() const;
    ui::View* playlistsView() const;
    ui::View* playerView() const;
    ui::View* lowerListView() const;
    bool isSplitScreen() const;
    void putMiddleChild(const std::shared_ptr<ui::ViewController>& child, int tag);
    void leaveSplitScreen();
    // What switchView shows for the tab.
    void arrangeTab(int tab);
    void showTab(int tab, bool fullListForm);
    void presentModally(const std::shared_ptr<ui::ViewController>& root);
    void toggle(int whenOther, int whenShown, int shownTab);

    MySynthEngine* mySynthEngine = nullptr;
    std::unique_ptr<FileInQueue> mFileInQueue;

    std::shared_ptr<TopBarViewController> mTopBarViewController;
    std::shared_ptr<PlayerViewController> mPlayerViewController;
    std::shared_ptr<FilesViewController> mFilesViewController;
    std::shared_ptr<AllPlaylistsViewController> mAllPlaylistsViewController;
    std::shared_ptr<ui::NavigationController> mFilesNavigationController;
    std::shared_ptr<ui::NavigationController> mPlaylistsNavigationController;

    std::shared_ptr<ui::Toolbar> mBottomToolbar;
    std::shared_ptr<ui::SegmentedControl> mBottomSegmentedControl;
    std::shared_ptr<ui::BarButtonItem> mHelpBarButtonItem;
    std::shared_ptr<ui::BarButtonItem> mSettingsBarButtonItem;
    std::vector<std::shared_ptr<ui::BarButtonItem>> mBottomToolbarItems;
    std::shared_ptr<MiddleViewControllerBkgrView> mMiddleViewControllerBkgrView;
    std::shared_ptr<ui::View> mTopViewControllerBkgrView;

    gfx::Color mFolderColor = gfx::Color::rgba(0, 0, 1, 1);
    int mTopViewHeigh = 70;
    float mNavigationBarHeight = 44;
    ui::View* mPrevView = nullptr;
    int mPreviousSelectedSegmentIndex = 0;
    bool mIsDisplayingFiles = false;
    bool mIsViewCurrentlySplitted = false;
    bool mKeyboardIsDisplayed = false;
    gfx::Rect mKeyboardFrame;
    int mInSearchModeCounter = 0;
    std::vector<fnd::ObserverToken> mObservations;
};
