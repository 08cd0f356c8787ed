/*
 * Shows the saved playlist names as table rows and turns taps, swipes, drags and dialog answers
 * into changes of that list and of the playlist files. The rows are read straight from
 * mAllPlaylists, so a handler changes that array first and the table afterwards. A change runs
 * from the playlist file to the list in memory, save(), the cloud record, the table and an open
 * clone picker. Typed names come back later through alertViewClickedButtonAtIndex, which picks the
 * handler by the alert's tag. A reload notification replaces the list object with one read from
 * disk, dropping what was not saved.
 */
#include "library/AllPlaylistsViewController.h"

#include "library/ClonePlaylistViewController.h"
#include "library/LibraryPaths.h"
#include "library/ListRowMetrics.h"
#include "library/OnePlaylistViewController.h"
#include "library/PlaylistNames.h"
#include "library/PlaylistStore.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "shell/OrvantaAppDelegate.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"
#include "widgets/MyORVUINavigationController.h"

#include <cstdio>
#include <exception>

namespace {

constexpr const char* kCellIdentifier = "PlaylistCell";
const gfx::Color kBarTint = gfx::Color::white(200 / 255.0f);
const gfx::Color kEditingDoneTint = gfx::Color::rgb255(11, 152, 245);

// An alert without a text field gives empty text, so the answer handlers need no null check of
// their own.
std::string TypedText(MyCustomAlertView& alert)
{
    ui::TextField* field = alert.textFieldAtIndex(0);
    return field ? field->text() : std::string();
}

} // namespace

std::string PlaylistDisplayName(const std::string& fileName)
{
    // Only one extension comes off: "Gig.v2.playlist" gives "Gig.v2". A name without a playlist
    // extension is shown whole, dots included.
    return ORVPlaylist::hasValidPathExtension(fileName) ? fnd::DeletingPathExtension(fileName) : fileName;
}

bool PlaylistFileExists(const std::string& fileName)
{
    // The name is checked before it becomes part of a path, so a list entry that is no valid
    // playlist name counts as missing and the disk is not asked.
    return IsValidPlaylistFileName(fileName) && PlaylistFileExistsAt(fnd::Sandbox::preferencesPath() + "/" + fileName);
}

AllPlaylistsViewController::AllPlaylistsViewController()
    : mAllPlaylists(std::make_shared<ORVAllPlaylists>(ORVAllPlaylists::openStandard()))
{
}

AllPlaylistsViewController::~AllPlaylistsViewController()
{
    // Alerts and the table hold plain pointers to this screen and may outlive it while someone
    // else owns them, so each is cut loose here. Alerts already gone fail to lock and are skipped.
    for (const auto& weak : mOpenAlerts)
        if (auto alert = weak.lock()) alert->setDelegate(nullptr);
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void AllPlaylistsViewController::storeInCloud(AllPlaylistsSubType operation, const std::optional<std::string>& newFileName,
                                              const std::optional<std::string>& oldFileName)
{
    // The switch is tested before shared(), because shared() creates the mirror and opens the
    // default store on first use. Which names are passed depends on the operation: created has the
    // new one, deleted the old one, renamed both, reordered neither.
    if (CloudPlaylistMirror::syncEnabled())
        CloudPlaylistMirror::shared().storeInCloud(*mAllPlaylists, operation, newFileName, oldFileName);
}

// ------------------------------------------------------------------ view

void AllPlaylistsViewController::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Plain);
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void AllPlaylistsViewController::viewDidLoad()
{
    mAppDelegate = OrvantaAppDelegate::shared();
    mOrvantaViewController = mAppDelegate ? mAppDelegate->viewController().get() : nullptr;
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->navigationBar().setBarTintColor(kBarTint);
        navigation->navigationBar().setTranslucent(false);
    }
    setTitle(fnd::Localized("Playlists"));
    configureRightBarButtons(false);
    mTable->setBackgroundColor(gfx::Color::white());
    // Renaming starts with a tap on a row in editing mode, so without this didSelectRowAtIndexPath
    // would not get those taps.
    mTable->setAllowsSelectionDuringEditing(true);
    // The callback captures this screen, so the token is kept in a member and the observation is
    // tied to the screen's life.
    mReloadObservation = fnd::NotificationCenter::defaultCenter().addObserver(
        kReloadTableViewNotification, nullptr, [this](const fnd::Notification&) { reloadTableViewNotification(); });
}

void AllPlaylistsViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Coming back from a playlist: its row no longer shows as chosen.
    if (auto selected = mTable->indexPathForSelectedRow()) mTable->deselectRowAtIndexPath(*selected, animated);
}

