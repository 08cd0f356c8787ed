// Two ways Documents changes under the file lists: the user moves items with
// the move picker, and another program (a file manager, a copy from a
// terminal) changes the tree. The browser waits until the tree has stopped
// changing (a copy arrives in several steps), then rescans its models behind
// a blocking view. A change of the program's own is recognised by what the
// tree holds after it: the watcher calls back once per burst, so counting
// callbacks would let a leftover count swallow the next outside change.

#include "library/FilesViewController.h"

#include "library/MoveFilesViewController.h"
#include "library/ProgramMoves.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "util/SandboxPaths.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"

#include <algorithm>

namespace {

constexpr double kFirstCheckSeconds = 5.0;
constexpr double kNextCheckSeconds = 3.0;
constexpr int kMaxTreeDepth = 64;

int gPreventKQueueMonitoringCount = 0;
// What Documents held right after the program's last own change.
std::optional<std::vector<std::string>> gSnapshotAfterOwnChange;
bool gOwnChangeSnapshotPending = false;

void AddTree(const std::string& folder, const std::string& relative, int depth, std::vector<std::string>& out)
{
    if (depth > kMaxTreeDepth) return;
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names) return;
    for (const auto& name : *names) {
        const std::string path = folder + "/" + name;
        auto attributes = fnd::FileManager::attributesOfItem(path);
        if (!attributes) continue;
        out.push_back(relative + name + "-" + std::to_string(attributes->size));
        if (attributes->isDirectory) AddTree(path, relative + name + "/", depth + 1, out);
    }
}

// Every screen's watch reads the tree on the same callback: once per turn is enough.
const std::vector<std::string>& SnapshotOfThisTurn()
{
    static std::optional<std::vector<std::string>> snapshot;
    if (!snapshot) {
        snapshot = FilesViewController::documentsDirectoryReferenceArray();
        fnd::RunLoop::main().performAfter(0, [] { snapshot.reset(); });
    }
    return *snapshot;
}

std::string MoveErrorText(int failed, int chosen)
{
    return FillPlaceholders(fnd::Localized("Failed to move %d out of %d file(s) or folder(s)"),
                            {std::to_string(failed), std::to_string(chosen)});
}

} // namespace

// ------------------------------------------------------------ own changes

std::vector<std::string> FilesViewController::documentsDirectoryReferenceArray()
{
    std::vector<std::string> snapshot;
    AddTree(DocumentsDirectoryPath(), "", 0, snapshot);
    return snapshot;
}

void FilesViewController::incrementPreventKQueueMonitoring(int count)
{
    gPreventKQueueMonitoringCount += std::max(0, count);
    if (gOwnChangeSnapshotPending) return;
    gOwnChangeSnapshotPending = true;
    // The change is made on this turn; the tree is read once it is done.
    fnd::RunLoop::main().performAfter(0, [] { noteOwnDocumentsChangeEnded(); });
}

void FilesViewController::noteOwnDocumentsChangeEnded()
{
    gOwnChangeSnapshotPending = false;
    gSnapshotAfterOwnChange = documentsDirectoryReferenceArray();
}

void FilesViewController::decrementPreventKQueueMonitoring(int count)
{
    gPreventKQueueMonitoringCount = std::max(0, gPreventKQueueMonitoringCount - std::max(0, count));
}

void FilesViewController::resetPreventKQueueMonitoring()
{
    gPreventKQueueMonitoringCount = 0;
    gSnapshotAfterOwnChange.reset();
}

bool FilesViewController::preventKQueueMonitoring() { return gPreventKQueueMonitoringCount != 0; }

// ------------------------------------------------------------ folder watch

void FilesViewController::kqueueFiredNotification()
{
    const std::vector<std::string>& now = SnapshotOfThisTurn();
    if (gSnapshotAfterOwnChange && now == *gSnapshotAfterOwnChange) {
        // Documents holds what our own change left: the lists show it already.
        decrementPreventKQueueMonitoring(1);
        return;
    }
    if (mbIsCurrentlyExportingFile || mWaitingForDocumentsDirectoryTimeout) return;
    mWaitingForDocumentsDirectoryTimeout = true;
    mLastDocumentsDirectoryReferenceArray = now;
    scheduleDocumentsCheck(kFirstCheckSeconds);
}

