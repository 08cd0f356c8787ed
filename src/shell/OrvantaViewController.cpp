/*
 * Builds the main screen and keeps its frames in step with rotation, status bar and device kind.
 * Loading makes the top area, the middle area and the toolbar in that order, because each frame
 * depends on the one above it. The three middle children are stacked in the same place with alpha
 * 0, and the Files stack is then raised and made opaque. Later layout passes compute the frames
 * again by the same function. The controller also owns the file queue to which the engine and a
 * global hold raw pointers, counts nested search screens, and keeps the folder colour in the user
 * defaults.
 */
#include "shell/OrvantaViewController.h"

#include "engine/MySynthEngine.h"
#include "library/AllPlaylistsViewController.h"
#include "library/FilesImportExport.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "player/PlayerViewController.h"
#include "player/StoredColor.h"
#include "player/TopBarViewController.h"
#include "player/TopViewControllerBkgrView.h"
#include "settings/SettingsViewController.h"
#include "shell/MiddleViewControllerBkgrView.h"
#include "shell/OrvantaAppDelegate.h"
#include "util/DeviceTests.h"
#include "widgets/MyORVUINavigationController.h"
#include "widgets/WebViewController.h"

namespace {

constexpr const char* kFolderColorKey = "FilesViewFolderColor";
// Differs from kHelpItemTag (100) and kSettingsItemTag (102), so the filter in
// hideSomeToolbarButtons keeps the control.
constexpr int kSegmentedControlTag = 101;
const gfx::Color kToolbarTint = gfx::Color::rgb255(200, 200, 200);
// 2.0f makes this a float division; 2 / 3 in integers would give 0, which is black.
const gfx::Color kSettingsDisabledTitle = gfx::Color::white(2.0f / 3);

bool IsPad() { return ui::Device::current().isPad(); }

} // namespace

OrvantaViewController::OrvantaViewController() = default;

OrvantaViewController::~OrvantaViewController()
{
    // The engine and the global hold raw pointers to the queue owned here, so both are cleared
    // before the member frees it. If the global names another queue, someone else has taken over
    // and nothing is touched. mySynthEngine is still null when viewDidLoad never ran.
    if (gFileInQueue == mFileInQueue.get()) {
        if (mySynthEngine) mySynthEngine->setFileQueue(nullptr);
        gFileInQueue = nullptr;
    }
}

// Null until viewDidLoad has made the navigation controller. The pointer does not own the view;
// the same holds for the two getters below.
ui::View* OrvantaViewController::filesView() const
{
    return mFilesNavigationController ? mFilesNavigationController->view().get() : nullptr;
}

ui::View* OrvantaViewController::playlistsView() const
{
    return mPlaylistsNavigationController ? mPlaylistsNavigationController->view().get() : nullptr;
}

ui::View* OrvantaViewController::playerView() const
{
    return mPlayerViewController ? mPlayerViewController->view().get() : nullptr;
}

// Adds a screen in the order view controller containment asks for: add the child, add its view,
// then didMoveToParentViewController. The view fills the middle area but starts transparent, so
// adding the three screens in turn shows none of them. The middle area must exist before the call.
void OrvantaViewController::putMiddleChild(const std::shared_ptr<ui::ViewController>& child, int tag)
{
    addChildViewController(child);
    auto v = child->view();
    v->setFrame({{0, 0}, mMiddleViewControllerBkgrView->bounds().size});
    v->setAutoresizingMask(ui::FlexibleSize);
    v->setTag(tag);
    v->setAlpha(0);
    mMiddleViewControllerBkgrView->addSubview(v);
    child->didMoveToParentViewController(this);
}

