/*
 * Browses the folders of a linked WebDAV account, one screen per folder, and imports the MIDI and
 * karaoke files the user picks into the folder of the screen underneath. A listing request goes
 * through the client made in restClient(), and the answer returns to this object as delegate,
 * which replaces or keeps the rows, reloads the table and stops the spinner. Tapping a folder
 * pushes another screen of the same class; tapping a file's add button starts a download. The
 * record of the screen underneath is handed down from level to level, so Done and the rescan after
 * an import reach the same place from any depth.
 */
#include "library/DBRootViewController.h"

#include "library/CloudPlaylistMirror.h"
#include "library/ListRowMetrics.h"
#include "platform/cloud/WebDavNames.h"
#include "platform/cloud/WebDavSession.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "shell/AppSettings.h"
#include "util/SandboxPaths.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"
#include "widgets/MyActivityIndicator.h"
#include "widgets/MyProgressAlert.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>

namespace {

// Two reuse pools are needed because the accessory is set when a cell is made and not on reuse: a
// folder cell reused for a file would keep its arrow and have no add button.
constexpr const char* kFolderCellIdentifier = "DBFolderCell";
constexpr const char* kFileCellIdentifier = "DBFileCell";
const gfx::Color kBarTint = gfx::Color::white(200 / 255.0f);

// The extension is compared in lower case, so "Song.MID" gives "mid" and is accepted, while
// "notes.txt" is left out of the list.
bool IsSongFileName(const std::string& name)
{
    std::string extension = fnd::PathExtension(name);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes of UTF-8 names can be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == "mid" || extension == "midi" || extension == "kar";
}

} // namespace

// The path parameter has been moved from once the first member is set, so the root test and the
// title read the member instead.
DBRootViewController::DBRootViewController(std::string path, DBBottomBrowser bottom)
    : mDropBoxFolderPath(std::move(path)),
      mbIsDropBoxRootFolder(mDropBoxFolderPath == "/"),
      mBottomRootViewController(std::move(bottom)),
      mSession(cloud::WebDavSession::sharedSession())
{
    setTitle(mbIsDropBoxRootFolder ? fnd::Localized("WebDAV") : fnd::LastPathComponent(mDropBoxFolderPath));
    navigationItem().setTitle(title());

    // From the right edge: Done, Link or Unlink, and on the iPad Refresh.
    mDoneItem = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneButtonClicked(); });
    mDoneItem->setStyle(ui::BarButtonItemStyle::Done);
    mLinkItem = ui::BarButtonItem::titled(fnd::Localized("Link"), ui::BarButtonItemStyle::Plain,
                                          [this](ui::BarButtonItem&) { didPressLink(); });
    mLinkItem->setTag(kDropBoxLinkButtonTag);
    std::vector<std::shared_ptr<ui::BarButtonItem>> items{mDoneItem, mLinkItem};
    if (ui::Device::current().isPad()) {
        mRefreshItem = ui::BarButtonItem::system(ui::BarButtonSystemItem::Refresh, [this](ui::BarButtonItem&) {
            refreshButtonClicked();
        });
        mRefreshItem->setTag(kDropBoxRefreshButtonTag);
        items.push_back(mRefreshItem);
    }
    navigationItem().setRightBarButtonItems(items);
    // Needs the bar items made above, since it sets the titles and states of the Link and Done
    // items without a null check.
    updateButtons();
}

DBRootViewController::~DBRootViewController()
{
    // The table may outlive the screen (an animation or a superview still holds it).
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

// The client is made at first use and reports back to this object. Every request of the screen
// goes through here, so none can be sent before the delegate is set.
cloud::WebDavClient& DBRootViewController::restClient()
{
    if (!mRestClient) {
        mRestClient = std::make_unique<cloud::WebDavClient>(mSession);
        mRestClient->setDelegate(this);
    }
    return *mRestClient;
}

void DBRootViewController::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Plain);
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    // Row heights are answered from this stored value, so it has to be set before the table asks
    // for its first row.
    mRowHeight = ListRowHeight();
    setView(mTable);
}

