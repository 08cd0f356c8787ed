/*
 * Lets the user mark playlists in a modal table and appends one song to each marked one.
 * AddToPlaylistAction checks that there are playlists and a chosen song, then presents the
 * controller with the song's path. Row taps toggle names in gCheckedPlaylists, which outlives the
 * controller, so the next picker opens with the same marks. Done walks the listed playlists, saves
 * each marked one and stores it in the cloud, then shows a short confirmation and closes; Cancel
 * closes without touching any playlist.
 */
#include "library/AddToPlaylistViewController.h"

#include "library/AllPlaylistsViewController.h"
#include "library/BrowserSongChoice.h"
#include "library/CloudPlaylistMirror.h"
#include "library/FilesViewController.h"
#include "library/PlaylistFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"
#include "widgets/MyInfoOnlyAlertView.h"
#include "widgets/MyORVUINavigationController.h"

namespace {

constexpr const char* kCellIdentifier = "AddToPlaylistCell";
constexpr double kConfirmationSecondsForOne = 0.5;
constexpr double kConfirmationSecondsForMore = 1.0;

// Searches the right buttons before the left ones and gives null when no button has the tag.
ui::BarButtonItemRef ItemWithTag(ui::NavigationItem& item, int tag)
{
    for (const auto* items : {&item.rightBarButtonItems(), &item.leftBarButtonItems()})
        for (const auto& b : *items)
            if (b->tag() == tag) return b;
    return nullptr;
}

} // namespace

std::set<std::string> gCheckedPlaylists;

AddToPlaylistViewController::AddToPlaylistViewController(std::string fileName) : mFileName(std::move(fileName)) {}

// The table is shared and holds this controller as data source and delegate. Both are cleared so
// that a table living longer does not call a destroyed object; mTable is null if the view was
// never loaded.
AddToPlaylistViewController::~AddToPlaylistViewController()
{
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void AddToPlaylistViewController::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Plain);
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void AddToPlaylistViewController::viewDidLoad()
{
    setTitle(fnd::Localized("Add to Playlist"));
    auto done = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneAction(); });
    done->setStyle(ui::BarButtonItemStyle::Done);
    done->setTag(kAddToPlaylistDoneTag);
    auto cancel = ui::BarButtonItem::system(ui::BarButtonSystemItem::Cancel, [this](ui::BarButtonItem&) { cancelAction(); });
    cancel->setTag(kAddToPlaylistCancelTag);
    auto clear = ui::BarButtonItem::titled(fnd::Localized("Clear"), ui::BarButtonItemStyle::Plain,
                                           [this](ui::BarButtonItem&) { clearAction(); });
    clear->setTag(kAddToPlaylistClearTag);
    navigationItem().setRightBarButtonItems({done, cancel});
    navigationItem().setLeftBarButtonItem(clear);
    mTable->setBackgroundColor(gfx::Color::white());

    mAllPlaylists = std::make_unique<ORVAllPlaylists>(ORVAllPlaylists::openStandard());
    // Marks of playlists that are gone are dropped; the others stay on their playlists.
    const auto& listed = *mAllPlaylists->fileArray();
    // Names are compared in full, so a renamed playlist loses its mark. This must run before
    // updateButtons, which enables Done and Clear from what is left in the set.
    std::erase_if(gCheckedPlaylists,
                  [&](const std::string& name) { return std::find(listed.begin(), listed.end(), name) == listed.end(); });
    updateButtons();
}

bool AddToPlaylistViewController::isMarked(int row) const
{
    return gCheckedPlaylists.count(mAllPlaylists->fileArray()->at(size_t(row))) != 0;
}

// Done and Clear make sense only with at least one mark, so this is called after every change to
// the set.
void AddToPlaylistViewController::updateButtons()
{
    const bool any = !gCheckedPlaylists.empty();
    for (int tag : {kAddToPlaylistDoneTag, kAddToPlaylistClearTag})
        if (auto item = ItemWithTag(navigationItem(), tag)) item->setEnabled(any);
}

int AddToPlaylistViewController::numberOfRowsInSection(ui::TableView&, int)
{
    // The list is created in viewDidLoad, after the table got its data source in loadView; until
    // then the table has no rows.
    return mAllPlaylists ? static_cast<int>(mAllPlaylists->fileArray()->size()) : 0;
}

std::shared_ptr<ui::TableViewCell> AddToPlaylistViewController::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    auto cell = tv.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    // Text and accessory are set on every call because a reused cell still shows its former row.
    cell->textLabel().setText(fnd::MakeValidUtf8(PlaylistDisplayName(mAllPlaylists->fileArray()->at(size_t(ip.row)))));
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setAccessoryType(isMarked(ip.row) ? ui::TableViewCellAccessory::Checkmark : ui::TableViewCellAccessory::None);
    return cell;
}

