/*
 * Copies the tapped playlist's file under a free name and adds that name to the list screen's
 * list. The rows come from mShown, a snapshot of names, while changes go to the list fetched
 * through currentList() at the moment of the tap. After the copy the list is saved, two cloud
 * records are stored, and a reload notification makes the list screen read the saved list.
 */
#include "library/ClonePlaylistViewController.h"

#include "library/AllPlaylistsViewController.h"
#include "library/CloudPlaylistMirror.h"
#include "library/LibraryPaths.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "util/SandboxPaths.h"
#include "util/SimpleAlerts.h"

#include <algorithm>

namespace {
constexpr const char* kCellIdentifier = "ClonePlaylistCell";
}

ClonePlaylistViewController::ClonePlaylistViewController(std::weak_ptr<AllPlaylistsViewController> lists)
    : mAllPlaylistsViewController(std::move(lists))
{
}

std::shared_ptr<ORVAllPlaylists> ClonePlaylistViewController::currentList() const
{
    auto lists = mAllPlaylistsViewController.lock();
    return lists ? lists->sharedAllPlaylists() : nullptr;
}

ClonePlaylistViewController::~ClonePlaylistViewController()
{
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void ClonePlaylistViewController::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Plain);
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void ClonePlaylistViewController::viewDidLoad()
{
    setTitle(fnd::Localized("Clone Playlist"));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::system(ui::BarButtonSystemItem::Cancel, [this](ui::BarButtonItem&) { close(); }));
    mTable->setBackgroundColor(gfx::Color::white());
    reloadPlaylists();
}

void ClonePlaylistViewController::reloadPlaylists()
{
    const auto list = currentList();
    // The names are copied, so the row count and the tapped name agree with what is on screen even
    // after the list screen swaps its list object.
    mShown = list ? *list->fileArray() : std::vector<std::string>{};
    if (mTable) mTable->reloadData();
}

void ClonePlaylistViewController::close() { dismissViewController(true); }

int ClonePlaylistViewController::numberOfRowsInSection(ui::TableView&, int) { return static_cast<int>(mShown.size()); }

std::shared_ptr<ui::TableViewCell> ClonePlaylistViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    auto cell = tv.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    if (ip.row >= 0 && size_t(ip.row) < mShown.size())
        cell->textLabel().setText(fnd::MakeValidUtf8(PlaylistDisplayName(mShown[size_t(ip.row)])));
    return cell;
}

void ClonePlaylistViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    const auto list = currentList();
    if (!list || ip.row < 0 || size_t(ip.row) >= mShown.size()) return;
    const std::string source = mShown[size_t(ip.row)];
    const auto& listed = *list->fileArray();
    // The snapshot may be older than the list, so the name must still be listed and its file
    // present before anything is copied.
    if (std::find(listed.begin(), listed.end(), source) == listed.end() || !PlaylistFileExists(source)) {
        ShowOKAlert(fnd::Localized("This playlist doesn't exist."), "");
        return close();
    }
    const std::string folder = fnd::Sandbox::preferencesPath();
    // "Gig.playlist" is split into "Gig" and "playlist" and becomes "Gig-cloned.playlist". Files
    // on disk decide whether a name is free, not the list's entries.
    const std::string target =
        MakeUniqueFilePath(folder + "/" + fnd::DeletingPathExtension(source) + "-cloned." + fnd::PathExtension(source), "-",
                           PlaylistFileExistsAt);
    const std::string clone = fnd::LastPathComponent(target);
    std::string error;
    if (!IsValidPlaylistFileName(clone) || !CopyPlaylistFile(folder + "/" + source, target, &error)) {
        // The error text is empty when the name check refused the clone and no copy was tried; the
        // message about length stands for that case.
        ShowOKAlert(fnd::Localized("Failed to clone/copy file."),
                    error.empty() ? fnd::Localized("This playlist name is too long. Please use a shorter name.") : error);
        return close();
    }
    list->addNewPlaylist(clone);
    list->save();
    // This record must go before the one with the songs: a receiving device makes an empty file
    // for "created", and would wipe songs that had arrived earlier.
    if (auto lists = mAllPlaylistsViewController.lock()) lists->storeInCloud(kPlaylistCreated, clone, std::nullopt);
    StorePlaylistInCloud(clone, ORVPlaylist(target));
    close();
    // Posted after save(), because the list screen answers by reading the list file again.
    fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotification, nullptr);
}