void OrvantaViewController::viewDidLoad()
{
    auto& main = *view();
    OrvantaAppDelegate* delegate = OrvantaAppDelegate::shared();
    mySynthEngine = delegate ? delegate->mySynthEngine() : nullptr;
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The tab shown is shown again in the new mode: split, or whole.
    mObservations.push_back(center.addObserver(kSplitScreenModeChangedNotification, nullptr,
                                               [this](const fnd::Notification&) { switchView(mPreviousSelectedSegmentIndex); }));
    if (IsPad()) {
        mObservations.push_back(center.addObserver(ui::kKeyboardWillShowNotification, nullptr,
                                                   [this](const fnd::Notification& n) { keyboardWillShow(n); }));
        mObservations.push_back(center.addObserver(ui::kKeyboardWillHideNotification, nullptr,
                                                   [this](const fnd::Notification& n) { keyboardWillHide(n); }));
    }
    mFileInQueue = std::make_unique<FileInQueue>();
    gFileInQueue = mFileInQueue.get();
    if (mySynthEngine) mySynthEngine->setFileQueue(gFileInQueue);
    // Set before a frame is computed, because both the top view below and
    // computeMiddleBackgroundViewframe read it.
    mTopViewHeigh = gTallPhoneScreen ? 90 : 70;

    // Comes before the middle frame is computed, since that calculation depends on the height of
    // the status bar and on whether it is hidden.
    ui::StatusBar::shared().setHidden(ShouldHideStatusBar(IsPortraitScreen()));
    main.setBackgroundColor(gfx::Color::white());

    // Top area with the top bar.
    const gfx::Rect b = main.bounds();
    mTopViewControllerBkgrView = ui::View::make<TopViewControllerBkgrView>(gfx::Rect{0, 0, b.width(), float(mTopViewHeigh)});
    mTopViewControllerBkgrView->setAutoresizingMask(ui::FlexibleWidth);
    main.addSubview(mTopViewControllerBkgrView);
    mTopBarViewController = ui::ViewController::make<TopBarViewController>(
        gTallPhoneScreen ? "TopBarViewController_iPhone_6" : "TopBarViewController_iOS7");
    addChildViewController(mTopBarViewController);
    mTopViewControllerBkgrView->addSubview(mTopBarViewController->view());
    mTopBarViewController->didMoveToParentViewController(this);

    // Middle area with the three screens it keeps.
    mMiddleViewControllerBkgrView = ui::View::make<MiddleViewControllerBkgrView>(computeMiddleBackgroundViewframe());
    mMiddleViewControllerBkgrView->setAutoresizingMask(ui::FlexibleSize);
    mMiddleViewControllerBkgrView->setClipsToBounds(true);
    main.addSubview(mMiddleViewControllerBkgrView);
    // The file browsers' add-to-playlist, import and export buttons.
    InstallFilesBarActions();
    mFilesViewController = ui::ViewController::make<FilesViewController>();
    mFilesNavigationController = ui::ViewController::make<ui::NavigationController>(mFilesViewController);
    putMiddleChild(mFilesNavigationController, kFilesViewTag);
    mAllPlaylistsViewController = ui::ViewController::make<AllPlaylistsViewController>();
    mPlaylistsNavigationController = ui::ViewController::make<ui::NavigationController>(mAllPlaylistsViewController);
    putMiddleChild(mPlaylistsNavigationController, kPlaylistsViewTag);
    mPlayerViewController = ui::ViewController::make<PlayerViewController>();
    putMiddleChild(mPlayerViewController, kPlayerViewTag);
    // Until here the height is the field's initial 44, and the middle frame above was computed
    // with that. The toolbar below takes the real height, and viewWillLayoutSubviews computes the
    // middle area again with it.
    mNavigationBarHeight = mFilesNavigationController->navigationBar().frame().height();

    // Bottom toolbar: Help, the tab control, Settings.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Wraps a member function as a button handler. The buttons belong to this controller, so a
    // strong pointer in the handler would form a cycle; with the weak one, a tap after the
    // controller is gone does nothing. A shared_ptr must already own the controller when this
    // runs, or weak is empty and the buttons stay dead.
    auto with = [weak](void (OrvantaViewController::*action)()) {
        return [weak, action](ui::BarButtonItem&) {
            if (auto self = weak.lock()) (static_cast<OrvantaViewController&>(*self).*action)();
        };
    };
    mHelpBarButtonItem = ui::BarButtonItem::titled(fnd::Localized("Help"), ui::BarButtonItemStyle::Plain,
                                                   with(&OrvantaViewController::helpButtonAction));
    mHelpBarButtonItem->setTag(kHelpItemTag);
    mHelpBarButtonItem->setTitleColor(gfx::Color::black(), 0);
    mSettingsBarButtonItem = ui::BarButtonItem::titled(fnd::Localized("Settings"), ui::BarButtonItemStyle::Plain,
                                                       with(&OrvantaViewController::settingsButtonAction));
    mSettingsBarButtonItem->setTag(kSettingsItemTag);
    mSettingsBarButtonItem->setTitleColor(gfx::Color::black(), 0);
    const float controlWidth = IsPad() ? 460 : 280;
    mBottomSegmentedControl = ui::View::make<ui::SegmentedControl>(
        std::vector<std::string>{fnd::Localized("Files"), fnd::Localized("Playlists"), fnd::Localized("Mixer"),
                                 fnd::Localized("Lyrics")},
        gfx::Rect{0, 0, controlWidth, 30});
    // Equal widths: 460 / 4 = 115 on the iPad and 280 / 4 = 70 on the phone. The divisor must
    // follow the number of titles above.
    for (int i = 0; i < mBottomSegmentedControl->numberOfSegments(); ++i)
        mBottomSegmentedControl->setWidth(controlWidth / 4, i);
    mBottomSegmentedControl->setTag(kSegmentedControlTag);
    mBottomSegmentedControl->setSelectedSegmentIndex(kFilesTab);
    mBottomSegmentedControl->setMomentary(IsPad());
    mBottomSegmentedControl->addTarget(this, [weak](ui::Control& sender, const ui::Event*) {
        if (auto self = weak.lock())
            static_cast<OrvantaViewController&>(*self).bottomSegmentedControlAction(static_cast<ui::SegmentedControl&>(sender));
    }, ui::ControlEventValueChanged);
    // Recorded by hand, as the Files view is also raised by hand at the end of this method without
    // going through switchView.
    mPreviousSelectedSegmentIndex = kFilesTab;
    auto controlItem = ui::BarButtonItem::withCustomView(mBottomSegmentedControl);
    controlItem->setTag(kSegmentedControlTag);
    // The full list is kept apart from what the toolbar shows: hideSomeToolbarButtons filters it
    // by tag, and unhideSomeToolbarButtons puts it back whole.
    mBottomToolbarItems = {mHelpBarButtonItem, ui::BarButtonItem::flexibleSpace(), controlItem,
                           ui::BarButtonItem::flexibleSpace(), mSettingsBarButtonItem};
    const gfx::Rect middle = mMiddleViewControllerBkgrView->frame();
    mBottomToolbar = ui::View::make<ui::Toolbar>(gfx::Rect{0, middle.maxY(), b.width(), mNavigationBarHeight});
    mBottomToolbar->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    mBottomToolbar->setBarTintColor(kToolbarTint);
    mBottomToolbar->setItems(mBottomToolbarItems);
    main.addSubview(mBottomToolbar);

    // The Files tab shows first.
    ui::View* files = filesView();
    mMiddleViewControllerBkgrView->bringSubviewToFront(files);
    files->setAlpha(1);
    // Does not own the view, which belongs to the navigation controller kept in a member.
    mPrevView = files;

    // Opaque blue stands unless loadUserPrefs finds a stored colour, so it has to be set first.
    mFolderColor = gfx::Color::rgba(0, 0, 1, 1);
    loadUserPrefs();
}