void AllPlaylistsViewController::reloadTableViewNotification()
{
    // A new object takes the old one's place, and a holder of the earlier shared_ptr keeps the
    // outdated list. That is why the picker asks for the list anew at each use and is told last,
    // once the new one is in place.
    mAllPlaylists = std::make_shared<ORVAllPlaylists>(ORVAllPlaylists::openStandard());
    if (mTable) mTable->reloadData();
    tellClonePicker();
}

void AllPlaylistsViewController::tellClonePicker()
{
    if (auto picker = mClonePicker.lock()) picker->reloadPlaylists();
}

void AllPlaylistsViewController::configureRightBarButtons(bool editing)
{
    if (!editing) {
        navigationItem().setRightBarButtonItems(
            {ui::BarButtonItem::system(ui::BarButtonSystemItem::Edit, [this](ui::BarButtonItem&) { editAction(); })}, true);
        return;
    }
    auto done = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { editAction(); });
    done->setStyle(ui::BarButtonItemStyle::Done);
    done->setTintColor(kEditingDoneTint);
    auto make = ui::BarButtonItem::titled(fnd::Localized("New"), ui::BarButtonItemStyle::Plain,
                                          [this](ui::BarButtonItem&) { newPlaylistAction(); });
    auto clone = ui::BarButtonItem::titled(fnd::Localized("Clone"), ui::BarButtonItemStyle::Plain,
                                           [this](ui::BarButtonItem&) { clonePlaylistAction(); });
    navigationItem().setRightBarButtonItems({done, make, clone}, true);
}

void AllPlaylistsViewController::editAction()
{
    // The Edit and Done buttons both come here: the table's present state decides the direction,
    // and the buttons are rebuilt to match the new one.
    const bool editing = !mTable->isEditing();
    configureRightBarButtons(editing);
    mTable->setEditing(editing, true);
    if (!editing) mAllPlaylists->save();
}

void AllPlaylistsViewController::presentAlert(const std::string& title) { PresentOKAlert(*this, title, ""); }

// ------------------------------------------------------------------ rows

const std::string& AllPlaylistsViewController::entryAt(int row) const { return mAllPlaylists->fileArray()->at(size_t(row)); }

int AllPlaylistsViewController::numberOfRowsInSection(ui::TableView&, int)
{
    return static_cast<int>(mAllPlaylists->fileArray()->size());
}

// Gives an empty key for a row outside the list, where entryAt would throw std::out_of_range.
std::string AllPlaylistsViewController::keyForRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    const auto* names = mAllPlaylists->fileArray();
    return names && ip.row >= 0 && static_cast<size_t>(ip.row) < names->size() ? (*names)[static_cast<size_t>(ip.row)] : std::string();
}

// Finds where a playlist's row stands after the list was reread or reordered, so that a row is
// followed by its name and not by its number.
std::optional<ui::IndexPath> AllPlaylistsViewController::indexPathForRowKey(ui::TableView&, const std::string& key, ui::IndexPath was)
{
    const auto* names = mAllPlaylists->fileArray();
    return names ? ui::RowHoldingKey(*names, key, was) : std::nullopt;
}

std::shared_ptr<ui::TableViewCell> AllPlaylistsViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    auto cell = tv.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    const std::string& entry = entryAt(ip.row);
    ui::Label& text = cell->textLabel();
    text.setFont(ListRowFont());
    // Cells are reused, so both branches set text and colour; otherwise a row could keep the red
    // of a missing file from its earlier use.
    if (PlaylistFileExists(entry)) {
        // Only the shown text is made valid UTF-8. The entry itself keeps its bytes, since they
        // are what finds the file.
        text.setText(fnd::MakeValidUtf8(PlaylistDisplayName(entry)));
        text.setTextColor(gfx::Color::black());
    } else {
        text.setText(FillPlaceholders(fnd::Localized("%@ (file is missing)"), {fnd::MakeValidUtf8(PlaylistDisplayName(entry))}));
        text.setTextColor(gfx::Color::rgba(1, 0, 0));
    }
    cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    return cell;
}

float AllPlaylistsViewController::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath) { return ListRowHeight(); }

// Row 0 is "Recently Played" and stays first: it can be neither edited, moved nor deleted. The
// handlers below test the row again and do not rely on the table having asked.
bool AllPlaylistsViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath ip) { return ip.row != 0; }

bool AllPlaylistsViewController::canMoveRowAtIndexPath(ui::TableView&, ui::IndexPath ip) { return ip.row != 0; }

ui::TableViewCellEditingStyle AllPlaylistsViewController::editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    return ip.row == 0 ? ui::TableViewCellEditingStyle::None : ui::TableViewCellEditingStyle::Delete;
}

