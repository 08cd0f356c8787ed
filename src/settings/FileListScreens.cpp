/*
 * Builds the screens for the character set, the search scope and the playlist order, and carries
 * each change over to the file lists. The settings are globals: the rows are built from them and
 * the taps write them back, mostly at once. The search scope is the exception, as it waits in a
 * shared value until the screen is gone and then replaces the search data model. Changes that
 * affect how files are listed go through Reorganise, which has the screen rebuild the lists while
 * it blocks input.
 */
#include "settings/FileListScreens.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/ORVFilesDataModel.h"
#include "library/OnePlaylistViewController.h"
#include "library/PlaylistSorting.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "settings/OptionScreenHosts.h"
#include "settings/SingleChoiceLists.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "songmodel/TextEncoding.h"
#include "util/DeviceTests.h"
#include "util/SandboxPaths.h"

#include <algorithm>

namespace {

void Reorganise(OptionRowsScreen& screen)
{
    // The blocking display needs a view to cover, so a screen that has none skips the
    // reorganisation altogether.
    if (screen.view()) screen.displayBlockedActivityAndReorganizeFiles(*screen.view(), nullptr);
}

} // namespace

std::shared_ptr<OptionRowsScreen> MakeCharEncodingScreen(OptionPlayerScreen& player, MySynthEngine* engine)
{
    OptionScreenPlan plan;
    plan.className = "CharEncodingViewController";
    plan.title = fnd::LocalizedKey("Character Set");
    plan.build = [&player, engine](OptionRowsScreen& screen) {
        OptionSection sets{fnd::Localized("Character Set"), {}, {}};
        for (int set = 0; set < ORVLang::kCount; ++set) {
            OptionRow row;
            row.text = ORVLang::DisplayName(set);
            row.checked = set == gCharacterEncoding;
            row.height = kHelpListRowHeight;
            row.tap = [&player, &screen, engine, set] {
                // Choosing the current set again stops here, which spares the lyrics and the file
                // lists a needless rebuild. For a new set the global is written first, because the
                // steps after it read names and lyrics in that set.
                if (set == gCharacterEncoding) return;
                gCharacterEncoding = set;
                // The lyrics views are set up again, now with the new character set.
                player.publicRecomputeAndUpdate();
                // The top bar and the desktop's media controls show the song's title.
                if (engine) engine->retitleLoadedFile();
                // Sequence names in the lists are read in it too.
                if (gFileDisplayType != 0) Reorganise(screen);
            };
            sets.rows.push_back(std::move(row));
        }
        return std::vector<OptionSection>{std::move(sets), {fnd::Localized("Explanation"), {}, {HelpRow("LanguageHelp")}}};
    };
    // Rows are made for sets 0 upwards without gaps, so the set number is also the row to scroll
    // to.
    plan.willAppear = [](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, gCharacterEncoding}); };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeSearchOptionsScreen()
{
    // The pending choice; it applies when the user leaves the screen.
    auto allFolders = std::make_shared<bool>(gSearchInEveryFolder);
    OptionScreenPlan plan;
    plan.className = "SearchOptionsViewController";
    plan.title = fnd::LocalizedKey("Search in");
    // The build and gone callbacks share the pending choice through the shared pointer, which
    // keeps it alive after this function has returned.
    plan.build = [allFolders](OptionRowsScreen& screen) {
        OptionSection scope;
        for (int row = 0; row < 2; ++row) {
            OptionRow r;
            r.text = fnd::Localized(row == 0 ? "Current Folder Only" : "All Folders");
            // Row 0 is checked while the pending choice is false and row 1 while it is true, so
            // exactly one of them is marked.
            r.checked = *allFolders == (row == 1);
            r.tap = [allFolders, row] { *allFolders = row == 1; };
            scope.rows.push_back(std::move(r));
        }
        // Unlike the scope above, this switch writes its setting at once and does not wait for the
        // user to leave.
        OptionRow prepend = SwitchRow(fnd::Localized("Prepend Folder Names When Searching"), 1, gPrependFolderNamesWhenSearching,
                                      [](bool on) { gPrependFolderNamesWhenSearching = on; });
        // A mode other than these three leaves the text empty.
        std::string mode;
        if (gSearchLineBreakMode == 3) mode = fnd::Localized("Truncate Head");
        else if (gSearchLineBreakMode == 5) mode = fnd::Localized("Truncate Middle");
        else if (gSearchLineBreakMode == 4) mode = fnd::Localized("Truncate Tail");
        OptionRow lineBreak = DisclosureRow(fnd::Localized("Line Break Mode"), mode, [&screen] { screen.push(MakeSearchLineBreakModeScreen()); });
        return std::vector<OptionSection>{std::move(scope), {{}, {}, {std::move(prepend)}}, {{}, {}, {std::move(lineBreak)}}};
    };
    plan.gone = [allFolders] {
        // Leaving with the same scope keeps the present search model, so the folder tree is not
        // scanned again for nothing.
        if (*allFolders == gSearchInEveryFolder) return;
        gSearchInEveryFolder = *allFolders;
        OrvantaAppDelegate* delegate = OrvantaAppDelegate::shared();
        if (!delegate) return;
        // The old model is dropped in both directions. Only a search in all folders gets a new one
        // here; for the current folder the model stays null.
        delegate->setSearchFilesDataModel(nullptr);
        // The whole tree is scanned in the background.
        if (gSearchInEveryFolder)
            delegate->setSearchFilesDataModel(ORVFilesDataModel::initWithPathOnSecondaryThread(DocumentsDirectoryPath(), true));
    };
    return MakeOptionScreen(std::move(plan));
}

