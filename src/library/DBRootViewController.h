#pragma once
// The browser of the user's WebDAV server: each screen shows one server
// folder, its folders first, then its MIDI and karaoke files. A folder's row
// pushes the next screen; a file's add button downloads the file, with a
// progress alert, into the folder of the file browser the browser was
// opened from (the bottom browser). The first screen links and unlinks the
// account and shows the server in its title.
//
// The screens use the shared session (cloud::WebDavSession::sharedSession(),
// set up by the application delegate, whose session delegate posts
// kDropBoxHandleOpenURLNotification when a sign-in ends) and one client each.

#include "library/DirContent.h"
#include "platform/cloud/WebDavClient.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "widgets/MyCustomAlertView.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class MyActivityIndicator;
class MyProgressAlert;

namespace cloud {
class WebDavSession;
}
namespace ui {
class BarButtonItem;
class Button;
class NavigationController;
} // namespace ui

// Posted (object nil) by the application delegate when the session's sign-in has ended.
inline constexpr const char* kDropBoxHandleOpenURLNotification = "DropBoxHandleOpenURL";

inline constexpr int kDropBoxUnlinkQuestionTag = 9988;
inline constexpr int kDropBoxUnlinkedNoticeTag = 4567;
inline constexpr int kDropBoxLinkButtonTag = 100;
inline constexpr int kDropBoxRefreshButtonTag = 10;

// What the browser needs of the file browser below it.
struct DBBottomBrowser {
    std::weak_ptr<ui::ViewController> controller;            // Done pops back to it
    std::function<std::string()> currentPath;                 // the folder a download goes into
    std::function<void(const std::string& folder)> rescan;    // after a file arrived in that folder
};

class DBRootViewController : public ORVTableViewControllerWithBlockedActivityView,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate,
                             public MyCustomAlertViewDelegate,
                             public cloud::WebDavClientDelegate {
public:
    // initWithPath:andBottomViewController: for a cloud path ("/" for the top folder).
    DBRootViewController(std::string path, DBBottomBrowser bottom);
    ~DBRootViewController() override;
    std::string className() const override { return "DBRootViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Bar buttons and the add button of a file row.
    void doneButtonClicked();
    void didPressLink();
    void refreshButtonClicked();
    void addAccessoryViewButtonTapped(ui::Button& button);

    void setWorking(bool working);
    void updateButtons();
    // The failure alert, the reason (WebDavErrorText) as its second line.
    void displayError(const cloud::WebDavError& error);
    void presentImportSheet();
    void handleOpenURLNotification();

    // Table.
    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    float heightForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    // Alerts.
    bool implementsDidDismissWithButtonIndex() const override { return true; }
    void alertViewDidDismissWithButtonIndex(MyCustomAlertView& alert, int index) override;

    // Answers of the client.
    void loadedMetadata(cloud::WebDavClient& client, const cloud::WebDavMetadata& metadata) override;
    void metadataUnchanged(cloud::WebDavClient& client, const std::string& path) override;
    void loadMetadataFailed(cloud::WebDavClient& client, const std::string& path, const cloud::WebDavError& error) override;
    void loadedAccountInfo(cloud::WebDavClient& client, const cloud::WebDavAccountInfo& info) override;
    void loadProgress(cloud::WebDavClient& client, float progress, const std::string& path) override;
    void loadedFile(cloud::WebDavClient& client, const std::string& localPath, const std::string& path) override;
    void loadFileFailed(cloud::WebDavClient& client, const std::string& path, const cloud::WebDavError& error) override;

    // For tests and the screens around it.
    const std::string& folderPath() const { return mDropBoxFolderPath; }
    bool isRootFolder() const { return mbIsDropBoxRootFolder; }
    const std::optional<std::vector<DirContent>>& items() const { return mFilesInDir; }
    bool isWorking() const { return working; }
    ui::TableView* tableView() const { return mTable.get(); }
    const std::shared_ptr<MyProgressAlert>& importProgressAlert() const { return mMyImportProgressAlert; }

private:
    cloud::WebDavClient& restClient();
    void listFolder();
    void reloadTable();
    ui::ViewController* windowRootViewController() const;
    void centreActivityIndicator();
    void closeImportProgressAlert();

    std::string mDropBoxFolderPath;
    bool mbIsDropBoxRootFolder = false;
    DBBottomBrowser mBottomRootViewController;
    std::optional<std::vector<DirContent>> mFilesInDir;
    std::string metaDataHash;
    std::shared_ptr<cloud::WebDavSession> mSession;
    std::unique_ptr<cloud::WebDavClient> mRestClient;
    std::shared_ptr<MyProgressAlert> mMyImportProgressAlert;
    std::string mCurrentFilePath;
    bool working = false;
    std::unique_ptr<MyActivityIndicator> mActivityIndicator;
    // Files whose add button was tapped: their buttons stay disabled, also on reused rows.
    std::set<std::string> mTappedFiles;
    std::shared_ptr<ui::TableView> mTable;
    float mRowHeight = 44;
    std::shared_ptr<ui::BarButtonItem> mDoneItem, mLinkItem, mRefreshItem;
    fnd::ObserverToken mReloadObservation, mOpenURLObservation;
};

// The first screen, for the top folder, pushed (animated) on `navigation`
// above its top controller, the file browser it returns to. Null, with a
// printed line, when no session was set up.
std::shared_ptr<DBRootViewController> PushCloudStorageBrowser(ui::NavigationController& navigation,
                                                              std::function<std::string()> currentPath,
                                                              std::function<void(const std::string& folder)> rescan);
