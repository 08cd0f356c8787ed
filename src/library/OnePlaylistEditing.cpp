// The open playlist's bar buttons: editing with deleting and reordering,
// shrink mode, clearing "Recently Played", adding songs through the file
// browser in add mode (a modal picker on the phone, a popover on the pad).

#include "library/OnePlaylistViewController.h"

#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/PlaylistFile.h"
#include "library/PlaylistSorting.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AppSettings.h"
#include "widgets/MyORVUINavigationController.h"

namespace {

const gfx::Color kEditingDoneTint = gfx::Color::rgb255(11, 152, 245);
const gfx::Color kShrinkOnTint = gfx::Color::rgb255(56, 157, 57);
constexpr float kAddPopoverWidth = 600;

// "green_alpha_2_25": the shrink button's background while shrink mode is on.
std::shared_ptr<const gfx::Image> ShrinkOnBackground()
{
    // Drawn on the first call and kept for the later ones, since the bar buttons are built again
    // on each change of mode. The rectangle of 23 in a canvas of 25 leaves a margin of one point
    // on each side.
    static const std::shared_ptr<const gfx::Image> image = [] {
        gfx::ImageContext ic({25, 25}, 2);
        gfx::Context& cx = ic.context();
        cx.beginPath();
        cx.addRoundedRect({1, 1, 23, 23}, 6);
        cx.setFillColor(gfx::Color::rgb255(56, 157, 57, 0.25f));
        cx.fillPath();
        return std::shared_ptr<const gfx::Image>(ic.makeImage()->stretchable(12, 7));
    }();
    return image;
}

} // namespace

// Builds the right-hand items anew from the present state, so whatever changes the editing or
// shrink state has to call it again. "Recently Played" returns before `editing` is looked at and
// so gets no Edit button.
void OnePlaylistViewController::addNavigationRightBarButtons(bool editing)
{
    auto search = ui::BarButtonItem::system(ui::BarButtonSystemItem::Search, [this](ui::BarButtonItem&) { searchBarAction(); });
    if (mbIsRecentlyPlayedList) {
        auto clear = ui::BarButtonItem::titled(fnd::Localized("Clear"), ui::BarButtonItemStyle::Plain,
                                               [this](ui::BarButtonItem&) { clearButtonClicked(); });
        navigationItem().setRightBarButtonItems({clear, search});
        return;
    }
    if (!editing) {
        navigationItem().setRightBarButtonItems(
            {ui::BarButtonItem::system(ui::BarButtonSystemItem::Edit, [this](ui::BarButtonItem&) { editAction(); }), search});
        return;
    }
    auto done = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { editAction(); });
    done->setStyle(ui::BarButtonItemStyle::Done);
    done->setTintColor(kEditingDoneTint);
    auto shrink = ui::BarButtonItem::titled(fnd::Localized(ui::Device::current().isPad() ? "Auto Shrink" : "Shrink"),
                                            ui::BarButtonItemStyle::Plain,
                                            [this](ui::BarButtonItem&) { shrinkPlaylistAction(); });
    shrink->setTag(kShrinkPlaylistButtonTag);
    if (mbShrinkPlaylist) {
        shrink->setTintColor(kShrinkOnTint);
        shrink->setBackgroundImage(ShrinkOnBackground(), ui::ControlStateNormal, ui::BarMetrics::Default);
    }
    auto add = ui::BarButtonItem::system(ui::BarButtonSystemItem::Add, [this](ui::BarButtonItem&) { addAction(); });
    navigationItem().setRightBarButtonItems({done, shrink, add});
}

// Serves both Edit and Done. While the song picker's popover is open, a tap just closes it and
// finishes the adding; the editing state stays as it is, and a second tap is needed to leave it.
void OnePlaylistViewController::editAction()
{
    if (mCurrentPopover && mCurrentPopover->isPopoverVisible()) {
        mCurrentPopover->dismissPopoverAnimated(true);
        mCurrentPopover.reset();
        mMyAddFilesNavController.reset();
        doStuffAfterAllFilesAdded();
        return;
    }
    // Deleting and moving rows correct the current row but not the queued index path, so a row of
    // this playlist waiting in the queue is given up before the rows can change under it.
    if ((gWhenSongEnds == 3 || gWhenSongEnds == 5) && gFileInQueue && gFileInQueue->controller() == this &&
        gFileInQueue->indexPath())
        endQueue();
    const bool editing = !mTable->isEditing();
    mTable->setEditing(editing, true);
    // Several rows are highlighted (the current and the queued song) only outside editing.
    mTable->setAllowsMultipleSelection(!editing && mbSupportsMultipleSelection);
    addNavigationRightBarButtons(editing);
    if (editing) return;
    // A current row without a cell at the moment is left alone, so that leaving the editing mode
    // does not force a row that is out of view.
    if (validateCurIndexPath() && mTable->cellForRowAtIndexPath(ToUiIndexPath(mCurrentIndexPath)))
        mySelectRowForTableView(*mTable, ToUiIndexPath(mCurrentIndexPath), true, ui::TableViewScrollPosition::None);
    // Called by hand so that the row numbers are right after moves and deletions. The method
    // ignores its row argument and does nothing when the flag is already clear.
    if (mbDidMoveOrDeleteSong) didEndEditingRowAtIndexPath(*mTable, ToUiIndexPath(mCurrentIndexPath));
}

// The tint and background are chosen while the buttons are built, so the flag is flipped first and
// the whole set is then made again.
void OnePlaylistViewController::shrinkPlaylistAction()
{
    mbShrinkPlaylist = !mbShrinkPlaylist;
    navigationItem().setRightBarButtonItems({});
    addNavigationRightBarButtons(isEditing());
}