void AllPlaylistsViewController::commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip)
{
    if (style != ui::TableViewCellEditingStyle::Delete || ip.row <= 0 || ip.row >= numberOfRowsInSection(tv, 0)) return;
    try {
        // A copy, not a reference: the erase below shifts the array, while the name is still
        // needed for the cloud record.
        const std::string fileName = entryAt(ip.row);
        if (IsValidPlaylistFileName(fileName))
            RemovePlaylistFile(fnd::Sandbox::preferencesPath() + "/" + fileName);   // a failure is of no matter
        auto& files = *mAllPlaylists->fileArray();
        files.erase(files.begin() + ip.row);
        mAllPlaylists->save();
        storeInCloud(kPlaylistDeleted, std::nullopt, fileName);
        // The table counts its rows again through numberOfRowsInSection, which reads the same
        // array, so the entry must be gone before the row is animated away.
        tv.deleteRowsAtIndexPaths({ip}, ui::TableViewRowAnimation::Fade);
        tellClonePicker();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "AllPlaylistsViewController: deleting row %d: %s\n", ip.row, e.what());
    }
}

void AllPlaylistsViewController::moveRowAtIndexPath(ui::TableView& tv, ui::IndexPath from, ui::IndexPath to)
{
    // The target is the row's index in the finished list, so the entry is taken out first and then
    // put in at that index. With [R, A, B, C], moving row 1 to 3 gives [R, B, C] and then [R, B,
    // C, A]. The clamp to size - 1 keeps the insert position within the shortened array.
    auto& files = *mAllPlaylists->fileArray();
    if (from.row <= 0 || size_t(from.row) >= files.size()) return;
    // Nothing goes above "Recently Played".
    const int target = std::clamp(to.row, 1, static_cast<int>(files.size()) - 1);
    if (target == from.row) {
        // Row 1 dropped on row 0 is clamped back to 1: the list stays as it was, but the table
        // already shows the row at the top and has to be redrawn.
        if (target != to.row) tv.reloadData();
        return;
    }
    std::string moved = std::move(files[size_t(from.row)]);
    files.erase(files.begin() + from.row);
    files.insert(files.begin() + target, std::move(moved));
    mAllPlaylists->save();
    storeInCloud(kPlaylistsReordered, std::nullopt, std::nullopt);
    // A clamped drop leaves the table showing the row where the finger left it, not where the list
    // has it. An unclamped one needs no reload.
    if (target != to.row) tv.reloadData();
    tellClonePicker();
}

void AllPlaylistsViewController::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    if (ip.row < 0 || ip.row >= numberOfRowsInSection(tv, 0)) return;
    if (tv.isEditing()) {
        tv.deselectRowAtIndexPath(ip, true);
        // "Recently Played" keeps its name: the program finds the list of the songs played by it.
        if (ip.row == 0) return;
        // The answer arrives in a later callback that is handed only the alert, so the row is
        // remembered here for answerRename.
        mSelectedRowWhenEditingPlaylistName = ip.row;
        editPlaylistName(ip.row);
        return;
    }
    const std::string fileName = entryAt(ip.row);
    // The file can vanish after its row was drawn, so it is looked for again at the tap.
    if (!PlaylistFileExists(fileName)) {
        tv.deselectRowAtIndexPath(ip, true);
        presentAlert(fnd::Localized("This playlist doesn't exist."));
        return;
    }
    auto playlist = ui::ViewController::make<OnePlaylistViewController>(fileName);
    playlist->setIsRecentlyPlayedList(ip.row == 0);
    if (ui::NavigationController* navigation = navigationController()) navigation->pushViewController(playlist, true);
}

// ------------------------------------------------------------------ dialogs

std::shared_ptr<MyCustomAlertView> AllPlaylistsViewController::askForName(const std::string& title, const std::string& message,
                                                                        int tag)
{
    auto alert = MyCustomAlertView::make(title, message, this, fnd::Localized("Cancel"), {fnd::Localized("OK")});
    // This style gives the alert the text field that TypedText and editPlaylistName ask for at
    // index 0.
    alert->setAlertViewStyle(kMyAlertViewStylePlainTextInput);
    alert->setTag(tag);
    // Kept weakly: the destructor can detach an alert still on screen, and the list does not keep
    // a closed one alive.
    mOpenAlerts.push_back(alert);
    return alert;
}

void AllPlaylistsViewController::newPlaylistAction()
{
    askForName(fnd::Localized("New Playlist"), fnd::Localized("Enter a name for this playlist."), kNewPlaylistAlertTag)
        ->presentWithViewController(*this);
}