void DBRootViewController::viewDidLoad()
{
    ORVTableViewControllerWithBlockedActivityView::viewDidLoad();
    if (auto* nav = navigationController()) {
        nav->navigationBar().setBarTintColor(kBarTint);
        nav->navigationBar().setTranslucent(false);
    }
    auto& center = fnd::NotificationCenter::defaultCenter();
    mReloadObservation = center.addObserver(kReloadTableViewNotification, nullptr,
                                            [this](const fnd::Notification&) { reloadTable(); });
    mOpenURLObservation = center.addObserver(kDropBoxHandleOpenURLNotification, nullptr,
                                             [this](const fnd::Notification&) { handleOpenURLNotification(); });
    // Without a linked session nothing is requested here and the table stays empty; viewDidAppear
    // then starts the linking, and handleOpenURLNotification asks for the first listing.
    if (mSession && mSession->isLinked()) {
        setWorking(true);
        listFolder();
        if (mbIsDropBoxRootFolder) restClient().loadAccountInfo();
    }
}

void DBRootViewController::viewWillAppear(bool animated)
{
    ORVTableViewControllerWithBlockedActivityView::viewWillAppear(animated);
    // Coming back from a folder: its row no longer shows as chosen.
    if (mTable)
        if (auto selected = mTable->indexPathForSelectedRow()) mTable->deselectRowAtIndexPath(*selected, animated);
}

void DBRootViewController::viewDidAppear(bool animated)
{
    ORVTableViewControllerWithBlockedActivityView::viewDidAppear(animated);
    // The session is known to be unlinked here, so didPressLink takes its linking branch and not
    // the unlink question.
    if (!mSession || !mSession->isLinked()) didPressLink();
    // The device is kept awake while the browser shows; viewDidDisappear puts the timer back to
    // what gAllowSleeping says.
    ui::Application::shared().setIdleTimerDisabled(true);
}

void DBRootViewController::viewDidDisappear(bool animated)
{
    ORVTableViewControllerWithBlockedActivityView::viewDidDisappear(animated);
    ui::Application::shared().setIdleTimerDisabled(!gAllowSleeping);
}

// The hash of the last listing goes along with the request. When the folder has not changed since,
// the answer comes to metadataUnchanged, which keeps the rows already held.
void DBRootViewController::listFolder()
{
    restClient().loadMetadata(mDropBoxFolderPath, metaDataHash);
}

// The key window is preferred, with this screen's own window as the fallback. isViewLoaded() is
// asked first so that a mere lookup does not cause the view to be created. The result may be null,
// and callers have to test it.
ui::ViewController* DBRootViewController::windowRootViewController() const
{
    ui::Window* window = ui::Application::shared().keyWindow();
    if (!window && isViewLoaded()) window = const_cast<DBRootViewController*>(this)->view()->window();
    return window ? window->rootViewController().get() : nullptr;
}

// The Link button doubles as Unlink, by the session's present state. mRefreshItem exists on the
// iPad alone, hence its null test.
void DBRootViewController::updateButtons()
{
    const bool linked = mSession && mSession->isLinked();
    mLinkItem->setTitle(fnd::Localized(linked ? "Unlink" : "Link"));
    if (mRefreshItem) mRefreshItem->setEnabled(linked);
    mDoneItem->setEnabled(linked);
}

// Does one of two things by the session's state: asks before unlinking, with the answer handled in
// alertViewDidDismissWithButtonIndex, or starts linking, whose end is handled in
// handleOpenURLNotification.
void DBRootViewController::didPressLink()
{
    try {
        ui::ViewController* root = windowRootViewController();
        if (mSession && mSession->isLinked()) {
            auto alert = MyCustomAlertView::make(fnd::Localized("Do you want to unlink WebDAV?"), "", this,
                                                 fnd::Localized("Cancel"), {fnd::Localized("OK")});
            alert->setTag(kDropBoxUnlinkQuestionTag);
            if (root) alert->presentWithViewController(*root);
        } else if (mSession && root) {
            setWorking(true);
            mSession->linkFromController(*root);
        }
        updateButtons();
    } catch (const std::exception&) {
        // As the button's action always was: a failure here changes nothing.
    }
}

// Unlinking runs in two steps told apart by the alert's tag: OK on the question unlinks and shows
// a notice, and dismissing that notice by whichever button leaves the browser. Cancel on the
// question matches neither branch and changes nothing.
void DBRootViewController::alertViewDidDismissWithButtonIndex(MyCustomAlertView& alert, int index)
{
    if (alert.tag() == kDropBoxUnlinkQuestionTag && index == alert.firstOtherButtonIndex()) {
        if (mSession) mSession->unlinkAll();
        auto notice = MyCustomAlertView::make(fnd::Localized("Account Unlinked."),
                                              fnd::Localized("Your WebDAV account has been unlinked."), this,
                                              fnd::Localized("OK"), {});
        notice->setTag(kDropBoxUnlinkedNoticeTag);
        if (ui::ViewController* root = windowRootViewController()) notice->presentWithViewController(*root);
    } else if (alert.tag() == kDropBoxUnlinkedNoticeTag) {
        doneButtonClicked();
    }
}

