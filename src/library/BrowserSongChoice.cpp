/*
 * Settles on one path, first from the queue and then from the engine, and gives it out only when
 * it lies in Documents and its file still exists.
 */
#include "library/BrowserSongChoice.h"

#include "engine/MySynthEngine.h"
#include "library/FileInQueue.h"
#include "library/FilesViewController.h"
#include "library/LibraryPaths.h"
#include "platform/foundation/FileManager.h"
#include "shell/OrvantaAppDelegate.h"

BrowserSongChoice ChooseBrowserSong(const FilesViewController& browser)
{
    std::string path;
    if (gFileInQueue && gFileInQueue->controller() == &browser && gFileInQueue->indexPath() && gFileInQueue->tableView()) {
        // A table other than the browser's own is taken for the search results. The queued song
        // counts only while the table it was queued in is the one on display.
        const bool queuedInResults = gFileInQueue->tableView() != browser.ownerTableView();
        if (queuedInResults == browser.isSearchTableDisplayed()) path = gFileInQueue->filePath();
    }
    if (path.empty()) {
        OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
        const MySynthEngine* engine = app ? app->mySynthEngine() : nullptr;
        if (engine && engine->isFileLoaded()) path = engine->pathToCurrentFile();
    }
    BrowserSongChoice choice;
    const auto relative = DocumentsRelativePath(path);
    // A song deleted since it loaded is no song to send or list.
    if (!relative || !fnd::FileManager::fileExists(path)) return choice;
    choice.outcome = BrowserSongChoice::Outcome::Song;
    choice.relativePath = *relative;
    choice.fullPath = path;
    return choice;
}
