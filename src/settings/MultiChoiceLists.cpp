/*
 * Builds option lists that switch per-channel flags, flip bits of a setting, or remap output
 * channels. Rows write straight into the player state or a global bit set; where a change could
 * leave notes sounding wrongly, all notes are ended, and changed channel flags also refresh the
 * mixer. Remapping takes two screens that share an int: the list puts the current target in it and
 * pushes the choice screen, which writes its result there on disappearing, and the list applies it
 * on its next appearance. That write must therefore come before the list's willAppear. The player
 * is held by reference and must outlive its screens.
 */
#include "settings/MultiChoiceLists.h"

#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "library/FilesViewController.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "settings/OptionScreenHosts.h"
#include "shell/AppSettings.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/SongStore.h"
#include "util/TextFormat.h"
#include "widgets/MyCustomAlertView.h"

namespace {

// Channels are counted from 0 in the tables and from 1 on screen: index 9 reads "MIDI Channel 10".
std::string ChannelText(int channel) { return WordAndNumber(fnd::Localized("MIDI Channel"), channel + 1); }

// False without a song. With no transposition in force, a drum flag makes no difference to the
// pitch, so callers can leave sounding notes alone.
bool IsTransposed() { return gCurrentSong && gCurrentSong->transpose.load() != 0; }

// The player refreshes its strips when it shows the mixer.
void UpdateMixer(OptionPlayerScreen& player)
{
    if (!player.isKaraokeMode()) player.publicUpdateSubViews();
}

void SetAllDrumChannels(OptionPlayerScreen& player, uint8_t on)
{
    // Every flag is stored first, so a single request to end the notes and a single mixer refresh
    // cover the whole change.
    for (auto& flag : GetPlayerState()->drumChannels) flag.store(on);
    if (IsTransposed()) RequestAllNotesOff();
    UpdateMixer(player);
}

// One row per channel, checked while its flag is set; a tap inverts the flag.
std::vector<OptionSection> ChannelFlagRows(std::string header, std::string footer, RelaxedAtomic<uint8_t> (&flags)[kMidiChannels],
                                           std::function<void(bool on)> toggled)
{
    OptionSection s{std::move(header), std::move(footer), {}};
    for (int c = 0; c < kMidiChannels; ++c) {
        OptionRow row;
        row.text = ChannelText(c);
        row.checked = flags[c].load() != 0;
        // Holds a reference to the flag, not a copy, so the table passed in must outlive the rows.
        row.tap = [&flag = flags[c], toggled] {
            // Any value other than 0 counts as set and becomes 0. The callback receives the state
            // after the flip.
            flag.store(flag.load() ? 0 : 1);
            toggled(flag.load() != 0);
        };
        s.rows.push_back(std::move(row));
    }
    return {std::move(s)};
}

// A flag of a bit set, as a row.
OptionRow BitRow(const char* title, int32_t& flags, int bit, bool highlights = true)
{
    OptionRow row;
    row.text = fnd::Localized(title);
    row.checked = (flags & bit) != 0;
    row.highlights = highlights;
    // The exclusive or changes this row's bit and leaves its neighbours: flags 3 with bit 2 become
    // 1, and a second tap makes them 3 again. The flags are held by reference, so they must
    // outlive the row.
    row.tap = [&flags, bit] { flags ^= bit; };
    return row;
}

} // namespace

