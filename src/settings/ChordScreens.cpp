/*
 * Builds two settings screens from plans, each holding a class name, a title and a build callback
 * that reads the player's options and returns the sections of rows. A switch row writes straight
 * to its option through a getter and setter pair, while a disclosure row pushes a further screen
 * that is made on the tap. Chord display leads to chord detection this way. The callbacks hold the
 * player by reference, so it has to outlive the screens made here.
 */
#include "settings/ChordScreens.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/NavigationController.h"
#include "player/PlayerOptions.h"
#include "settings/OptionScreenHosts.h"
#include "settings/SingleChoiceLists.h"

namespace {

using Getter = bool (PlayerOptions::*)() const;
using Setter = void (PlayerOptions::*)(bool);

// A switch of one player option; the setter runs only for a real change.
OptionRow OptionSwitch(OptionPlayerScreen& player, const char* title, int tag, Getter get, Setter set)
{
    // The callback asks the getter again instead of keeping the value the row was built with, so
    // the comparison is right after several flips and a repeated state does not run the setter's
    // costly work.
    OptionRow row = SwitchRow(fnd::Localized(title), tag, (player.options().*get)(), [&player, get, set](bool on) {
        if (on != (player.options().*get)()) (player.options().*set)(on);
    });
    row.height = kHelpListRowHeight;
    return row;
}

OptionRow PushRow(OptionRowsScreen& screen, const char* title, std::string value,
                  std::function<std::shared_ptr<ui::ViewController>()> make)
{
    // The next screen is made only when the row is tapped, so it starts from the options as they
    // are then. The value text, in contrast, is fixed when the row is built. The callback refers
    // to the owning screen and must not be run after that screen is gone.
    OptionRow row = DisclosureRow(fnd::Localized(title), std::move(value), [&screen, make = std::move(make)] { screen.push(make()); });
    row.height = kHelpListRowHeight;
    return row;
}

} // namespace

std::shared_ptr<OptionRowsScreen> MakeChordDisplayScreen(OptionPlayerScreen& player)
{
    OptionScreenPlan plan;
    plan.className = "ChordDisplayViewController";
    plan.title = fnd::LocalizedKey("Chord Display");
    plan.build = [&player](OptionRowsScreen& screen) {
        PlayerOptions& o = player.options();
        OptionSection s{fnd::Localized("Settings"), {}, {}};
        // The tags are distinct within this screen but do not follow the row order, which runs 1,
        // 2, 3, 7, 5, 4, 6. A new switch needs a number not yet taken here.
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Display Chords"), 1, &PlayerOptions::displayChords, &PlayerOptions::setDisplayChords));
        s.rows.push_back(PushRow(screen, fnd::LocalizedKey("Number of Chords Per Row"), std::to_string(o.numChordsPerLine()),
                                 [&player] { return MakeChordsPerLineScreen(player); }));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Detect Chords Within Brackets"), 2, &PlayerOptions::detectChordsWithinBrackets,
                                      &PlayerOptions::setDetectChordsWithinBrackets));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Detect Chords Without Brackets"), 3, &PlayerOptions::detectChordsNoBrackets,
                                      &PlayerOptions::setDetectChordsNoBrackets));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Enharmonic Simplification"), 7, &PlayerOptions::enharmonicChordSimplifications,
                                      &PlayerOptions::setEnharmonicChordSimplifications));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Prefer Flats"), 5, &PlayerOptions::preferFlats, &PlayerOptions::setPreferFlats));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Display Chord \"B\" as \"H\""), 4, &PlayerOptions::useGermanHChordCharacter,
                                      &PlayerOptions::setUseGermanHChordCharacter));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Use \"Do Re Mi\" Notation"), 6, &PlayerOptions::useDoReMiChords,
                                      &PlayerOptions::setUseDoReMiChords));
        // Shows the state of a switch that sits on the pushed screen itself, so the text is right
        // only as of the last build of these rows.
        s.rows.push_back(PushRow(screen, fnd::LocalizedKey("Auto Detect Chords"), fnd::Localized(o.autoDetectChords() ? "On" : "Off"),
                                 [&player] { return MakeAutoChordScreen(player); }));
        return std::vector<OptionSection>{std::move(s), {fnd::Localized("Explanation"), {}, {HelpRow("ChordDisplayHelp")}}};
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeAutoChordScreen(OptionPlayerScreen& player)
{
    OptionScreenPlan plan;
    plan.className = "AutoChordViewController";
    plan.title = fnd::LocalizedKey("Auto Detect Chords");
    plan.build = [&player](OptionRowsScreen& screen) {
        OptionSection s{fnd::Localized("Settings"), {}, {}};
        // Tags start from 1 again, so the same number means another option than on the chord
        // display screen.
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Auto Detect Chords"), 1, &PlayerOptions::autoDetectChords, &PlayerOptions::setAutoDetectChords));
        // A resolution that has no name gives an empty value text; the row can still be tapped to
        // choose one.
        s.rows.push_back(PushRow(screen, fnd::LocalizedKey("Chord Resolution"),
                                 AutoChordResolutionToString(player.options().autoDetectChordResolution()).value_or(""),
                                 [&player] { return MakeAutoChordResolutionScreen(player); }));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Automatic Chord Resolution"), 2, &PlayerOptions::autoDetectUseAutomaticChordResolution,
                                      &PlayerOptions::setAutoDetectUseAutomaticChordResolution));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Simplified Chords"), 3, &PlayerOptions::autoDetectUseSimpleChords,
                                      &PlayerOptions::setAutoDetectUseSimpleChords));
        s.rows.push_back(OptionSwitch(player, fnd::LocalizedKey("Prefer Existing Chords"), 4, &PlayerOptions::autoDetectPreferExistingChords,
                                      &PlayerOptions::setAutoDetectPreferExistingChords));
        return std::vector<OptionSection>{std::move(s), {fnd::Localized("Explanation"), {}, {HelpRow("AutoDetectChordHelp")}}};
    };
    return MakeOptionScreen(std::move(plan));
}