void FilesViewController::scheduleDocumentsCheck(double seconds)
{
    if (mDocumentsCheckTimer) mDocumentsCheckTimer->invalidate();
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    mDocumentsCheckTimer = fnd::RunLoop::main().performAfter(seconds, [weakSelf] {
        if (auto self = weakSelf.lock()) static_cast<FilesViewController&>(*self).checkForDocumentsDirectoryChanges();
    });
}

void FilesViewController::checkForDocumentsDirectoryChanges()
{
    mDocumentsCheckTimer.reset();
    const std::vector<std::string>& now = SnapshotOfThisTurn();
    if (now != mLastDocumentsDirectoryReferenceArray) {
        mLastDocumentsDirectoryReferenceArray = now;
        scheduleDocumentsCheck(kNextCheckSeconds);
        return;
    }
    // Settled on a state someone else made: what our own change left no longer stands.
    mWaitingForDocumentsDirectoryTimeout = false;
    mLastDocumentsDirectoryReferenceArray.clear();
    gSnapshotAfterOwnChange.reset();
    if (mOrvantaViewController && mOrvantaViewController->isInSearchMode()) {
        if (mbIsShowingKQueueSearchAlertView) return;
        mbIsShowingKQueueSearchAlertView = true;
        auto alert = MyCustomAlertView::make(fnd::Localized("Cannot update the file content while searching."),
                                             fnd::Localized("Avoid being in search mode while adding or deleting files."),
                                             this, fnd::Localized("OK"), {});
        alert->setTag(kFolderChangedWhileSearchingAlertTag);
        presentQuestion(alert);
        return;
    }
    rescanModelsAfterDelay(mbIsRootFolder);
}

void FilesViewController::rescanModelsAfterDelay(bool withSearchModel)
{
    ui::ViewController* cover = mOrvantaViewController ? static_cast<ui::ViewController*>(mOrvantaViewController) : this;
    if (!baseClassDisplayBlockedActivityView(*cover->view())) return;
    const auto search = withSearchModel && gSearchInEveryFolder && mAppDelegate ? mAppDelegate->searchFilesDataModel() : nullptr;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    std::weak_ptr<ORVFilesDataModel> weakSearch = search;
    fnd::RunLoop::main().performAfter(kReorganizeFilesDelaySeconds, [weakSelf, weakSearch] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto& browser = static_cast<FilesViewController&>(*self);
        browser.baseClassReorganizeFilesWithObject(browser.mFilesDataModel.get());
        if (auto searchModel = weakSearch.lock()) browser.baseClassReorganizeFilesWithObject(searchModel.get());
    });
}

void FilesViewController::updateORVFilesDataModelsAndBlockView()
{
    incrementPreventKQueueMonitoring(1);
    rescanModelsAfterDelay(true);
}

// ------------------------------------------------------------------ moving

void FilesViewController::select_songs_to_move_clicked()
{
    if (ui::NavigationController* navigation = navigationController())
        navigation->pushViewController(ui::ViewController::make<MoveFilesViewController>(mCurrentPath, mFilesDataModel), true);
    mTable->setEditing(false, true);
    mTable->setAllowsMultipleSelection(mbSupportsMultipleSelection);
    resetPreventKQueueMonitoring();
}

void FilesViewController::move_songs_cancelled_clicked()
{
    MoveFilesViewController::setHaveFilesToMove(false);
    addSeveralRightButtonsIsEditing(false);
    resetPreventKQueueMonitoring();
}

void FilesViewController::move_selected_songs_clicked()
{
    const std::vector<std::string> names = MoveFilesViewController::selectdFiles();
    const std::string from = MoveFilesViewController::moveFromDirectory();
    incrementPreventKQueueMonitoring(1);
    int failed = 0;
    std::vector<std::pair<std::string, std::string>> moved;
    for (const std::string& name : names) {
        // Names come from the picker's list; each must stay one item of its folder.
        const auto source = PathInFolder(from, name);
        const auto target = PathInFolder(mCurrentPath, name);
        // Never onto an item that is there already.
        if (!source || !target || !fnd::FileManager::moveItem(*source, *target))
            ++failed;
        else
            moved.emplace_back(*source, *target);
    }
    FollowProgramMoves(moved);
    const int chosen = static_cast<int>(names.size());
    if (failed < chosen) {
        MoveFilesViewController::setHaveFilesToMove(false);
        addSeveralRightButtonsIsEditing(false);
        fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotificationName, nullptr);
    }
    if (failed > 0) presentOKAlert(fnd::Localized("Move Error"), MoveErrorText(failed, chosen));
}
