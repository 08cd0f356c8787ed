// The file browser's bar buttons and its editing mode: deleting, renaming,
// editing a song's sequence name, making folders, and the one answer handler
// of its questions.

#include "library/FilesViewController.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "library/BrowserSongChoice.h"
#include "library/FileInQueue.h"
#include "library/MoveFilesViewController.h"
#include "library/ProgramMoves.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextField.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/TextEncoding.h"
#include "util/FileNameValidation.h"
#include "util/SimpleAlerts.h"

#include <algorithm>

namespace {

const gfx::Color kEditingTint = gfx::Color::rgb255(11, 152, 245);
constexpr int kLeftAddFlag = 1;
constexpr int kLeftExportFlag = 2;
constexpr int kLeftImportFlag = 4;
constexpr size_t kSequenceNameBytes = 200;   // with its terminator

// One set of actions shared by all browsers. As a local static it is built at its first use, so it
// can be installed before a browser exists.
FilesViewController::LeftBarActions& InstalledLeftBarActions()
{
    static FilesViewController::LeftBarActions actions;
    return actions;
}

// Null when the bar does not hold that button at the moment, as the sets of buttons change with
// the mode. The callers treat this as nothing to do.
ui::BarButtonItemRef ItemWithTag(const std::vector<ui::BarButtonItemRef>& items, int tag)
{
    for (const auto& item : items)
        if (item->tag() == tag) return item;
    return nullptr;
}

std::string TypedText(MyCustomAlertView& alert)
{
    ui::TextField* field = alert.textFieldAtIndex(0);
    return field ? field->text() : std::string();
}

// False for an empty name, which the rename answers with a message of its own.
bool IsAllWhiteSpace(const std::string& name) { return !name.empty() && TrimmingWhiteSpace(name).empty(); }

} // namespace

void FilesViewController::setLeftBarActions(LeftBarActions actions) { InstalledLeftBarActions() = std::move(actions); }

const FilesViewController::LeftBarActions& FilesViewController::leftBarActions() { return InstalledLeftBarActions(); }

// ------------------------------------------------------------------ buttons

void FilesViewController::enableEditButton(bool enabled)
{
    // Edit and the Done that replaces it during editing carry the same tag, so this reaches
    // whichever of the two is shown.
    if (auto item = ItemWithTag(navigationItem().rightBarButtonItems(), kFilesEditButtonTag)) item->setEnabled(enabled);
}

void FilesViewController::enableSearchButton(bool enabled)
{
    // The state is kept apart from the button because the bar is rebuilt on each change of mode;
    // the next Search button takes its state from here, also when none is shown now.
    mbIsSearchButtonEnabled_UBER_HACK = enabled;
    if (auto item = ItemWithTag(navigationItem().rightBarButtonItems(), kFilesSearchButtonTag)) item->setEnabled(enabled);
    if (mOrvantaViewController) mOrvantaViewController->setEnableSettingsButton(enabled);
}

void FilesViewController::enableAddAndExportButton(bool enabled)
{
    // The import button is left out: it does not depend on a chosen song.
    for (int tag : {kFilesExportButtonTag, kFilesAddToPlaylistButtonTag})
        if (auto item = ItemWithTag(navigationItem().leftBarButtonItems(), tag)) item->setEnabled(enabled);
}

void FilesViewController::updateAddAndExportButtons() { enableAddAndExportButton(ChooseBrowserSong(*this).outcome == BrowserSongChoice::Outcome::Song); }