// Gives the space between the top area and the toolbar. With a screen height of 667, a bar height
// of 0, a top area of 70 and a navigation bar of 44, and no status bar due, y is 70 and the height
// 667 - 70 - 44 = 553. The area then ends at 623, where the toolbar's 44 points fill the rest.
gfx::Rect OrvantaViewController::computeMiddleBackgroundViewframe()
{
    const ui::StatusBar& bar = ui::StatusBar::shared();
    gfx::Rect screen = ui::Screen::main().bounds();
    // Before the view is in a window there is nothing to convert from, so the screen's own bounds
    // are used.
    if (auto* w = view()->window()) screen = view()->convertRectFromView(screen, w);
    // The application frame: the screen less the status bar while it shows.
    const float applicationHeight = screen.height() - bar.height();
    gfx::Rect r{0, float(mTopViewHeigh), screen.width(), applicationHeight - mTopViewHeigh - mNavigationBarHeight};
    if (ShouldShowStatusBar(IsPortraitScreen())) {
        r.origin.y += ui::StatusBar::kHeight;
        // A bar that is due but still hidden has not been taken off the application height.
        // Without this step the area, already moved down by kHeight, would push the toolbar past
        // the bottom by the same amount.
        if (bar.isHidden()) r.size.height -= ui::StatusBar::kHeight;
    }
    return r;
}

void OrvantaViewController::viewWillLayoutSubviews()
{
    // Guards a layout pass that comes before viewDidLoad has built the views used below.
    if (!mMiddleViewControllerBkgrView) return;
    // Read first, because the middle frame subtracts this height and the phone toolbar takes it as
    // its own.
    mNavigationBarHeight = mFilesNavigationController->navigationBar().frame().height();
    mMiddleViewControllerBkgrView->setFrame(computeMiddleBackgroundViewframe());
    const gfx::Rect b = view()->bounds();
    if (IsPad()) {
        // On the iPad this pass sets no frame for the top background view or the toolbar; their
        // autoresizing masks look after them.
        setFileViewsFrameSizes();
    } else {
        gfx::Rect top = mTopViewControllerBkgrView->frame();
        top.origin.y = ui::StatusBar::shared().isHidden() ? -ui::StatusBar::kHeight : 0;
        mTopViewControllerBkgrView->setFrame(top);
        const gfx::Rect middle = mMiddleViewControllerBkgrView->frame();
        mBottomToolbar->setFrame({0, middle.maxY(), b.width(), mNavigationBarHeight});
        if (IsPortraitScreen()) hideSomeToolbarButtons();
        else unhideSomeToolbarButtons();
    }
    // The top bar's view takes the full width on both kinds of device and keeps its origin and
    // height.
    if (auto bar = mTopBarViewController->view()) {
        gfx::Rect f = bar->frame();
        f.size.width = b.width();
        bar->setFrame(f);
    }
}

void OrvantaViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation to, double duration)
{
    (void)duration;
    // On the iPad a rotation leaves the status bar as it is.
    if (IsPad()) return;
    const bool portrait = to == ui::InterfaceOrientation::Portrait || to == ui::InterfaceOrientation::PortraitUpsideDown;
    // Changed ahead of the rotation, so that the layout pass which follows reads the new hidden
    // state for its frames.
    ui::StatusBar::shared().setHidden(ShouldHideStatusBar(portrait));
}

void OrvantaViewController::hideSomeToolbarButtons()
{
    std::vector<std::shared_ptr<ui::BarButtonItem>> items;
    for (auto& item : mBottomToolbarItems)
        if (item->tag() != kHelpItemTag && item->tag() != kSettingsItemTag) items.push_back(item);
    // This runs at each portrait layout pass on the phone, and setItems is asked to animate, so
    // the items are replaced only when the count differs. Dropping Help and Settings from the five
    // kept items leaves three; a toolbar that already shows three is left alone.
    if (items.size() != mBottomToolbar->items().size()) mBottomToolbar->setItems(std::move(items), true);
}

void OrvantaViewController::unhideSomeToolbarButtons()
{
    // The same count test keeps landscape layout passes from setting the full list again and
    // again.
    if (mBottomToolbar->items().size() != mBottomToolbarItems.size()) mBottomToolbar->setItems(mBottomToolbarItems, true);
}

// A counter and not a flag, because search screens nest: entering two and leaving one gives 1, and
// isInSearchMode stays true. A surplus false at 0 is ignored, so the count cannot go negative and
// upset later pairs.
void OrvantaViewController::setIsInSearchMode(bool on)
{
    if (on) ++mInSearchModeCounter;
    else if (mInSearchModeCounter > 0) --mInSearchModeCounter;
}

void OrvantaViewController::setEnableSettingsButton(bool enabled)
{
    mSettingsBarButtonItem->setEnabled(enabled);
    // The title colour was set explicitly when the item was made, so the disabled look is set
    // explicitly too and has to change together with the enabled state.
    mSettingsBarButtonItem->setTitleColor(enabled ? gfx::Color::black() : kSettingsDisabledTitle, 0);
}

// Gives the screen a navigation controller of its own, apart from the two stacks in the middle
// area, and shows it as a form sheet on the iPad or full screen on the phone.
void OrvantaViewController::presentModally(const std::shared_ptr<ui::ViewController>& root)
{
    auto nav = ui::ViewController::make<MyORVUINavigationController>(root);
    nav->setModalPresentationStyle(IsPad() ? ui::ModalPresentationStyle::FormSheet : ui::ModalPresentationStyle::FullScreen);
    presentViewController(nav, true);
}

void OrvantaViewController::helpButtonAction() { presentModally(ui::ViewController::make<WebViewController>("ORV_iOS_Help")); }

void OrvantaViewController::settingsButtonAction() { presentModally(ui::ViewController::make<SettingsViewController>()); }

void OrvantaViewController::saveUserPrefs()
{
    float r = 0, g = 0, b = 0, a = 0;
    // A colour that cannot be given as red, green, blue and alpha is not stored, and the value
    // saved earlier stays.
    if (!mFolderColor.getRGBA(&r, &g, &b, &a)) return;
    auto& defaults = fnd::UserDefaults::standard();
    // The settings store writes it with the others soon after (a change of the
    // defaults is one), off the main thread, and tells a failure.
    defaults.setObject(kFolderColorKey, fnd::Value(EncodeStoredColor({r, g, b, a})));
}

void OrvantaViewController::loadUserPrefs()
{
    const fnd::Value stored = fnd::UserDefaults::standard().objectForKey(kFolderColorKey);
    const fnd::Value::Data* data = stored.asData();
    // With nothing stored, or something other than data, mFolderColor keeps the value it has.
    if (!data) return;
    // Opaque blue is the starting value, so components that DecodeStoredColor leaves untouched
    // keep it; its result is not tested.
    StoredRGBA rgba{0, 0, 1, 1};
    DecodeStoredColor(*data, rgba);
    mFolderColor = gfx::Color::rgba(rgba[0], rgba[1], rgba[2], rgba[3]);
}

void OrvantaViewController::popOpenPlaylistIfShown()
{
    // More than one controller on the stack means something is open above the list of playlists.
    // At the root, or before viewDidLoad has made the stack, there is nothing to pop.
    if (mPlaylistsNavigationController && mPlaylistsNavigationController->viewControllers().size() > 1)
        mPlaylistsNavigationController->popToRootViewController(true);
}
