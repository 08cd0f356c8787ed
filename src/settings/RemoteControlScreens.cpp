/*
 * Builds the two remote control screens and the helpers that name, learn and check MIDI messages.
 * While "Configure" is visible it switches learn mode on, and each learn notification reaches
 * LearningState, which assigns the message to the selected row's command, updates the information
 * text and reloads the screen. The closures of that screen share one LearningState, so the
 * selection and the messages seen survive rebuilds. The program change screen works directly on
 * two global settings, an on/off switch and a channel, which "Configure" also summarises in its
 * first row.
 */
#include "settings/RemoteControlScreens.h"

#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "widgets/MyCustomAlertView.h"

#include <array>

namespace {

// Stored channels 0 to 15 mean a single MIDI channel; 16 is the extra value that accepts all of
// them.
constexpr int kAnyChannel = 16;

struct CommandRow {
    int command;
    const char* text;
};
// Rows appear in this order. Each entry carries its own command number, so code must go through
// RemoteCommandOfRow and RowOfRemoteCommand instead of taking a row for a command.
const std::array<CommandRow, kMidiLearnActions> kCommandRows{{
    {kMidiLearnStart, fnd::LocalizedKey("Start")},
    {kMidiLearnStop, fnd::LocalizedKey("Stop")},
    {kMidiLearnPauseContinue, fnd::LocalizedKey("Pause/Continue")},
    {kMidiLearnRewindToStart, fnd::LocalizedKey("Rewind to Start")},
    {kMidiLearnPreviousSong, fnd::LocalizedKey("Previous Song")},
    {kMidiLearnNextSong, fnd::LocalizedKey("Next Song")},
    {kMidiLearnToggleWaitAuto, fnd::LocalizedKey("Toggle Wait/Auto Button")},
    {kMidiLearnToggleLyricsFiles, fnd::LocalizedKey("Toggle Lyrics/Files View")},
    {kMidiLearnToggleLyricsPlaylists, fnd::LocalizedKey("Toggle Lyrics/Playlists View")},
    {kMidiLearnToggleMixerFiles, fnd::LocalizedKey("Toggle Mixer/Files View")},
    {kMidiLearnToggleMixerPlaylists, fnd::LocalizedKey("Toggle Mixer/Playlists View")},
}};

std::string Format3(const char* format, int a, int b, int c)
{
    // snprintf cuts a longer text to 95 characters plus the terminator. A format with only two
    // placeholders is fine, as the surplus argument is ignored.
    char text[96];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

std::string ProgramChangeText()
{
    // The switch is tested before the channel because a channel stays stored while the feature is
    // off.
    if (!gMidiInputProgramMessagesOnOff.load()) return fnd::Localized("Off");
    const int32_t channel = gMidiInputProgramMessagesMIDIChannel.load();
    if (channel == kAnyChannel) return fnd::Localized("Any Channel");
    return WordAndNumber(fnd::Localized("MIDI Channel"), channel + 1);
}

// What "Configure" keeps while it is on the stack.
struct LearningState : MyCustomAlertViewDelegate {
    // The row whose command receives the next learned message; it starts on the first row, so
    // learning works before anything is tapped.
    int currentSelectedRow = 0;
    std::string infoString = fnd::Localized("No info.");
    std::set<MIDIItemForSet> items;
    fnd::ObserverToken learnObserver;
    // Weak because the screen's closures own this state: a strong pointer back would form a cycle
    // and neither would be released.
    std::weak_ptr<ui::ViewController> screen;

    void reloadScreen() const
    {
        // The cast relies on screen being set only from an OptionRowsScreen, as both assignments
        // below do. Once the screen is gone this does nothing.
        if (auto s = screen.lock()) static_cast<OptionRowsScreen&>(*s).reload();
    }
    void learned(uint8_t status, uint8_t byte1, uint8_t byte2)
    {
        // The message is assigned whatever the check below finds; the check only decides which
        // information text is shown.
        AssignMidiLearnEntry(RemoteCommandOfRow(currentSelectedRow), status, byte1, byte2);
        // Splits the status byte into type and channel: 0x93 is kept as type 0x90 on channel 3.
        // Being a set, it ignores a message repeated with the same first data byte, and the second
        // data byte plays no part.
        items.insert({static_cast<uint8_t>(status & 0xF0), static_cast<uint8_t>(status & 0x0F), byte1});
        if (LooksLikeAllChannelsSending(items)) {
            infoString = "It seems you are sending every single MIDI message on all 16 MIDI channels.\n"
                         "This is bad, please set your control unit to single channel mode.";
            // Starts the detection afresh. The warning stays until the next learned message, which
            // finds a nearly empty set and puts "No info." back.
            items.clear();
        } else {
            infoString = fnd::Localized("No info.");
        }
        reloadScreen();
    }
    // The Reset question.
    void alertViewClickedButtonAtIndex(MyCustomAlertView&, int index) override
    {
        // Index 1 is Yes, the button listed after No; any other answer leaves the table as it is.
        if (index != 1) return;
        ClearMidiLearnTable();
        // Reset also turns off song selection by program change, but the channel chosen for it is
        // kept.
        gMidiInputProgramMessagesOnOff.store(0);
        reloadScreen();
    }
};

uint8_t ByteOf(const fnd::Value& dictionary, const char* key)
{
    // A missing key reads as 0, and a larger number is cut to its low eight bits.
    const fnd::Value* value = dictionary.find(key);
    return value ? static_cast<uint8_t>(value->toInteger()) : 0;
}

} // namespace

int RemoteCommandOfRow(int row) { return row >= 0 && row < kMidiLearnActions ? kCommandRows[static_cast<size_t>(row)].command : 0; }

int RowOfRemoteCommand(int command)
{
    // A command found in no row falls back to row 0, so the result can always be used as an index
    // into the table.
    for (int row = 0; row < kMidiLearnActions; ++row)
        if (kCommandRows[static_cast<size_t>(row)].command == command) return row;
    return 0;
}

std::optional<std::string> MIDIMessageToString(uint8_t status, uint8_t byte1, uint8_t byte2)
{
    // The low four bits hold the channel as 0 to 15, shown as 1 to 16. The bytes 0x93, 60, 100
    // therefore read "Note On - channel 4 note 60 velocity 100".
    const int channel = (status & 0x0F) + 1;
    switch (status & 0xF0) {
    case 0x80: return Format3("Note Off - channel %d note %d velocity %d", channel, byte1, byte2);
    case 0x90:
        // In MIDI a Note On with velocity 0 counts as a Note Off, so it is named as one.
        return Format3(byte2 == 0 ? "Note Off - channel %d note %d velocity %d" : "Note On - channel %d note %d velocity %d", channel,
                       byte1, byte2);
    case 0xA0: return Format3("Poly Key Pressure - channel %d note %d velocity %d", channel, byte1, byte2);
    case 0xB0: return Format3("Control Change - channel %d CC %d value %d", channel, byte1, byte2);
    // Program Change and Aftertouch carry one data byte; the 0 merely fills the unused third
    // argument.
    case 0xC0: return Format3("Program Change - channel %d program %d", channel, byte1, 0);
    case 0xD0: return Format3("Aftertouch - channel %d pressure %d", channel, byte1, 0);
    case 0xE0: return Format3("Pitch Bend Change - channel %d LSB %d MSB %d", channel, byte1, byte2);
    default: return std::nullopt;
    }
}

bool LooksLikeAllChannelsSending(const std::set<MIDIItemForSet>& items)
{
    // Sixteen channels need at least sixteen items. Returning early also guarantees that the set
    // is not empty, which std::next on begin() below requires.
    if (items.size() <= 15) return false;
    int pairs = 0, equal = 0;
    uint16_t channels = 0;
    // The set is sorted by type, then channel, then byte, so comparing neighbours finds runs of
    // one type across the channels. Take Note On with byte 60 on all 16 channels: 15 neighbouring
    // pairs bring both pairs and equal to 2 + 14 = 16, every channel bit is set, and the result is
    // true. With one channel absent there are only 15 items and the answer is false.
    for (auto it = items.begin(), next = std::next(it); next != items.end(); ++it, ++next) {
        const auto& [type, channel, byte1] = *it;
        const auto& [nextType, nextChannel, nextByte1] = *next;
        if (type != nextType) continue;
        channels |= static_cast<uint16_t>(1u << channel) | static_cast<uint16_t>(1u << nextChannel);
        const bool sameByte = byte1 == nextByte1;
        // The first matching pair brings in two items, each later pair only one new item, so the
        // counters count items, not comparisons.
        if (pairs == 0) {
            pairs = 2;
            equal += sameByte ? 2 : 0;
        } else {
            ++pairs;
            equal += sameByte ? 1 : 0;
        }
    }
    return pairs > 15 && channels == 0xFFFF && equal > 15;
}

std::shared_ptr<OptionRowsScreen> MakeMidiInputRoutingsScreen()
{
    auto state = std::make_shared<LearningState>();
    OptionScreenPlan plan;
    plan.className = "MidiInputRoutingsViewController";
    plan.title = fnd::LocalizedKey("Configure");
    plan.build = [state](OptionRowsScreen& screen) {
        OptionRow program = DisclosureRow(ProgramChangeText(), "", [&screen] { screen.push(MakeMidiInputProgramChangeScreen()); });
        OptionSection programSection{fnd::Localized("Program Change Selects Song in Playlist"),
                                     "Lets you remotely select a song in a playlist using a MIDI program change event. A possibly "
                                     "identical event in the \"Programmable commands\" section below has precedence over this setting.",
                                     {std::move(program)}};
        OptionSection commands{fnd::Localized("Programmable Commands"),
                               "Select a row, then send a MIDI message from your MIDI unit to set a command. A suitable device is "
                               "\"iRig BlueBoard\".",
                               {}};
        for (int row = 0; row < kMidiLearnActions; ++row) {
            const int command = RemoteCommandOfRow(row);
            OptionRow r;
            r.style = ui::TableViewCellStyle::Subtitle;
            r.text = fnd::Localized(kCommandRows[static_cast<size_t>(row)].text);
            uint8_t status = 0, byte1 = 0, byte2 = 0;
            // An entry that is set but is no channel message, such as a Song Select with status
            // 0xF3, gets an empty detail text, not "No MIDI command".
            if (IsMidiLearnEntrySet(command) && GetMidiLearnEntry(command, status, byte1, byte2))
                r.detail = MIDIMessageToString(status, byte1, byte2).value_or("");
            else
                r.detail = fnd::Localized("No MIDI command");
            r.checked = row == state->currentSelectedRow;
            // A tap only chooses which command is to learn; the table changes when a message
            // arrives in learned().
            r.tap = [state, row] { state->currentSelectedRow = row; };
            r.remove = [command] { ClearMidiLearnEntry(command); };
            commands.rows.push_back(std::move(r));
        }
        OptionRow check = SwitchRow(fnd::Localized("Check Second Data Byte"), 1, MidiLearnCheckSecondDataByte(),
                                    [](bool on) { SetMidiLearnCheckSecondDataByte(on); });
        OptionSection three{fnd::Localized("Three Byte Messages"),
                            "For three byte MIDI messages it's sometimes better to not check the second data byte.",
                            {std::move(check)}};
        OptionRow info;
        info.text = fnd::Localized("Additional Info");
        info.highlights = false;
        // The information text is the footer of this section, so the rebuild triggered by
        // learned() is what brings a new text onto the screen.
        OptionSection infoSection{{}, state->infoString, {std::move(info)}};
        return std::vector<OptionSection>{std::move(programSection), std::move(commands), std::move(three), std::move(infoSection)};
    };
    plan.willAppear = [state](OptionRowsScreen& screen) {
        state->screen = screen.weak_from_this();
        // The screen can appear repeatedly, for instance on return from the program change screen,
        // and a second observer would handle each message twice. The state owns the token, so the
        // callback holds the state weakly; a strong pointer could keep both alive after the screen
        // has gone.
        if (!state->learnObserver)
            state->learnObserver = fnd::NotificationCenter::defaultCenter().addObserver(
                kMidiLearnNotification, nullptr, [weak = std::weak_ptr<LearningState>(state)](const fnd::Notification& n) {
                    if (auto s = weak.lock()) s->learned(ByteOf(n.userInfo, "status"), ByteOf(n.userInfo, "byte1"), ByteOf(n.userInfo, "byte2"));
                });
        gMidiLearnModeActive.store(1);
    };
    // Learn mode must end when the screen is left, as messages would otherwise go on being learned
    // instead of acting. It is cleared again in gone, and storing 0 twice does no harm.
    plan.willDisappear = [](OptionRowsScreen&) { gMidiLearnModeActive.store(0); };
    plan.gone = [] { gMidiLearnModeActive.store(0); };
    plan.barButtons = [state](OptionRowsScreen& screen) {
        screen.navigationItem().setRightBarButtonItems(
            {screen.makeDoneItem(true), screen.makeTitledItem(fnd::Localized("Reset"), [state](OptionRowsScreen& s) {
                 state->screen = s.weak_from_this();
                 // The answer arrives in alertViewClickedButtonAtIndex. The alert receives a plain
                 // pointer, so the state has to live until the question is answered.
                 auto alert = MyCustomAlertView::make(fnd::Localized("Reset") + "?", "", state.get(), fnd::Localized("No"),
                                                      {fnd::Localized("Yes")});
                 alert->presentWithViewController(s);
             })});
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeMidiInputProgramChangeScreen()
{
    // Row 0 is Off, rows 1 to 16 are the stored channels 0 to 15, and row 17 is the stored 16, any
    // channel. The tap below reverses this with row - 1.
    auto settingToRow = [] {
        return gMidiInputProgramMessagesOnOff.load() ? gMidiInputProgramMessagesMIDIChannel.load() + 1 : 0;
    };
    OptionScreenPlan plan;
    plan.className = "MidiInputProgramChangeViewController";
    plan.title = fnd::LocalizedKey("MIDI Input Program Change");
    plan.build = [settingToRow](OptionRowsScreen&) {
        OptionSection s{{},
                        "Select if and how the app should respond to MIDI program change events (for selecting songs in playlist mode).",
                        {}};
        // Read once per build, so that all 18 rows are compared with the same setting and at most
        // one is checked.
        const int chosen = settingToRow();
        for (int row = 0; row <= kAnyChannel + 1; ++row) {
            OptionRow r;
            r.text = row == 0                 ? fnd::Localized("Off")
                     : row == kAnyChannel + 1 ? fnd::Localized("Any Channel")
                                              : WordAndNumber(fnd::Localized("MIDI Channel"), row);
            r.checked = row == chosen;
            r.tap = [row, chosen] {
                if (row == chosen) return;
                if (row == 0) {
                    gMidiInputProgramMessagesOnOff.store(0);  // the channel stays for next time
                    return;
                }
                gMidiInputProgramMessagesOnOff.store(1);
                gMidiInputProgramMessagesMIDIChannel.store(row - 1);
            };
            s.rows.push_back(std::move(r));
        }
        return std::vector<OptionSection>{std::move(s)};
    };
    plan.willAppear = [settingToRow](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, settingToRow()}); };
    return MakeOptionScreen(std::move(plan));
}