void FilesViewController::configureLeftNavigationBarButtons()
{
    const LeftBarActions& actions = leftBarActions();
    // The value is a sum of the three flags. 6 shows import and export (4 + 2), while 8 and above
    // count as 7, which shows all three.
    const int flags = gFilesLeftNavBarDisplayFlags >= 8 ? 7 : gFilesLeftNavBarDisplayFlags;
    std::vector<ui::BarButtonItemRef> items;
    // A button appears only when its flag is set and an action was installed for it. The action is
    // copied into the button, so actions installed later take effect when the bar is configured
    // again.
    auto add = [&](int flag, const std::function<void(FilesViewController&)>& action, ui::BarButtonItemRef item, int tag) {
        if (!(flags & flag) || !action) return;
        item->setTag(tag);
        item->setAction([this, action](ui::BarButtonItem&) { action(*this); });
        items.push_back(std::move(item));
    };
    add(kLeftAddFlag, actions.addToPlaylist, ui::BarButtonItem::system(ui::BarButtonSystemItem::Add),
        kFilesAddToPlaylistButtonTag);
    add(kLeftImportFlag, actions.importFiles, ui::BarButtonItem::system(ui::BarButtonSystemItem::Organize),
        kFilesImportButtonTag);
    add(kLeftExportFlag, actions.exportSong, ui::BarButtonItem::system(ui::BarButtonSystemItem::Action),
        kFilesExportButtonTag);
    navigationItem().setLeftItemsSupplementBackButton(true);
    navigationItem().setLeftBarButtonItems(std::move(items), true);
    // After the items are in the bar, since the update looks them up there by tag. New items start
    // without regard to whether a song is chosen.
    updateAddAndExportButtons();
}

void FilesViewController::configureRightNavigationBarButtonsIsEditing(bool editing) { addSeveralRightButtonsIsEditing(editing); }

// Builds one of three sets of buttons: for a pending move, for editing, or for plain browsing. The
// first two empty the left side and tint their buttons; the third fills the left side again. The
// state of playback and write protection is read once, at the time of building, so a later change
// has to be applied to the buttons or the set built anew.
void FilesViewController::addSeveralRightButtonsIsEditing(bool editing)
{
    const bool pad = ui::Device::current().isPad();
    const bool playing = mySynthEngine && mySynthEngine->isPlaying();
    const bool writable = !isCurrentPathWriteProtected();
    std::vector<ui::BarButtonItemRef> fromRight;
    auto newFolder = [&] {
        auto item = ui::BarButtonItem::titled(fnd::Localized(pad ? "New Folder" : "Folder"), ui::BarButtonItemStyle::Plain,
                                              [this](ui::BarButtonItem&) { create_folder_clicked(); });
        item->setEnabled(writable);
        return item;
    };
    // Tested before `editing`, so a pending move decides the buttons even while the table is in
    // editing mode.
    if (MoveFilesViewController::haveFilesToMove()) {
        navigationItem().setLeftBarButtonItems({}, true);
        auto cancel = ui::BarButtonItem::system(ui::BarButtonSystemItem::Cancel,
                                                [this](ui::BarButtonItem&) { move_songs_cancelled_clicked(); });
        cancel->setStyle(ui::BarButtonItemStyle::Done);
        auto here = ui::BarButtonItem::titled(fnd::Localized("Move Here"), ui::BarButtonItemStyle::Plain,
                                              [this](ui::BarButtonItem&) { move_selected_songs_clicked(); });
        // Moving into the folder the songs come from would change nothing, so the button is
        // disabled there as well as in a write-protected folder.
        here->setEnabled(writable && mCurrentPath != MoveFilesViewController::moveFromDirectory());
        fromRight = {cancel, newFolder(), here};
    } else if (editing) {
        navigationItem().setLeftBarButtonItems({}, true);
        auto done = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { editAction(); });
        done->setStyle(ui::BarButtonItemStyle::Done);
        // The tag of the Edit button, so that enableEditButton finds this one too.
        done->setTag(kFilesEditButtonTag);
        done->setEnabled(!playing);
        auto move = ui::BarButtonItem::titled(fnd::Localized(pad ? "Move Songs" : "Move"), ui::BarButtonItemStyle::Plain,
                                              [this](ui::BarButtonItem&) { select_songs_to_move_clicked(); });
        fromRight = {done, newFolder(), move};
    } else {
        // Leaving a move or the editing mode goes through here, which brings back the left buttons
        // those modes removed.
        configureLeftNavigationBarButtons();
        auto edit = ui::BarButtonItem::system(ui::BarButtonSystemItem::Edit, [this](ui::BarButtonItem&) { editAction(); });
        edit->setTag(kFilesEditButtonTag);
        edit->setEnabled(!playing);
        auto search = ui::BarButtonItem::system(ui::BarButtonSystemItem::Search, [this](ui::BarButtonItem&) { searchBarAction(); });
        search->setTag(kFilesSearchButtonTag);
        search->setEnabled(mbIsSearchButtonEnabled_UBER_HACK);
        fromRight = {edit, search};
    }
    if (MoveFilesViewController::haveFilesToMove() || editing)
        for (const auto& item : fromRight) item->setTintColor(kEditingTint);
    navigationItem().setRightBarButtonItems(std::move(fromRight), true);
}