std::vector<int> PlaylistSortTypeRows()
{
    // The tempo and key rows are left out on small layouts, so a row number does not equal a sort
    // type there: row 2 is random, not tempo.
    if (ui::Device::current().isPad() || gTallPhoneScreen) return {kPlaylistSortNone, kPlaylistSortName, kPlaylistSortTempo, kPlaylistSortKey, kPlaylistSortRandom};
    return {kPlaylistSortNone, kPlaylistSortName, kPlaylistSortRandom};
}

std::shared_ptr<OptionRowsScreen> MakePlaylistSortTypeScreen()
{
    const std::vector<int> types = PlaylistSortTypeRows();
    // A stored type without a row here shows "No Sorting" chosen; the setting stays.
    auto chosen = std::make_shared<int>(std::find(types.begin(), types.end(), gPlayListSortType) != types.end() ? gPlayListSortType : 0);
    OptionScreenPlan plan;
    plan.className = "PlaylistSortTypeViewController";
    plan.title = fnd::LocalizedKey("Playlist File Sorting");
    plan.build = [types, chosen](OptionRowsScreen& screen) {
        // The texts are looked up by sort type and not by row, so their order has to match the
        // values of the sort constants, also on layouts that list only some of them.
        static const char* const kTexts[] = {fnd::LocalizedKey("No Sorting"), fnd::LocalizedKey("Name"), fnd::LocalizedKey("Tempo"), fnd::LocalizedKey("Key Signature"), fnd::LocalizedKey("Random")};
        OptionSection sorts{{}, fnd::Localized("playlist_sorting_info"), {}};
        for (int type : types) {
            OptionRow r;
            r.text = fnd::Localized(kTexts[type]);
            r.checked = type == *chosen;
            r.tap = [&screen, chosen, type] {
                // "Random" shuffles again on every tap.
                if (type == *chosen && type != kPlaylistSortRandom) return;
                *chosen = gPlayListSortType = type;
                // Random order is asked for by notification, the other sorts reorganise the files,
                // and "No Sorting" only stores the setting and leaves the lists as they stand.
                if (type == kPlaylistSortRandom) fnd::NotificationCenter::defaultCenter().post(kSortPlaylistFilesNotification, nullptr);
                else if (type != 0) Reorganise(screen);
            };
            sorts.rows.push_back(std::move(r));
        }
        OptionRow first = SwitchRow(fnd::Localized("Recently Played - Add File First"), 12345, gRecentlyPlayedListAddFileFirst,
                                    [](bool on) { gRecentlyPlayedListAddFileFirst = on; });
        return std::vector<OptionSection>{std::move(sorts), {{}, fnd::Localized("Else file will be added last."), {std::move(first)}}};
    };
    return MakeOptionScreen(std::move(plan));
}