// If the session is still unlinked when the notification arrives, the linking did not succeed and
// the browser closes; otherwise the folder is listed for the newly linked account.
void DBRootViewController::handleOpenURLNotification()
{
    if (!mSession || !mSession->isLinked()) {
        doneButtonClicked();
        return;
    }
    setWorking(true);
    listFolder();
    updateButtons();
}

// Goes back past all open folder screens in one step. The screen underneath is held weakly, so if
// it is gone the stack's root is the target instead.
void DBRootViewController::doneButtonClicked()
{
    ui::NavigationController* nav = navigationController();
    if (!nav) return;
    if (auto bottom = mBottomRootViewController.controller.lock()) nav->popToViewController(bottom.get(), true);
    else nav->popToRootViewController(true);
}

void DBRootViewController::refreshButtonClicked()
{
    setWorking(true);
    listFolder();
}

// Repeated calls with the same value do nothing, so overlapping requests share one spinner. It is
// not a counter: the first listing answer to arrive stops it, even if another request is still
// running.
void DBRootViewController::setWorking(bool on)
{
    if (on == working) return;
    working = on;
    if (!on) {
        mActivityIndicator.reset();
        return;
    }
    mActivityIndicator = std::make_unique<MyActivityIndicator>(view().get());
    centreActivityIndicator();
}

void DBRootViewController::viewDidLayoutSubviews()
{
    ORVTableViewControllerWithBlockedActivityView::viewDidLayoutSubviews();
    centreActivityIndicator();
}

void DBRootViewController::centreActivityIndicator()
{
    // The first listing is asked for before the view is in its window or has its size, where the
    // screen's centre is no place in it; each layout (a new size, a scroll) puts it back there.
    if (!mActivityIndicator) return;
    ui::View& v = *view();
    gfx::Rect screen = ui::Screen::main().bounds();
    // The view is the table itself, so its coordinates move with the scrolling. With a table
    // filling a 320 by 480 window and scrolled down by 100, the screen's centre (160, 240) becomes
    // (160, 340) in the table.
    mActivityIndicator->setCenter(v.convertPointFromView({screen.midX(), screen.midY()}, nullptr));
}

// Builds the new rows completely before replacing the old ones, then reloads, so the table does
// not see a half-filled list.
void DBRootViewController::loadedMetadata(cloud::WebDavClient&, const cloud::WebDavMetadata& metadata)
{
    // The hash has to change together with the rows: kept without them, it would make a later
    // "unchanged" answer confirm a list that is not the one shown.
    metaDataHash = metadata.hash;
    // Folders ahead of the files, each in the listing's order.
    std::vector<DirContent> items, files;
    for (const auto& entry : metadata.contents) {
        // Names beginning with "." are hidden files: the file lists never show one, so neither is one fetched.
        if (entry.name.empty() || entry.name.front() == '.') continue;
        // A listing of "b.mid", folder "Gigs", ".x.mid", "notes.txt", "a.kar" ends as "Gigs",
        // "b.mid", "a.kar": nothing is sorted by name.
        if (entry.isDirectory)
            items.emplace_back(entry.name, true);
        else if (IsSongFileName(entry.name))
            files.emplace_back(entry.name, false);
    }
    items.insert(items.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    mFilesInDir = std::move(items);
    reloadTable();
    setWorking(false);
}

void DBRootViewController::metadataUnchanged(cloud::WebDavClient&, const std::string&)
{
    reloadTable();
    setWorking(false);
}

// The rows and hash of the last good listing stay as they were, so a failed refresh leaves the
// folder usable.
void DBRootViewController::loadMetadataFailed(cloud::WebDavClient&, const std::string&, const cloud::WebDavError& error)
{
    reloadTable();
    setWorking(false);
    displayError(error);
}

void DBRootViewController::loadedAccountInfo(cloud::WebDavClient&, const cloud::WebDavAccountInfo& info)
{
    // Folder screens keep the folder's name as their title; the account name belongs to the root
    // screen.
    if (!mbIsDropBoxRootFolder) return;
    const std::string text = FillPlaceholders(fnd::Localized("WebDAV ( %@ )"), {info.displayName});
    setTitle(text);
    navigationItem().setTitle(text);
}

void DBRootViewController::displayError(const cloud::WebDavError& error)
{
    std::string message = fnd::Localized("There was an error loading the file.");
    if (const std::string reason = cloud::WebDavErrorText(error); !reason.empty()) message += "\n" + reason;
    ShowOKAlert(fnd::Localized("Error Loading File"), message);
}

// Zero rows until a first listing has arrived, which is what lets cellForRowAtIndexPath use
// mFilesInDir without testing it.
int DBRootViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return mFilesInDir ? static_cast<int>(mFilesInDir->size()) : 0;
}