void FilesViewController::setLeftNavigationBarButtonsStateIsEditing(bool editing)
{
    for (int tag : {kFilesExportButtonTag, kFilesAddToPlaylistButtonTag, kFilesImportButtonTag})
        if (auto item = ItemWithTag(navigationItem().leftBarButtonItems(), tag)) item->setEnabled(!editing);
    // Last, because the loop enables Add and Export together with Import when editing ends;
    // without a song to act on they must be disabled again.
    updateAddAndExportButtons();
}

// Switches between browsing and editing; Edit and Done both call it. The buttons are replaced
// before their states are set, since the states belong to the items then in the bar.
void FilesViewController::editAction()
{
    const bool editing = !isEditing();
    mTable->setEditing(editing, true);
    // Several rows stay selected (the current and the queued one) only outside editing.
    mTable->setAllowsMultipleSelection(mbSupportsMultipleSelection && !editing);
    configureRightNavigationBarButtonsIsEditing(editing);
    setLeftNavigationBarButtonsStateIsEditing(editing);
    // Editing ends the queue, but only one that this browser holds. end() is called without a
    // chooser on purpose: given this browser it would leave the queued row selected.
    if (IsQueueSongEndMode() && gFileInQueue && gFileInQueue->controller() == this && gFileInQueue->indexPath())
        gFileInQueue->end();
    // Comes after the change of mode, so that the row is selected under the selection rule now in
    // force. The check also guards the use of mCurrentIndexPath, which may be empty.
    if (validateCurIndexPath()) mySelectRowForTableView(*mTable, *mCurrentIndexPath, true, ui::TableViewScrollPosition::Middle);
}

// ------------------------------------------------------------------ delete