std::shared_ptr<OptionRowsScreen> MakeDrumChannelsScreen(OptionPlayerScreen& player)
{
    OptionScreenPlan plan;
    plan.className = "DrumChannelsViewController";
    plan.title = fnd::LocalizedKey("Drum Channels");
    plan.build = [&player](OptionRowsScreen&) {
        // The callback ignores the new state, because turning a flag on or off both change the
        // pitch at which a transposed song's channel plays.
        return ChannelFlagRows(fnd::Localized("Disable Transposition"), fnd::Localized("drum_channels_explanation"),
                               GetPlayerState()->drumChannels, [&player](bool) {
                                   // Drums are not transposed: notes sounding at the old pitch would never end.
                                   if (IsTransposed()) RequestAllNotesOff();
                                   UpdateMixer(player);
                               });
    };
    // Row 9 is channel 10, the percussion channel of General MIDI.
    plan.willAppear = [](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, 9}); };
    plan.barButtons = [&player](OptionRowsScreen& screen) {
        screen.navigationItem().setRightBarButtonItems(
            {screen.makeDoneItem(true), screen.makeTitledItem(fnd::Localized("Select All"), [&player](OptionRowsScreen& s) {
                 // The flags change without a tap on their rows, so the check marks are brought up
                 // to date by the reload.
                 SetAllDrumChannels(player, 1);
                 s.reload();
             }),
             screen.makeTitledItem(fnd::Localized("Deselect All"), [&player](OptionRowsScreen& s) {
                 SetAllDrumChannels(player, 0);
                 s.reload();
             })});
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeMutedMelodyChannelsScreen(OptionPlayerScreen& player)
{
    OptionScreenPlan plan;
    plan.className = "MutedMelodyChannelsViewController";
    plan.title = fnd::LocalizedKey("Always Mute Channel");
    plan.build = [&player](OptionRowsScreen&) {
        return ChannelFlagRows(fnd::Localized("Muted Channels"), fnd::Localized("muted_melody_channels_explanation"),
                               GetPlayerState()->alwaysMutedChannels, [&player](bool muted) {
                                   // Only muting can leave a note hanging; unmuting has nothing to
                                   // silence.
                                   if (muted) RequestAllNotesOff();
                                   UpdateMixer(player);
                               });
    };
    plan.willAppear = [](OptionRowsScreen& screen) {
        // Ends as the last muted channel: with channels 3 and 12 muted it is 11, the row of
        // channel 12. With none muted the list scrolls to its first row.
        int highest = 0;
        for (int c = 0; c < kMidiChannels; ++c)
            if (GetPlayerState()->alwaysMutedChannels[c].load()) highest = c;
        screen.scrollRowToMiddle({0, highest});
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeFilesLeftNavBarButtonsScreen()
{
    OptionScreenPlan plan;
    plan.className = "FilesLeftNavBarButtonsViewController";
    plan.title = fnd::LocalizedKey("Files View Bar Buttons");
    plan.build = [](OptionRowsScreen&) {
        OptionSection s{{}, "The buttons that will be displayed in the left part of the \"Files\" navigation bar.", {}};
        s.rows.push_back(BitRow(fnd::LocalizedKey("Add to Playlist"), gFilesLeftNavBarDisplayFlags, kAddToPlaylistButtonFlag, false));
        s.rows.push_back(BitRow(fnd::LocalizedKey("Import"), gFilesLeftNavBarDisplayFlags, kImportButtonFlag, false));
        s.rows.push_back(BitRow(fnd::LocalizedKey("Export"), gFilesLeftNavBarDisplayFlags, kExportButtonFlag, false));
        return std::vector<OptionSection>{std::move(s)};
    };
    // The Files screen rebuilds its buttons once, when the user is done here.
    plan.gone = [] { fnd::NotificationCenter::defaultCenter().post(kFilesViewLeftNavBarButtonsChanged, nullptr); };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeAfterLoadingOptionsScreen()
{
    OptionScreenPlan plan;
    plan.className = "AfterLoadingOptionsViewController";
    plan.title = fnd::LocalizedKey("After Loading a File");
    plan.build = [](OptionRowsScreen&) {
        OptionSection s{{}, fnd::Localized("after_loading_options_text"), {}};
        // The two options are bits of one number: 0 is neither, 3 is both.
        s.rows.push_back(BitRow(fnd::LocalizedKey("Reset MIDI Controllers"), gAfterLoadingOptions, 1));
        s.rows.push_back(BitRow(fnd::LocalizedKey("Insert Missing MIDI Controllers"), gAfterLoadingOptions, 2));
        return std::vector<OptionSection>{std::move(s)};
    };
    return MakeOptionScreen(std::move(plan));
}

void RemapOutputChannel(int songChannel, int outputChannel)
{
    // An index outside the table returns before playback is touched.
    if (songChannel < 0 || songChannel >= kMidiChannels || outputChannel < 0 || outputChannel >= kMidiChannels) return;
    // The sequencer sends nothing while the table changes, and every note
    // sounding on its old channel is ended there first.
    const int wasPlaying = SuspendPlayback();
    // Has to come before the store: once the table points elsewhere, the end of a note would no
    // longer go to the channel it was started on.
    RequestAllNotesOff();
    GetPlayerState()->channelRemap[songChannel].store(static_cast<uint8_t>(outputChannel));
    // Resumes only what was suspended here, so remapping while stopped does not start the song.
    if (wasPlaying) ResumePlayback();
}

namespace {

// Gives each channel itself as its target. The table is written within one suspension; calling
// RemapOutputChannel per channel would interrupt playback once for each.
void ResetRemapTable()
{
    const int wasPlaying = SuspendPlayback();
    RequestAllNotesOff();
    for (int c = 0; c < kMidiChannels; ++c) GetPlayerState()->channelRemap[c].store(static_cast<uint8_t>(c));
    if (wasPlaying) ResumePlayback();
}

// The Reset question's answer.
class RemapResetQuestion final : public MyCustomAlertViewDelegate {
public:
    explicit RemapResetQuestion(std::weak_ptr<ui::ViewController> screen) : mScreen(std::move(screen)) {}
    void alertViewClickedButtonAtIndex(MyCustomAlertView&, int index) override
    {
        // Index 1 is "Yes", the button listed after "No"; any other answer leaves the table alone.
        if (index != 1) return;
        ResetRemapTable();
        // The table is reset even when the screen has gone; only the redrawing needs it. The cast
        // relies on the pointer having been made from an OptionRowsScreen.
        if (auto screen = mScreen.lock()) static_cast<OptionRowsScreen&>(*screen).reload();
    }

private:
    std::weak_ptr<ui::ViewController> mScreen;
};

} // namespace

std::shared_ptr<OptionRowsScreen> MakeRemapOutChannelsScreen()
{
    struct State {
        // The song channel whose target was last opened, or -1 until a row is tapped. While it is
        // -1, `newChannel` means nothing and is not applied.
        int curSelectedChannel = -1;
        std::shared_ptr<int> newChannel = std::make_shared<int>(0);
        // Owned here because the alert is handed only a raw pointer to its delegate.
        std::shared_ptr<RemapResetQuestion> question;
    };
    auto state = std::make_shared<State>();
    OptionScreenPlan plan;
    plan.className = "RemapOutChannelsViewController";
    plan.title = fnd::LocalizedKey("Remapping");
    plan.build = [state](OptionRowsScreen& screen) {
        OptionSection s;
        for (int c = 0; c < kMidiChannels; ++c) {
            OptionRow row = DisclosureRow(
                FillPlaceholders("Remap %@ %d", {"MIDI Channel", std::to_string(c + 1)}),
                FillPlaceholders("To %@ %d", {"Channel", std::to_string(GetPlayerState()->channelRemap[c].load() + 1)}), [state, c, &screen] {
                    // The shared number starts as the current target, so going back without a new
                    // choice finds no difference and changes nothing.
                    state->curSelectedChannel = c;
                    *state->newChannel = GetPlayerState()->channelRemap[c].load();
                    screen.push(MakeSelectRemappedMidiChannelScreen(state->newChannel, ChannelText(c)));
                });
            s.rows.push_back(std::move(row));
        }
        return std::vector<OptionSection>{std::move(s)};
    };
    // Back from a channel choice: the new target applies now.
    plan.willAppear = [state](OptionRowsScreen& screen) {
        if (state->curSelectedChannel == -1) return;
        // Compared first because a remap ends all notes and interrupts playback. If channel index
        // 2 still points to 2 and 9 came back, RemapOutputChannel(2, 9) runs and the row then
        // reads channel 10.
        if (GetPlayerState()->channelRemap[state->curSelectedChannel].load() != *state->newChannel) {
            RemapOutputChannel(state->curSelectedChannel, *state->newChannel);
            screen.reload();
        }
    };
    plan.barButtons = [state](OptionRowsScreen& screen) {
        screen.navigationItem().setRightBarButtonItems(
            {screen.makeDoneItem(true), screen.makeTitledItem(fnd::Localized("Reset"), [state](OptionRowsScreen& s) {
                 state->question = std::make_shared<RemapResetQuestion>(s.weak_from_this());
                 auto alert = MyCustomAlertView::make(fnd::Localized("Reset") + "?", "", state->question.get(),
                                                      fnd::Localized("No"), {fnd::Localized("Yes")});
                 alert->presentWithViewController(s);
             })});
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeSelectRemappedMidiChannelScreen(std::shared_ptr<int> channel, std::string title)
{
    // A working copy for this screen: taps change it, and the caller's number stays untouched
    // while the list is open.
    auto chosen = std::make_shared<int>(*channel);
    OptionScreenPlan plan;
    plan.className = "SelectRemappedMidiChannelViewController";
    plan.title = std::move(title);
    plan.build = [chosen](OptionRowsScreen&) {
        OptionSection s;
        for (int c = 0; c < kMidiChannels; ++c) {
            OptionRow row;
            row.text = FillPlaceholders("Remap to MIDI Channel %d", {std::to_string(c + 1)});
            row.checked = *chosen == c;
            row.tap = [chosen, c] { *chosen = c; };
            s.rows.push_back(std::move(row));
        }
        return std::vector<OptionSection>{std::move(s)};
    };
    plan.barButtons = [](OptionRowsScreen&) {};  // no Done: the user goes back
    plan.willAppear = [chosen](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, *chosen}); };
    // The only place the choice is handed back.
    plan.willDisappear = [chosen, channel](OptionRowsScreen&) { *channel = *chosen; };
    return MakeOptionScreen(std::move(plan));
}