void DBRootViewController::reloadTable()
{
    // The font size may have changed (a reload is how the screens hear of it); measured once, not per row.
    mRowHeight = ListRowHeight();
    if (mTable) mTable->reloadData();
}

float DBRootViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return mRowHeight;
}

std::shared_ptr<ui::TableViewCell> DBRootViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const DirContent& item = mFilesInDir->at(static_cast<size_t>(ip.row));
    const char* identifier = item.isDirectory() ? kFolderCellIdentifier : kFileCellIdentifier;
    auto cell = tv.dequeueReusableCell(identifier);
    if (!cell) {
        cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        if (item.isDirectory()) {
            cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
        } else {
            auto add = ui::Button::make(ui::ButtonType::ContactAdd);
            // The button's action holds the screen weakly, because a cell can outlive it; a tap
            // after that does nothing.
            std::weak_ptr<ViewController> weakSelf = shared_from_this();
            add->addAction([weakSelf](ui::Control& sender, const ui::Event*) {
                if (auto self = weakSelf.lock())
                    static_cast<DBRootViewController&>(*self).addAccessoryViewButtonTapped(static_cast<ui::Button&>(sender));
            }, ui::ControlEventTouchDown);
            cell->setAccessoryView(add);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        }
        cell->textLabel().setTextColor(gfx::Color::black());
        cell->textLabel().setLineBreakMode(gfx::LineBreak::TruncateMiddle);
    }
    // Set on reused cells too, as the font size may have changed since the cell was made.
    cell->textLabel().setFont(ListRowFont());
    cell->textLabel().setText(item.fileName());
    if (item.isDirectory()) {
        float side = mRowHeight;
        cell->imageView().setImage(ListFolderImage()->scaledToFit({side, side})->tinted(gfx::Color::black()));
    } else if (auto* add = dynamic_cast<ui::Button*>(cell->accessoryView().get())) {
        // A reused cell brings along the button state of its previous row, so the state is set
        // afresh each time. Tapped files are remembered by name and not by row, so a new listing
        // in another order still disables the right ones.
        add->setEnabled(mTappedFiles.count(item.fileName()) == 0);
    }
    return cell;
}

// Selecting a row opens folders only; a file row does nothing here, as importing is left to its
// add button.
void DBRootViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    try {
        if (!mFilesInDir || ip.row < 0 || static_cast<size_t>(ip.row) >= mFilesInDir->size()) return;
        const DirContent& item = (*mFilesInDir)[static_cast<size_t>(ip.row)];
        if (!item.isDirectory()) return;
        auto next = ui::ViewController::make<DBRootViewController>(
            cloud::AppendCloudPath(mDropBoxFolderPath, item.fileName()), mBottomRootViewController);
        if (auto* nav = navigationController()) nav->pushViewController(next, true);
    } catch (const std::exception& e) {
        std::printf("DBRootViewController didSelectRowAtIndexPath throwed an exception. %s\n", e.what());
    }
}

