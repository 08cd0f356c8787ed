/*
 * Describes the settings screens on which one row out of a list is chosen. Each is an OptionList
 * holding row texts, a mapping between rows and stored values, a way to read and write the setting
 * and, for some, a follow-up action; Make wraps it in an OptionScreen. Identity and Tabled set up
 * the mapping and Bind ties a list to a global, while settings kept in the engine or the player
 * get their own closures. The ...ToString functions build the same lists without a player, just to
 * look up a text.
 */
#include "settings/SingleChoiceLists.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/Transport.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "player/PlayerOptions.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaViewController.h"
#include "util/TextFormat.h"

#include <climits>
#include <utility>

namespace {

std::vector<std::string> LocalizedRows(std::initializer_list<const char*> keys)
{
    std::vector<std::string> out;
    for (auto* k : keys) out.push_back(fnd::Localized(k));
    return out;
}

// The list is moved in, so callers give theirs up with std::move.
std::shared_ptr<OptionScreen> Make(OptionList list) { return std::make_shared<OptionScreen>(std::move(list)); }

// A list whose rows show their values in display order 0, 1, 2, ...
OptionList Identity(const char* title, const char* className, std::vector<std::string> rows)
{
    OptionList l;
    l.title = title;
    l.className = className;
    // The size has to be taken before the rows are moved into the list below; afterwards `rows`
    // may be empty.
    l.valueToRow = IdentityRowMapping(static_cast<int>(rows.size()));
    l.rowToValue = [](int row) { return row; };
    l.rows = std::move(rows);
    return l;
}

// For settings whose stored values do not follow the row order: values[row] is what choosing that
// row stores, so `values` needs one entry per row, in the same order.
OptionList Tabled(const char* title, const char* className, std::vector<std::string> rows, std::vector<int> values)
{
    OptionList l;
    l.title = title;
    l.className = className;
    l.rows = std::move(rows);
    l.valueToRow = TableValueToRow(values);
    l.rowToValue = TableRowToValue(values);
    return l;
}

// The closures keep a reference to the variable, so it has to live as long as the screen, as a
// global does. Casting to int and back lets one template serve bool, integer and enum settings.
template <class T>
void Bind(OptionList& l, T& global)
{
    l.read = [&global] { return static_cast<int>(global); };
    l.write = [&global](int v) { global = static_cast<T>(v); };
}

void Post(const char* name) { fnd::NotificationCenter::defaultCenter().post(name, nullptr); }

// Asks each row for its value instead of using valueToRow, so a value without a row gives nullopt.
// With the song end list, 5 is found on row 4. Only `rows` and `rowToValue` are needed, which is
// why lists without `read` and `write` work here too.
std::optional<std::string> TextOfValue(const OptionList& l, int value)
{
    for (size_t row = 0; row < l.rows.size(); ++row)
        if (l.rowToValue(static_cast<int>(row)) == value) return l.rows[row];
    return std::nullopt;
}

// Stored values by row. The last two are swapped against the row order, so row 4 stores 5 and row
// 5 stores 4; sorting this table would change what saved settings mean.
const std::vector<int> kWhenSongEndsValues{0, 1, 2, 3, 5, 4};
// Row 1, "File - Sequence Name", stores 3, and the two rows after it store 1 and 2.
const std::vector<int> kFileDisplayValues{0, 3, 1, 2};
const std::vector<int> kLineBreakModes{3, 5, 4};
const std::vector<int> kChordResolutions{1, 2, 4, 8};

OptionList WhenSongEndsList()
{
    auto l = Tabled(fnd::LocalizedKey("When Song Ends"), "WhenSongEndsViewController",
                    LocalizedRows({"Stop Playback", "Select Next Song", "Replay Current Song", "Select Next Song In Queue",
                                   "Next Song In Queue - Replay Current If Empty Queue", "Randomly Select Next Song"}),
                    kWhenSongEndsValues);
    // Bind does not fit here: the variable is accessed through load() and store(), so the list
    // brings its own closures.
    l.read = [] { return static_cast<int>(gWhenSongEnds.load()); };
    l.write = [](int v) { gWhenSongEnds.store(v); };
    l.footer = [](int) { return fnd::Localized("when_song_ends_explanation"); };
    return l;
}

OptionList SoloMuteList(OptionPlayerScreen* player)
{
    auto l = Identity(fnd::LocalizedKey("Solo - Mute Buttons"), "SoloMuteButtonsViewController", LocalizedRows({"Show Both", "Hide Solo", "Hide Mute", "Hide Both"}));
    Bind(l, gSoloMuteButtonsState);
    l.deselectsRow = false;
    // Without a player the list serves only for its texts. With one, the raw pointer stays in the
    // closure, so the player must outlive the screen.
    if (player)
        l.afterChange = [player] {
            // The lyrics view has no solo or mute buttons to rebuild.
            if (!player->isKaraokeMode()) player->publicRecomputeAndUpdate();
        };
    return l;
}

OptionList ExternalScreenList(OptionPlayerScreen* player)
{
    auto l = Identity(fnd::LocalizedKey("External Screen Shows"), "ExternalScreenSettingsViewController",
                      LocalizedRows({"Lyrics / Chords", "Lyrics Only", "Chords Only"}));
    Bind(l, gExternalScreenDisplayType);
    l.deselectsRow = false;
    if (player) l.afterChange = [player] { player->publicRecomputeAndUpdate(); };
    return l;
}

OptionList AutoChordResolutionList(OptionPlayerScreen* player)
{
    auto l = Tabled(fnd::LocalizedKey("Chord Resolution"), "AutoChordResolutionViewController",
                    LocalizedRows({"One Chord Per Bar", "Two Chords Per Bar", "Each Quarter Note Beat", "Each Eight Note Beat"}),
                    kChordResolutions);
    // The setting lives in the player's options, so without a player the list gets no `read` or
    // `write` and can only be used to look up a text.
    if (player) {
        l.read = [player] { return player->options().autoDetectChordResolution(); };
        l.write = [player](int v) { player->options().setAutoDetectChordResolution(v); };
    }
    return l;
}

} // namespace

