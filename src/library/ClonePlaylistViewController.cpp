#include "library/ClonePlaylistViewController.h"

#include "library/AllPlaylistsViewController.h"
#include "library/CloudPlaylistMirror.h"
#include "library/LibraryPaths.h"
#include "library/PlaylistFile.h"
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
}

void ClonePlaylistViewController::close() { dismissViewController(true); }

int ClonePlaylistViewController::numberOfRowsInSection(ui::TableView&, int)
{
    const auto list = currentList();
    return list ? static_cast<int>(list->fileArray()->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> ClonePlaylistViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    auto cell = tv.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    if (const auto list = currentList(); list && size_t(ip.row) < list->fileArray()->size())
        cell->textLabel().setText(fnd::MakeValidUtf8(PlaylistDisplayName(list->fileArray()->at(size_t(ip.row)))));
    return cell;
}

void ClonePlaylistViewController::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const auto list = currentList();
    if (!list || ip.row < 0 || ip.row >= numberOfRowsInSection(tv, 0)) return;
    const std::string source = list->fileArray()->at(size_t(ip.row));
    if (!PlaylistFileExists(source)) {
        ShowOKAlert(fnd::Localized("This playlist doesn't exist."), "");
        return close();
    }
    const std::string folder = fnd::Sandbox::preferencesPath();
    const std::string target = MakeUniqueFilePath(
        folder + "/" + fnd::DeletingPathExtension(source) + "-cloned." + fnd::PathExtension(source), "-");
    const std::string clone = fnd::LastPathComponent(target);
    fnd::FileError error;
    if (!IsValidPlaylistFileName(clone) || !fnd::FileManager::copyItem(folder + "/" + source, target, &error)) {
        ShowOKAlert(fnd::Localized("Failed to clone/copy file."),
                    error.message.empty() ? fnd::Localized("This playlist name is too long. Please use a shorter name.")
                                          : error.message);
        return close();
    }
    list->addNewPlaylist(clone);
    list->save();
    if (auto lists = mAllPlaylistsViewController.lock()) lists->storeInCloud(kPlaylistCreated, clone, std::nullopt);
    StorePlaylistInCloud(clone, ORVPlaylist(target));
    close();
    fnd::NotificationCenter::defaultCenter().post(kReloadTableViewNotification, nullptr);
}