// Turns a tap into a download: finds the row from the button, works out the local path, starts the
// transfer and shows the progress alert.
void DBRootViewController::addAccessoryViewButtonTapped(ui::Button& button)
{
    // Disabled at once so that a second tap cannot start the same download again; the name put
    // into mTappedFiles below keeps it so when the cell is redrawn.
    button.setEnabled(false);
    // The button does not know its row, so the superviews are climbed until a cell turns up.
    // Without one the pointer ends as null and the test below returns.
    ui::View* v = &button;
    while (v && !dynamic_cast<ui::TableViewCell*>(v)) v = v->superview();
    auto* cell = static_cast<ui::TableViewCell*>(v);
    if (!cell || !mTable || !mFilesInDir) return;
    auto ip = mTable->indexPathForCell(*cell);
    if (!ip || static_cast<size_t>(ip->row) >= mFilesInDir->size()) return;
    mTable->selectRowAtIndexPath(*ip, false, ui::TableViewScrollPosition::None);

    const std::string name = (*mFilesInDir)[static_cast<size_t>(ip->row)].fileName();
    mTappedFiles.insert(name);
    // The name came from the server: only a single safe name in the bottom browser's folder is written.
    std::optional<std::string> local;
    if (cloud::IsSafeNameComponent(name) && mBottomRootViewController.currentPath)
        local = PathInFolder(mBottomRootViewController.currentPath(), name);
    // Remembers the latest tapped file by its remote path. Several downloads may run at once, and
    // the callbacks compare against this path to decide whether the progress alert concerns them.
    mCurrentFilePath = cloud::AppendCloudPath(mDropBoxFolderPath, name);
    if (!local) {
        displayError({cloud::WebDavErrorKind::InvalidPath});
        return;
    }
    restClient().loadFile(mCurrentFilePath, *local, [](const std::string& taken) { return MakeUniqueFilePath(taken, "-"); });
    presentImportSheet();
}

void DBRootViewController::presentImportSheet()
{
    ui::ViewController* root = windowRootViewController();
    if (!root) return;
    // One alert at most is open: a new import takes the place of the earlier one's alert, while
    // the earlier download carries on.
    closeImportProgressAlert();
    mMyImportProgressAlert = MyProgressAlert::make(0);
    mMyImportProgressAlert->setTopLabelText(fnd::Localized("Importing file..."));
    std::weak_ptr<ViewController> weakSelf = shared_from_this();
    mMyImportProgressAlert->showCenteredOnScreen(*root->view(), [weakSelf](MyProgressAlert& alert) {
        // The alert goes; the download goes on and its file still arrives.
        auto keep = alert.shared_from_this();
        if (auto self = weakSelf.lock()) {
            auto& browser = static_cast<DBRootViewController&>(*self);
            // The member is cleared only if it still refers to this alert; by now a newer import
            // may have put its own there.
            if (browser.mMyImportProgressAlert == keep) browser.mMyImportProgressAlert.reset();
        }
        keep->dismissAnimated(true);
        // The empty task holds the last reference a moment longer, so the alert is not destroyed
        // while its own callback is still running.
        fnd::DispatchQueue::main().after(0.001, [keep] {});
    });
}

void DBRootViewController::closeImportProgressAlert()
{
    if (!mMyImportProgressAlert) return;
    mMyImportProgressAlert->dismissAnimated(true);
    mMyImportProgressAlert.reset();
}

// Progress of earlier downloads is ignored; otherwise the bar would jump between files.
void DBRootViewController::loadProgress(cloud::WebDavClient&, float progress, const std::string& path)
{
    if (mMyImportProgressAlert && path == mCurrentFilePath) mMyImportProgressAlert->setProgress(progress);
}

// A finished earlier file leaves the alert of the latest one open, but its folder is rescanned all
// the same. The folder is taken from the path actually written: "/Songs/Gig.mid" gives a rescan of
// "/Songs".
void DBRootViewController::loadedFile(cloud::WebDavClient&, const std::string& localPath, const std::string& path)
{
    if (path == mCurrentFilePath) closeImportProgressAlert();
    if (mBottomRootViewController.rescan) mBottomRootViewController.rescan(fnd::DeletingLastPathComponent(localPath));
}

// The error is shown for any failed file, while the alert closes only when the failed file is the
// latest one.
void DBRootViewController::loadFileFailed(cloud::WebDavClient&, const std::string& path, const cloud::WebDavError& error)
{
    if (path == mCurrentFilePath) closeImportProgressAlert();
    displayError(error);
}

// Opens the browser at the account's root. Returns null, with nothing pushed, when there is no
// shared session, so callers must test the result.
std::shared_ptr<DBRootViewController> PushCloudStorageBrowser(ui::NavigationController& navigation,
                                                              std::function<std::string()> currentPath,
                                                              std::function<void(const std::string& folder)> rescan)
{
    if (!cloud::WebDavSession::sharedSession()) {
        std::printf("PushCloudStorageBrowser()  no cloud-storage session was set up\n");
        return nullptr;
    }
    // The top screen has to be read before the push; afterwards it would be the browser itself,
    // and Done would have nowhere to return to.
    DBBottomBrowser bottom{navigation.topViewController(), std::move(currentPath), std::move(rescan)};
    auto browser = ui::ViewController::make<DBRootViewController>("/", std::move(bottom));
    navigation.pushViewController(browser, true);
    return browser;
}