// Rows 0 to 5 are the seconds themselves; after that each row takes in a range, so 7 goes to the
// 10 second row, 25 to the 30 second row and anything above 30 to "Forever". Negative values count
// as 0.
int DelayBeforePlaybackValueToRow(int seconds)
{
    if (seconds < 6) return seconds < 0 ? 0 : seconds;
    if (seconds <= 10) return 6;
    if (seconds <= 20) return 7;
    if (seconds <= 30) return 8;
    return 9;
}

// The reverse mapping: rows 6, 7 and 8 give 10, 20 and 30 through row * 10 - 50, and later rows
// give kDelayForever. Both functions and the ten rows of MakeDelayBeforePlaybackScreen have to
// change together.
int DelayBeforePlaybackRowToValue(int row)
{
    if (row <= 5) return row < 0 ? 0 : row;
    if (row <= 8) return row * 10 - 50;
    return kDelayForever;
}

std::shared_ptr<OptionScreen> MakeWhenToSaveEditsScreen()
{
    auto l = Identity(fnd::LocalizedKey("Save Edited File"), "WhenToSaveEditsViewController", LocalizedRows({"Never", "Always", "Ask First"}));
    Bind(l, gWhenToSaveEditFile);
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeFileDisplayTypeScreen()
{
    auto l = Tabled(fnd::LocalizedKey("Display"), "FileDisplayTypeViewController",
                    LocalizedRows({"File Name", "File - Sequence Name", "Sequence Name", "Sequence - File Name"}),
                    kFileDisplayValues);
    Bind(l, gFileDisplayType);
    // The argument is the stored value, not the row: 0 and 3 are the two forms that begin with the
    // file name.
    l.footer = [](int v) {
        return fnd::Localized(v == 0 || v == 3 ? "file_name_footer_text" : "sequence_name_footer_text");
    };
    // The settings table opens this screen through pushUnlessSearching, so it is not reached from
    // there in search mode.
    l.reorganisesFiles = true;
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeTempoKeySignDisplayScreen()
{
    auto l = Identity(fnd::LocalizedKey("Display BPM / Key Signature"), "TempoKeySignDisplayViewController",
                      LocalizedRows({"None", "BPM Only", "Key Signature Only", "Both"}));
    Bind(l, gDisplayBPMKeySignature);
    l.reorganisesFiles = true;
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeSoloMuteButtonsScreen(OptionPlayerScreen& player) { return Make(SoloMuteList(&player)); }

std::shared_ptr<OptionScreen> MakeWhenSongEndsScreen() { return Make(WhenSongEndsList()); }

std::shared_ptr<OptionScreen> MakeStartPlaybackAutoShowScreen()
{
    auto l = Identity(fnd::LocalizedKey("Start Playback Automatically Shows"), "StartPlaybackAutoShowViewController",
                      LocalizedRows({"Current View", "Mixer View", "Lyrics View", "Lyrics View - Full Screen"}));
    Bind(l, gAutoShowView);
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeWhenSelectingFileScreen()
{
    // The table is reversed because the first row means true: "Start Playing Automatically" stores
    // 1.
    auto l = Tabled(fnd::LocalizedKey("When Selecting a Song"), "WhenSelectingFileViewController",
                    LocalizedRows({"Start Playing Automatically", "Wait For Playback Command"}), {1, 0});
    Bind(l, gSelectionStartsPlayback);
    l.afterChange = [] { Post(kSetFlowButtonStateNotification); };
    l.footer = [](int) { return fnd::Localized("when_selecting_file_explanation"); };
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeDelayBeforePlaybackScreen(MySynthEngine& engine)
{
    OptionList l;
    l.title = fnd::LocalizedKey("Delay Playback");
    l.className = "DelayBeforePlaybackViewController";
    l.rows = LocalizedRows({"Never", "1 second"});
    // Rows 0 and 1 have texts of their own, and "Forever" follows as row 9. The texts in between
    // come from the mapping function, so they cannot differ from the value that is stored.
    for (int row = 2; row <= 8; ++row)
        l.rows.push_back(FillPlaceholders(fnd::Localized("%d seconds"), {std::to_string(DelayBeforePlaybackRowToValue(row))}));
    l.rows.push_back(fnd::Localized("Forever"));
    l.valueToRow = DelayBeforePlaybackValueToRow;
    l.rowToValue = DelayBeforePlaybackRowToValue;
    l.read = [&engine] {
        double s = engine.delayBeforePlaybackSec();
        // The limit is tested before the cast, because converting a double too large for an int is
        // undefined. Below it a fraction is dropped, so 2.6 selects the row for 2.
        return s >= kDelayForever ? kDelayForever : static_cast<int>(s);
    };
    l.write = [&engine](int v) { engine.setDelayBeforePlaybackSec(v); };
    l.footer = [](int) { return fnd::Localized("delay_before_playback_explanation"); };
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeSelectSplitScreenModeScreen()
{
    auto l = Tabled(fnd::LocalizedKey("Split Screen Mode"), "SelectSplitScreenModeViewController", LocalizedRows({"Off", "On"}), {0, 1});
    Bind(l, gSplitScreenMode);
    // The change is announced by name, so this list needs no pointer to whoever reacts to it.
    l.afterChange = [] { Post(kSplitScreenModeChangedNotification); };
    l.help = HelpRow("SplitScreenHelp");
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeExternalScreenSettingsScreen(OptionPlayerScreen& player)
{
    return Make(ExternalScreenList(&player));
}

std::shared_ptr<OptionScreen> MakeTopCueSliderDisplayScreen(MySynthEngine& engine)
{
    auto l = Tabled(fnd::LocalizedKey("Top Bar Slider Display"), "TopCueSliderDisplayViewController", LocalizedRows({"Time", "Bars"}), {0, 1});
    Bind(l, gTopCueSliderDisplayBars);
    // Setting the position to itself makes every observer redraw it in the new form.
    l.afterChange = [&engine] { engine.setPosition(engine.position()); };
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeTopBarContainsScreen()
{
    // Has to match the wording that the settings table shows for this choice. It is still a key
    // here; LocalizedRows translates it.
    const char* second = ui::Device::current().isPad() ? fnd::LocalizedKey("Big Play Button")
                                                        : fnd::LocalizedKey("Play and Wait/Auto Buttons");
    auto l = Tabled(fnd::LocalizedKey("Top Bar Contains"), "TopBarContainsViewController", LocalizedRows({"Play and Previous/Next Buttons", second}), {0, 1});
    Bind(l, gTopBarContainsLessTransportButtons);
    l.afterChange = [] { Post(kSetFlowOrNextButtonNotification); };
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeStartPlaybackFromScreen()
{
    auto l = Identity(fnd::LocalizedKey("Start Playback From"), "StartPlaybackFromViewController", LocalizedRows({"First Bar", "First Note", "Bar Before First"}));
    Bind(l, gWhereToStart);
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeChordsPerLineScreen(OptionPlayerScreen& player)
{
    OptionList l;
    l.title = fnd::LocalizedKey("Number of Chords Per Row");
    l.className = "ChordsPerLineViewController";
    // The rows stand for 2 to 7 chords, so both mappings shift by 2: a value of 4 is on row 2.
    // Another starting number would have to be changed in all three places.
    for (int n = 2; n <= 7; ++n) l.rows.push_back(FillPlaceholders(fnd::Localized("%d chords"), {std::to_string(n)}));
    l.valueToRow = [](int v) { return v - 2; };
    l.rowToValue = [](int row) { return row + 2; };
    l.read = [&player] { return player.options().numChordsPerLine(); };
    l.write = [&player](int v) { player.options().setNumChordsPerLine(v); };
    l.scrollsChosenRowToMiddle = true;
    return Make(std::move(l));
}

std::shared_ptr<OptionScreen> MakeAutoChordResolutionScreen(OptionPlayerScreen& player)
{
    return Make(AutoChordResolutionList(&player));
}

std::shared_ptr<OptionScreen> MakeSearchLineBreakModeScreen()
{
    auto l = Tabled(fnd::LocalizedKey("Line Break Mode"), "SearchLineBreakModeViewController",
                    LocalizedRows({"Truncate Head", "Truncate Middle", "Truncate Tail"}), kLineBreakModes);
    // Replaces the mapping set by Tabled with one that checks the row and gives 0 outside the
    // three rows. The order of the table follows the row texts: head 3, middle 5, tail 4.
    l.rowToValue = [](int row) { return row >= 0 && row < 3 ? kLineBreakModes[row] : 0; };
    Bind(l, gSearchLineBreakMode);
    l.footer = [](int) {
        // The names fill the placeholders from left to right, so they must keep the order of the
        // examples in the text.
        return FillPlaceholders(fnd::Localized("%@: \"...wxyz\" - %@: \"ab...yz\" - %@: \"abcd...\""),
                          {fnd::Localized("Truncate Head"), fnd::Localized("Truncate Middle"),
                           fnd::Localized("Truncate Tail")});
    };
    return Make(std::move(l));
}

std::optional<std::string> WhenSongEndsToString(int value) { return TextOfValue(WhenSongEndsList(), value); }
// A null player is enough here, because the lookup never calls `afterChange`.
std::optional<std::string> SoloMuteButtonsToString(int value) { return TextOfValue(SoloMuteList(nullptr), value); }
std::optional<std::string> ExternalScreenSettingsToString(int value)
{
    return TextOfValue(ExternalScreenList(nullptr), value);
}
std::optional<std::string> AutoChordResolutionToString(int value)
{
    return TextOfValue(AutoChordResolutionList(nullptr), value);
}