void AddToPlaylistViewController::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    if (ip.row < 0 || ip.row >= numberOfRowsInSection(tv, 0)) return;
    const std::string& name = mAllPlaylists->fileArray()->at(size_t(ip.row));
    // erase returns 0 when the name was not marked, and only then is it inserted, so one tap marks
    // and the next unmarks. The reload redraws the checkmarks.
    if (!gCheckedPlaylists.erase(name)) gCheckedPlaylists.insert(name);
    updateButtons();
    tv.reloadData();
}

void AddToPlaylistViewController::clearAction()
{
    gCheckedPlaylists.clear();
    updateButtons();
    mTable->reloadData();
}

void AddToPlaylistViewController::cancelAction() { close(); }

void AddToPlaylistViewController::close() { dismissViewController(true); }

// Appends the song to the end of each marked playlist, even if it is already in there. The marks
// are left as they are, so they show again when the picker is next opened.
void AddToPlaylistViewController::doneAction()
{
    int count = 0;
    for (const std::string& name : *mAllPlaylists->fileArray()) {
        if (!gCheckedPlaylists.count(name)) continue;
        ++count;
        if (!PlaylistFileExists(name)) continue;
        ORVPlaylist playlist(ORVPlaylist::pathForName(PlaylistDisplayName(name)));
        // A playlist without a song list is skipped before the save, so its file is not rewritten.
        if (!playlist.fileArray()) continue;
        playlist.fileArray()->push_back(mFileName);
        playlist.save();
        StorePlaylistInCloud(name, playlist);
    }
    // With nothing marked the alert appears over the picker, which stays open for another try.
    if (count == 0) {
        MyCustomAlertView::make(fnd::Localized("You must select at least one playlist"), "", nullptr, "",
                                {fnd::Localized("OK")})
            ->presentWithViewController(*this);
        return;
    }
    // Only the last path component is shown: "Jazz/Blue.mid" reads as "Blue.mid".
    mInfoOnlyAlertView = ui::AlertView::make<MyInfoOnlyAlertView>(
        "", FillPlaceholders(fnd::Localized("Added\n\n\"%@\"\n\nto\n\n%d playlists"),
                             {fnd::MakeValidUtf8(fnd::LastPathComponent(mFileName)), std::to_string(count)}));
    mInfoOnlyAlertView->show();
    // The delayed block holds the controller weakly: if it is gone before the delay ends, lock
    // gives null and nothing is done. One playlist keeps the message up for 0.5 seconds, three
    // keep it for 1 second.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    fnd::RunLoop::main().performAfter(count == 1 ? kConfirmationSecondsForOne : kConfirmationSecondsForMore, [weakSelf] {
        auto self = std::static_pointer_cast<AddToPlaylistViewController>(weakSelf.lock());
        if (!self) return;
        if (self->mInfoOnlyAlertView) self->mInfoOnlyAlertView->dismissWithClickedButtonIndex(0, true);
        self->mInfoOnlyAlertView.reset();
        self->close();
    });
}

// Each step that cannot go on returns before the picker is made. The playlists' navigation goes
// back to its root even if the user then cancels or no song is chosen.
void AddToPlaylistAction(FilesViewController& browser)
{
    OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
    OrvantaViewController* main = app ? app->viewController().get() : nullptr;
    AllPlaylistsViewController* lists = main ? main->allPlaylistsViewController() : nullptr;
    if (!lists) return;
    // No open playlist stays behind the change.
    if (ui::NavigationController* navigation = main->playlistsNavigationController())
        navigation->popToRootViewController(false);
    if (lists->allPlaylists().fileArray()->empty()) {
        ShowOKAlert(fnd::Localized("Please create at least one playlist."), "");
        return;
    }
    const BrowserSongChoice song = ChooseBrowserSong(browser);
    // Only a missing row is reported here; any other outcome without a song ends quietly.
    if (song.outcome == BrowserSongChoice::Outcome::NoRow) ShowOKAlert(fnd::Localized("Failed to add song."), "");
    if (song.outcome != BrowserSongChoice::Outcome::Song) return;
    auto picker = ui::ViewController::make<AddToPlaylistViewController>(song.relativePath);
    auto navigation = ui::ViewController::make<MyORVUINavigationController>(picker);
    // On a pad the browser itself presents the picker as a form sheet; elsewhere the main view
    // controller presents it.
    if (ui::Device::current().isPad()) {
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
        browser.presentViewController(navigation, true);
    } else {
        main->presentViewController(navigation, true);
    }
}