void AllPlaylistsViewController::editPlaylistName(int row)
{
    auto alert = askForName(fnd::Localized("Rename playlist"), fnd::Localized("Enter a new playlist name."),
                            kRenamePlaylistAlertTag);
    if (ui::TextField* field = alert->textFieldAtIndex(0)) {
        // The field starts with the name without its extension, as the rows show it.
        field->setText(fnd::MakeValidUtf8(PlaylistDisplayName(entryAt(row))));
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    }
    alert->presentWithViewController(*this);
}

void AllPlaylistsViewController::alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index)
{
    // Cancel changes nothing, whichever dialog it was. Otherwise the tag tells the two dialogs
    // apart, as both have this screen as their delegate.
    if (index == alert.cancelButtonIndex()) return;
    if (alert.tag() == kNewPlaylistAlertTag) answerNewPlaylist(TypedText(alert));
    if (alert.tag() == kRenamePlaylistAlertTag) answerRename(TypedText(alert));
}

void AllPlaylistsViewController::answerNewPlaylist(const std::string& typed)
{
    const PlaylistNameCheck name = CheckTypedPlaylistName(typed);
    // A refusal carries the text for the user. No refusal and no file name either means there is
    // nothing to do, and the dialog ends quietly.
    if (!name.refusal.empty()) return presentAlert(name.refusal);
    if (name.fileName.empty()) return;
    // The extension is taken off because createNewFileNoExt expects a path without one. The file
    // is made before the list is touched, so a name already taken leaves the list as it was.
    if (!ORVPlaylist::createNewFileNoExt(fnd::Sandbox::preferencesPath() + "/" + PlaylistDisplayName(name.fileName)))
        return presentAlert(fnd::Localized("File exists, select another name."));
    mAllPlaylists->addNewPlaylist(name.fileName);
    mAllPlaylists->save();
    storeInCloud(kPlaylistCreated, name.fileName, std::nullopt);
    mTable->reloadData();
    tellClonePicker();
}

void AllPlaylistsViewController::answerRename(const std::string& typed)
{
    const int row = mSelectedRowWhenEditingPlaylistName;
    // The list may have been reread and become shorter while the dialog was open, so the
    // remembered row is checked again. Row 0 is refused here too.
    if (row <= 0 || row >= numberOfRowsInSection(*mTable, 0)) return;
    const PlaylistNameCheck name = CheckTypedPlaylistName(typed);
    if (!name.refusal.empty()) return presentAlert(name.refusal);
    if (name.fileName.empty()) return;
    const std::string oldFileName = entryAt(row);
    // Without this, confirming an unchanged name would find the playlist's own file below and
    // report it as taken.
    if (name.fileName == oldFileName) return;
    const std::string folder = fnd::Sandbox::preferencesPath();
    // Catches the usual clash with its own message before the move is tried.
    if (PlaylistFileExistsAt(folder + "/" + name.fileName))
        return presentAlert(fnd::Localized("File exists, select another name."));
    // Stays empty when the old entry is no valid playlist name, since the move is then not
    // attempted; the alert shows only its title.
    fnd::FileError error;
    // The move never replaces an item: a name taken meanwhile fails here and says so.
    if (!IsValidPlaylistFileName(oldFileName) ||
        !MovePlaylistFile(folder + "/" + oldFileName, folder + "/" + name.fileName, &error)) {
        std::fprintf(stderr, "moveItemAtPath failed in AllPlaylistsViewController error: %s\n", error.message.c_str());
        return PresentOKAlert(*this, fnd::Localized("Failed to rename playlist."), error.message);
    }
    // The new name goes in at the same index, so a renamed playlist keeps its place. This comes
    // after the move, so a failed one leaves the list naming the old file.
    auto& files = *mAllPlaylists->fileArray();
    files.erase(files.begin() + row);
    files.insert(files.begin() + row, name.fileName);
    mAllPlaylists->save();
    storeInCloud(kPlaylistRenamed, name.fileName, oldFileName);
    mTable->reloadData();
    tellClonePicker();
}

void AllPlaylistsViewController::clonePlaylistAction()
{
    if (mAllPlaylists->fileArray()->empty()) return presentAlert(fnd::Localized("Please create at least one playlist."));
    // The picker takes a weak pointer made from shared_from_this(), so this screen must itself be
    // owned by a shared_ptr.
    auto picker = ui::ViewController::make<ClonePlaylistViewController>(
        std::static_pointer_cast<AllPlaylistsViewController>(shared_from_this()));
    // Each side knows the other only weakly, so neither keeps the other alive; tellClonePicker
    // does nothing once the picker has gone.
    mClonePicker = picker;
    auto navigation = ui::ViewController::make<MyORVUINavigationController>(picker);
    navigation->setModalPresentationStyle(ui::Device::current().isPad() ? ui::ModalPresentationStyle::FormSheet
                                                                         : ui::ModalPresentationStyle::FullScreen);
    presentViewController(navigation, true);
}