void OnePlaylistViewController::clearButtonClicked()
{
    // Besides the songs, all that refers to them has to go: the engine must not ask an empty list
    // for the next song, and the rows remembered for random play would stand for songs added
    // later.
    auto clear = [this] {
        files().clear();
        savePlaylistAndMirror();
        if (mySynthEngine && mySynthEngine->playlistOwner() == this) mySynthEngine->setPlaylistOwner(nullptr);
        mCurrentIndexPath = {0, 0};
        mRandomFilesSet.clear();
        if (mTable) mTable->reloadData();
    };
    // Before system version 8 there is no question, and the list is cleared at once.
    if (!ui::Device::current().systemVersionAtLeast("8")) return clear();
    auto alert = ui::AlertController::make(fnd::Localized("Clear list?"), "", ui::AlertControllerStyle::Alert);
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // `clear` holds a bare `this`, while the alert may still be answered after this screen has
    // gone. The weak pointer is what tells whether it may run.
    alert->addAction(ui::AlertAction::make(fnd::Localized("OK"), ui::AlertActionStyle::Default, [weakSelf, clear](ui::AlertAction&) {
        if (weakSelf.lock()) clear();
    }));
    alert->addAction(ui::AlertAction::make(fnd::Localized("Cancel"), ui::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// ------------------------------------------------------------------ adding songs

void OnePlaylistViewController::addAction()
{
    // On the pad a tap on Add while the popover is open changes nothing. The browser gets this
    // screen as its add-mode owner, and hands the chosen songs back through addCollectedFile.
    const bool pad = ui::Device::current().isPad();
    if (pad && mCurrentPopover && mCurrentPopover->isPopoverVisible()) return;
    auto browser = ui::ViewController::make<FilesViewController>(fnd::Sandbox::documentsPath(), addModeOwner());
    if (!pad) {
        auto navigation = ui::ViewController::make<MyORVUINavigationController>(browser);
        // A weak reference: the presentation keeps the picker alive, and a lock that fails later
        // means that it has gone.
        mMyAddFilesNavController = navigation;
        presentViewController(navigation, true);
        return;
    }
    auto navigation = ui::ViewController::make<ui::NavigationController>(browser);
    mMyAddFilesNavController = navigation;
    mCurrentPopover = std::make_shared<ui::PopoverController>(navigation);
    // This shared pointer points at the delegate base but counts as ownership of the whole screen,
    // so a weak copy of it expires together with the screen.
    mCurrentPopover->setDelegate(std::shared_ptr<ui::PopoverControllerDelegate>(
        shared_from_this(), static_cast<ui::PopoverControllerDelegate*>(this)));
    mCurrentPopover->setPopoverContentSize({kAddPopoverWidth, view()->bounds().height()});
    // The popover's arrow needs the bar button itself. The items are rebuilt on each mode change,
    // so the Add button is looked up among those shown now.
    for (const auto& item : navigationItem().rightBarButtonItems())
        if (item->systemItem() == ui::BarButtonSystemItem::Add) {
            mCurrentPopover->presentPopoverFromBarButtonItem(*item, ui::PopoverArrowAny, true);
            return;
        }
}

// Handed out weakly, so an open browser does not keep the playlist screen alive.
std::weak_ptr<FilesAddModeOwner> OnePlaylistViewController::addModeOwner()
{
    return std::shared_ptr<FilesAddModeOwner>(shared_from_this(), static_cast<FilesAddModeOwner*>(this));
}

// Changes the list in memory alone. Sorting, showing and saving wait for doStuffAfterAllFilesAdded
// when the picker closes, so many songs cost one save. A song chosen twice is added twice, and
// without a file array it is dropped.
void OnePlaylistViewController::addCollectedFile(const std::string& relativePath)
{
    // Only what a browser of Documents can give: a safe path inside it.
    if (mPlayList->fileArray()) mPlayList->fileArray()->push_back(relativePath);
}

// Opens a subfolder inside the picker's own navigation stack, with the same owner, so songs from
// any depth reach this playlist.
void OnePlaylistViewController::pushNewVCInAddMode(const std::string& folderPath)
{
    auto navigation = mMyAddFilesNavController.lock();
    if (!navigation) return;
    navigation->pushViewController(ui::ViewController::make<FilesViewController>(folderPath, addModeOwner()), true);
}

// Closes the picker in the way it was opened: the popover on the pad, the modal presentation
// otherwise. Both ways end in the same sort, reload and save.
void OnePlaylistViewController::handleDismissedModalViewController()
{
    if (mCurrentPopover && mCurrentPopover->isPopoverVisible()) {
        mCurrentPopover->dismissPopoverAnimated(true);
        mCurrentPopover.reset();
    } else {
        dismissViewController(true);
    }
    mMyAddFilesNavController.reset();
    doStuffAfterAllFilesAdded();
}

// The popover has closed by itself here, so there is nothing to dismiss, but the songs collected
// so far still have to be sorted and saved.
void OnePlaylistViewController::popoverControllerDidDismissPopover(ui::PopoverController&)
{
    mCurrentPopover.reset();
    mMyAddFilesNavController.reset();
    doStuffAfterAllFilesAdded();
}

// Sorting comes first so that the table and the stored playlist both get the final order.
void OnePlaylistViewController::doStuffAfterAllFilesAdded()
{
    sortPlaylist();
    if (mTable) mTable->reloadData();
    savePlaylistAndMirror();
}