void FilesViewController::commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip)
{
    // Handles the delete of a row in either the browser's own table or the search results. A file
    // goes at once; a folder goes only after a question, as its contents go with it.
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    const Section& entries = fileArrayForTableView(tv, ip.section);
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= entries.size()) return;
    // A shared pointer and not a reference: it keeps the entry alive while the question is open
    // and lets the answer recognise it.
    const std::shared_ptr<NamePlusAdd> entry = entries[static_cast<size_t>(ip.row)];
    // The second argument tells that the entry comes from the search results, where the file may
    // lie in a folder below the current one.
    const std::string path = completeFileNameFromNamePlusAdd(*entry, !isOwnTable(tv));
    if (!entry->isFolder()) {
        myDeleteRowAtIndexPath(tv, ip, path);
        return;
    }
    auto alert = ui::AlertController::make("", fnd::Localized("Deleting a folder will delete all its content!"),
                                           ui::AlertControllerStyle::Alert);
    // The alert holds its handler for as long as it is shown. Weak references let the browser and
    // the table go away meanwhile, and OK then does nothing.
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    std::weak_ptr<ui::TableView> weakTable = std::static_pointer_cast<ui::TableView>(tv.shared_from_this());
    alert->addAction(ui::AlertAction::make(fnd::Localized("OK"), ui::AlertActionStyle::Destructive,
                                           [weakSelf, weakTable, ip, path, entry](ui::AlertAction&) {
                                               auto self = weakSelf.lock();
                                               auto table = weakTable.lock();
                                               if (!self || !table) return;
                                               auto& browser = static_cast<FilesViewController&>(*self);
                                               // The list may have changed while the question was open.
                                               const Section& now = browser.fileArrayForTableView(*table, ip.section);
                                               // The entry object itself is compared, not its name.
                                               // If a reload put another object in this row, even
                                               // one for a folder of the same name, nothing is
                                               // deleted.
                                               if (ip.row < static_cast<int>(now.size()) && now[size_t(ip.row)] == entry)
                                                   browser.myDeleteRowAtIndexPath(*table, ip, path);
                                           }));
    alert->addAction(ui::AlertAction::make(fnd::Localized("Cancel"), ui::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// Deletes on disk first and touches the lists only when that worked, so a failure leaves the row
// standing and returns false. After that the engine, the list behind the table, the table, and the
// loaded and queued rows are brought up to date in this order.
bool FilesViewController::myDeleteRowAtIndexPath(ui::TableView& table, ui::IndexPath row, const std::string& completeFileName)
{
    // Announced first: the watch must not take this change for someone else's.
    incrementPreventKQueueMonitoring(1);
    fnd::FileError error;
    if (!fnd::FileManager::removeItem(completeFileName, &error)) {
        presentOKAlert(fnd::Localized("Failed to delete file or folder."), error.message);
        return false;
    }
    if (mySynthEngine) mySynthEngine->loadedFileDeleted(completeFileName);
    const std::string& title = mFilesDataModel->keyForSection(row.section);
    // The row must leave the list before the table is told to delete it, because a table view
    // expects its data source to report the new number of rows by then. The browser's own table is
    // backed by the data model, the search results by the filtered lists.
    if (Section* entries = isOwnTable(table) ? mFilesDataModel->objectForKey(title) : nullptr) {
        if (row.row >= 0 && static_cast<size_t>(row.row) < entries->size()) entries->erase(entries->begin() + row.row);
    } else if (auto found = mFilteredDictOfFiles.find(title); found != mFilteredDictOfFiles.end()) {
        if (row.row >= 0 && static_cast<size_t>(row.row) < found->second.size())
            found->second.erase(found->second.begin() + row.row);
    }
    table.deleteRowsAtIndexPaths({row}, ui::TableViewRowAnimation::Fade);
    // Only now do the row numbers hold: once row 2 is gone, the song that was in row 5 is in row
    // 4.
    followLoadedSong();
    // A queue kept in this table is emptied whichever row was deleted, since its stored row number
    // may now belong to another song.
    if (IsQueueSongEndMode() && gFileInQueue && gFileInQueue->controller() == this &&
        gFileInQueue->tableView() == &queueTableFor(table) && gFileInQueue->indexPath()) {
        queueTableFor(table).deselectRow(*gFileInQueue->indexPath(), true);
        gFileInQueue->nilifyAll();
    }
    // The model for the search through every folder is separate from this folder's list, so it is
    // asked to read the tree again.
    if (gSearchInEveryFolder && mAppDelegate && mAppDelegate->searchFilesDataModel())
        fnd::NotificationCenter::defaultCenter().post(kRescanFilesNotificationName, mAppDelegate->searchFilesDataModel().get());
    return true;
}

// ------------------------------------------------------------------ new folder

void FilesViewController::create_folder_clicked()
{
    // The question is answered later, in alertViewClickedButtonAtIndex, which recognises it by its
    // tag.
    auto alert = MyCustomAlertView::make(fnd::Localized("New Folder"), fnd::Localized("Enter a name for this folder."), this,
                                         fnd::Localized("Cancel"), {fnd::Localized("OK")});
    alert->setAlertViewStyle(kMyAlertViewStylePlainTextInput);
    alert->setTag(kNewFolderAlertTag);
    presentQuestion(alert, false);
}

// Returns the name to use on disk, or nothing after it has shown the reason itself, so callers
// just stop. For example " .a/b " is trimmed to ".a/b", becomes ".a_b" and ends as "_a_b".
std::optional<std::string> FilesViewController::validateFolderName(const std::string& name, const std::string& parentFolder)
{
    if (name.empty()) {
        presentOKAlert("You must name the new folder.", "");
        return std::nullopt;
    }
    // Trimmed first, so that a blank before a "." cannot make a hidden folder.
    std::string cleaned = TrimmingWhiteSpace(name);
    // A slash left in the name would be read as a path into another folder.
    std::replace(cleaned.begin(), cleaned.end(), '/', '_');
    if (!cleaned.empty() && cleaned.front() == '.') cleaned.front() = '_';
    // The empty name was refused above, so a name that is empty here consisted of white space.
    if (cleaned.empty()) {
        presentOKAlert("A folder name can not contain white space only. Please use another folder name.", "");
        return std::nullopt;
    }
    // The limit counts bytes, not letters: 128 letters of two bytes each make 256 and are refused.
    if (cleaned.size() > kMaxFileNameBytes) {
        presentOKAlert(fnd::Localized("A folder name can not be longer than 255 bytes. Please use a shorter folder name."), "");
        return std::nullopt;
    }
    // The cleaned name is tested, as it is the one that will be created: "a/b" collides with an
    // existing "a_b".
    if (fnd::FileManager::fileExists(fnd::AppendingPathComponent(parentFolder, cleaned))) {
        presentOKAlert(name, "This folder name is already taken. Please use another folder name.");
        return std::nullopt;
    }
    return cleaned;
}

bool FilesViewController::createNewFolder(const std::string& name, const std::string& parentFolder)
{
    // The cleaned name is used from here on; the typed one may still hold a slash or a leading
    // dot.
    const auto cleaned = validateFolderName(name, parentFolder);
    if (!cleaned) return false;
    // Announced after the name has passed its checks and before the folder appears, so that the
    // watch does not take it for a change from outside.
    incrementPreventKQueueMonitoring(1);
    fnd::FileError error;
    if (!fnd::FileManager::createDirectory(fnd::AppendingPathComponent(parentFolder, *cleaned), false, &error)) {
        presentOKAlert("Failed to create folder", error.message);
        return false;
    }
    return true;
}

void FilesViewController::answerNewFolder(const std::string& typed)
{
    // After a failure the user has seen the reason, and the table keeps its mode.
    if (!createNewFolder(typed, mCurrentPath)) return;
    // New Folder is also offered during a pending move, when the table need not be editing. Ending
    // the editing restores the multiple selection that editAction switched off.
    if (isEditing()) {
        mTable->setEditing(false, true);
        mTable->setAllowsMultipleSelection(mbSupportsMultipleSelection);
    }
    // Called in either case; with a move pending it builds the buttons of the move again, whatever
    // is passed.
    configureRightNavigationBarButtonsIsEditing(isEditing());
    updateORVFilesDataModelsAndBlockView();
}

// ------------------------------------------------------------------ rename

void FilesViewController::renameFile(const std::string& name)
{
    auto alert = MyCustomAlertView::make(fnd::Localized("Rename file"), fnd::Localized("Enter a new file name."), this,
                                         fnd::Localized("Cancel"), {fnd::Localized("OK")});
    alert->setAlertViewStyle(kMyAlertViewStylePlainTextInput);
    alert->setTag(kRenameFileAlertTag);
    if (ui::TextField* field = alert->textFieldAtIndex(0)) {
        // A file is offered without its extension, which answerRename puts back. For a folder
        // mFileExtension is empty and the whole name is shown, so a dot in it is kept.
        field->setText(mFileExtension.empty() ? name : fnd::DeletingPathExtension(name));
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    }
    presentQuestion(alert);
}

// Checks run from the cheapest to those that need the disk, and each refusal leaves the file as it
// was. The entry to rename was remembered in mSelectedRowToRename when the question was asked.
void FilesViewController::answerRename(const std::string& typed)
{
    std::string name = typed;
    // Changes the copy in place, so the checks below see the name as it would be stored.
    MyValidateFilenameWithReplacementString(name, "-");
    if (name.empty()) {
        presentOKAlert(fnd::Localized("You must type at least one character."), "");
        return;
    }
    if (IsAllWhiteSpace(name)) {
        presentOKAlert(fnd::Localized("A file name can not contain white space only. Please use another file name."), "");
        return;
    }
    // A file keeps its extension whatever was typed; a folder has none.
    if (!mFileExtension.empty()) name = fnd::DeletingPathExtension(name) + "." + mFileExtension;
    // Measured with the extension back on: 252 typed bytes and ".mid" make 256, one more than the
    // 255 allowed.
    if (name.size() > kMaxFileNameBytes) {
        presentOKAlert(fnd::Localized("A file name can not be longer than 255 bytes. Please use a shorter file name."), "");
        return;
    }
    if (!mSelectedRowToRename) return;
    // Held by a shared pointer, so that the entry stays valid here even if its list is replaced.
    const std::shared_ptr<NamePlusAdd> entry = mSelectedRowToRename->entry;
    const std::string oldPath = completeFileNameFromNamePlusAdd(*entry, mSelectedRowToRename->fromSearchResults);
    // Only the last part of the path changes, so a song found by the search stays in its own
    // folder and does not move to the one shown.
    const std::string newPath = fnd::AppendingPathComponent(fnd::DeletingLastPathComponent(oldPath), name);
    // Must come before the test for an existing file, which would otherwise find the file itself
    // and refuse an unchanged name.
    if (newPath == oldPath) return;
    if (fnd::FileManager::fileExists(newPath)) {
        presentOKAlert(fnd::Localized("File exists, select another name."), "");
        return;
    }
    // Playback stops whichever song is playing, and only after the checks have passed, so that a
    // refused name does not interrupt the music.
    if (mySynthEngine && mySynthEngine->isPlaying()) mySynthEngine->stop();
    incrementPreventKQueueMonitoring(1);
    // Never over an existing item, even one made since the check above.
    fnd::FileError error;
    if (!fnd::FileManager::moveItem(oldPath, newPath, &error)) {
        presentOKAlert(fnd::Localized("Failed to rename file."), error.message);
        return;
    }
    // Passes on the pair of old and new path once the move on disk has succeeded; after a failed
    // move the old path is still the right one.
    FollowProgramMoves({{oldPath, newPath}});
    entry->setFileName(name);
    updateORVFilesDataModelsAndBlockView();
    // Nothing is loaded for a rename: the loaded song, renamed, has followed
    // its new name with its unsaved edits, and a song loaded since the tap
    // (one opened from outside) stays with its own.
    reloadShownList();
}

// ------------------------------------------------------------- sequence name

void FilesViewController::editSequenceName(const std::string& sequenceName, const std::string& fileName)
{
    // The file name is made valid UTF-8 for display only. The two buttons besides Cancel are told
    // apart by their index in alertViewClickedButtonAtIndex.
    auto alert = MyCustomAlertView::make(fnd::Localized("Edit Sequence Name"), "\"" + fnd::MakeValidUtf8(fileName) + "\"", this,
                                         fnd::Localized("Cancel"), {fnd::Localized("OK"), fnd::Localized("Use file name")});
    alert->setAlertViewStyle(kMyAlertViewStylePlainTextInput);
    alert->setTag(kSequenceNameAlertTag);
    if (ui::TextField* field = alert->textFieldAtIndex(0)) {
        field->setText(sequenceName);
        field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    }
    presentQuestion(alert);
}

// Stores a typed name in the loaded song and its file, then in the list. The text exists in two
// forms: UTF-8 for the screen and, in `converted`, the bytes in the chosen character encoding for
// the file. Each check returns before the song is touched.
void FilesViewController::answerSequenceName(const std::string& text)
{
    // One byte is kept for the terminator: 199 bytes pass, 200 are refused.
    if (text.size() + 1 > kSequenceNameBytes) {
        presentOKAlert(fnd::Localized("Failed to get the text.\nThe text is probably too long."), "");
        return;
    }
    if (text.empty()) {
        presentOKAlert(fnd::Localized("You must type at least one character."), "");
        return;
    }
    ORVConvertFromUTF8 converter(static_cast<int32_t>(kSequenceNameBytes));
    if (!converter.Open(gCharacterEncoding)) return;
    const std::string converted = converter.Convert(text);
    // A name in which letters had to be replaced is refused as a whole; otherwise the file would
    // hold something other than what was typed.
    if (converted.empty() || converter.ReplacedUnconvertible()) {
        // The question comes back with what was typed, for the letters to be changed.
        std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
        // Copied now, because the handler runs after this method has returned and the remembered
        // row may have changed by then.
        const std::string fileName = mSelectedRowToRename ? mSelectedRowToRename->entry->fileName() : std::string();
        presentOKAlert(fnd::Localized("Text_encoding_failed"), "", [weakSelf, text, fileName] {
            if (auto self = weakSelf.lock()) static_cast<FilesViewController&>(*self).editSequenceName(text, fileName);
        });
        return;
    }
    if (!mySynthEngine || !mSelectedRowToRename) return;
    // The name goes into the loaded song; while the question was open another
    // one may have come (a media key, a song opened from outside), and the
    // name typed for the song the question names must not land in it.
    const TappedRow& tapped = *mSelectedRowToRename;
    // The path of the tapped row is built anew and compared with that of the loaded song; a
    // differing path or no loaded song at all means the name has nowhere to go.
    if (!mySynthEngine->isFileLoaded() ||
        completeFileNameFromNamePlusAdd(*tapped.entry, tapped.fromSearchResults) != mySynthEngine->pathToCurrentFile()) {
        presentOKAlert(fnd::MakeValidUtf8(tapped.entry->fileName()),
                       fnd::Localized("Another song was loaded while the name was edited. The sequence name was not saved."));
        return;
    }
    // Saving the name rewrites the song's file, which the folder watch would otherwise take for a
    // change from outside.
    incrementPreventKQueueMonitoring(1);
    std::string error;
    if (!mySynthEngine->editSequenceNameForCurrentlyLoadedMidiFile(converted, &error)) {
        // The file keeps its old name; the list must not show the new one as saved.
        presentOKAlert(fnd::MakeValidUtf8(fnd::LastPathComponent(mySynthEngine->pathToCurrentFile())),
                       SaveFailureMessage(error));
        return;
    }
    // The list gets the typed UTF-8 text and not `converted`, whose bytes are in the file's
    // encoding.
    tapped.entry->setSequenceName(text);
    // The watch was told to pass over this change, so the list is refreshed from here.
    updateORVFilesDataModelsAndBlockView();
    reloadShownList();
}

// ------------------------------------------------------------------ answers

void FilesViewController::alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index)
{
    // One handler serves all questions of the browser; the tag tells which was asked. The index of
    // Cancel is read from the alert, so the cases need not know the order of its buttons.
    const bool cancelled = index == alert.cancelButtonIndex();
    switch (alert.tag()) {
    // Reset by any button, since the notice is closed either way and the next one may be shown.
    case kFolderChangedWhileSearchingAlertTag: mbIsShowingKQueueSearchAlertView = false; break;
    case kNewFolderAlertTag:
        if (!cancelled) answerNewFolder(TypedText(alert));
        break;
    case kRenameFileAlertTag:
        if (!cancelled) answerRename(TypedText(alert));
        break;
    case kSequenceNameAlertTag:
        if (cancelled) break;
        // The first button after Cancel is OK, which takes the typed text; the other one takes the
        // file name.
        if (index == alert.firstOtherButtonIndex()) {
            answerSequenceName(TypedText(alert));
        } else if (mSelectedRowToRename) {
            // "My Song.kar" gives "My Song". It passes through the same length and encoding checks
            // as a typed name, so it can be refused too.
            answerSequenceName(fnd::DeletingPathExtension(fnd::MakeValidUtf8(mSelectedRowToRename->entry->fileName())));
        }
        break;
    default: break;
    }
}
