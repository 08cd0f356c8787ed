/*
 * Builds the metronome screen and the screens it leads to: click notes, velocity, output unit,
 * MIDI device and channel. The state is kept in atomics, partly globals and partly in the player
 * state; the rows read them when they are built and the taps store into them. Where a stored value
 * alone is not enough, the tap then calls on the engine to apply it, so the store has to come
 * first. The player state is used without a null check and must exist before these screens are
 * built.
 */
#include "settings/MetronomeScreens.h"

#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "settings/MidiDeviceScreens.h"
#include "songmodel/MusicNames.h"
#include "util/TextFormat.h"

namespace {

// The case numbers are the values kept in gWhatClickOutputUnit. A value outside 0 to 3 gives an
// empty text.
std::string ClickOutputText(int unit)
{
    switch (unit) {
    case 0: return fnd::Localized("Same As Output Type");
    case 1: return fnd::Localized("Internal Synth");
    case 2: return fnd::Localized("MIDI Output");
    case 3: return fnd::Localized("Visual Display Only");
    default: return {};
    }
}

// A one-section list of channels 1..16 that stores the tapped channel.
std::vector<OptionSection> ChannelRows(int chosen, const std::function<void(int)>& choose)
{
    OptionSection s;
    for (int c = 0; c < kMidiChannels; ++c) {
        OptionRow row;
        // Channels are stored from 0 but shown from 1, so the row "MIDI Channel 10" hands 9 to the
        // callback.
        row.text = WordAndNumber(fnd::Localized("MIDI Channel"), c + 1);
        row.checked = c == chosen;
        row.tap = [choose, c] { choose(c); };
        s.rows.push_back(std::move(row));
    }
    return {std::move(s)};
}

} // namespace

bool ShouldCoreMidiStuffBeEnabled()
{
    // MIDI counts as in use when the click is sent there directly, or when it follows the general
    // output and that is Core MIDI. Internal synth and visual display give false whatever the
    // general output is.
    const int32_t unit = gWhatClickOutputUnit.load();
    return unit == 2 || (unit == 0 && gWhatMidiManager.load() == kOutputCoreMIDI);
}

std::shared_ptr<OptionRowsScreen> MakeMetronomeScreen()
{
    OptionScreenPlan plan;
    plan.className = "MetronomeViewController";
    plan.title = fnd::LocalizedKey("Metronome");
    plan.build = [](OptionRowsScreen& screen) {
        // The position in this list is the number stored in gWhenToPlayClick, so the order cannot
        // change without changing what stored settings mean.
        static const char* const kModes[] = {fnd::LocalizedKey("Disabled"), fnd::LocalizedKey("First Bar Only"), fnd::LocalizedKey("First Two Bars Only"), fnd::LocalizedKey("Always On")};
        OptionSection modes;
        for (int mode = 0; mode < 4; ++mode) {
            OptionRow row;
            row.text = fnd::Localized(kModes[mode]);
            row.checked = gWhenToPlayClick.load() == mode;
            row.tap = [mode] {
                // Tapping the mode already chosen does not apply the click settings again.
                if (gWhenToPlayClick.load() == mode) return;
                gWhenToPlayClick.store(mode);
                ApplyClickSettings();
            };
            modes.rows.push_back(std::move(row));
        }
        PlayerState& state = *GetPlayerState();
        OptionSection sounds;
        // The flag picks the note the next screen edits: false for the bar, true for the beat.
        sounds.rows.push_back(DisclosureRow(fnd::Localized("Bar Sound"), DrumNoteName(state.clickBarNote.load()),
                                       [&screen] { screen.push(MakeClickNoteScreen(false)); }));
        sounds.rows.push_back(DisclosureRow(fnd::Localized("Beat Sound"), DrumNoteName(state.clickBeatNote.load()),
                                       [&screen] { screen.push(MakeClickNoteScreen(true)); }));
        OptionSection velocity{{}, fnd::Localized("play_click_explanation"), {}};
        velocity.rows.push_back(DisclosureRow(fnd::Localized("Velocity"), std::to_string(state.clickVelocity.load()),
                                         [&screen] { screen.push(MakeClickVelocityScreen()); }));
        OptionSection output;
        output.rows.push_back(DisclosureRow(fnd::Localized("Click Output"), ClickOutputText(gWhatClickOutputUnit.load()),
                                       [&screen] { screen.push(MakeClickOutputTypeScreen()); }));
        return std::vector<OptionSection>{std::move(modes), std::move(sounds), std::move(velocity), std::move(output)};
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeClickNoteScreen(bool isBeatType)
{
    // The explicit return type matters: it hands out the atomic itself, so the same lambda serves
    // to read the mark, to store a tap and to find the row to scroll to. The state is looked up on
    // each call and not held.
    auto note = [isBeatType]() -> RelaxedAtomic<uint8_t>& {
        return isBeatType ? GetPlayerState()->clickBeatNote : GetPlayerState()->clickBarNote;
    };
    OptionScreenPlan plan;
    plan.className = "ClickNoteViewController";
    plan.title = isBeatType ? fnd::LocalizedKey("Beat Sound") : fnd::LocalizedKey("Bar Sound");
    plan.build = [note](OptionRowsScreen&) {
        OptionSection s;
        for (int row = 0; row < kClickNotes; ++row) {
            // Rows count from 0 and notes from kFirstClickNote; the scroll on appearing does the
            // reverse subtraction.
            const int number = row + kFirstClickNote;
            OptionRow r;
            r.text = DrumNoteName(number);
            r.checked = note().load() == number;
            r.tap = [note, number] {
                PlayerState& state = *GetPlayerState();
                // Heard at once while nothing plays, also when it is the chosen one.
                if (state.stopped.load(std::memory_order_acquire) == 1) {
                    // 0x90 is the MIDI note-on status and the low four bits carry the channel, so
                    // channel 9 gives 0x99. The mask keeps a larger channel number from changing
                    // the message type.
                    const uint8_t status = static_cast<uint8_t>(0x90 | (state.clickChannel.load() & 0x0F));
                    RouteChannelMessage(status, static_cast<uint8_t>(number), state.clickVelocity.load());
                    // A note-on with velocity 0 ends the note. Status and number are copied into
                    // the delayed call, so the ending names the same channel and note as the start
                    // even if another sound or channel is chosen in between.
                    fnd::RunLoop::main().performAfter(kClickAuditionSeconds,
                                                      [status, number] { RouteChannelMessage(status, static_cast<uint8_t>(number), 0); });
                }
                // The choice is stored whether or not the sound was played, so it can be changed
                // during playback too.
                note().store(static_cast<uint8_t>(number));
            };
            s.rows.push_back(std::move(r));
        }
        return std::vector<OptionSection>{std::move(s)};
    };
    plan.willAppear = [note](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, note().load() - kFirstClickNote}); };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeClickVelocityScreen()
{
    OptionScreenPlan plan;
    plan.className = "ClickVelocityViewController";
    plan.title = fnd::LocalizedKey("Click Velocity");
    plan.build = [](OptionRowsScreen&) {
        OptionSection s;
        for (int row = 0; row < 11; ++row) {
            // The velocity is worked out once per row and used for the text, the mark and the tap,
            // so what is shown is what is stored.
            const int velocity = ClickVelocityOfRow(row);
            OptionRow r;
            r.text = std::to_string(velocity);
            // A velocity no row stands for marks none; tapping any row stores its own.
            r.checked = GetPlayerState()->clickVelocity.load() == velocity;
            r.tap = [velocity] { GetPlayerState()->clickVelocity.store(static_cast<uint8_t>(velocity)); };
            s.rows.push_back(std::move(r));
        }
        return std::vector<OptionSection>{std::move(s)};
    };
    plan.willAppear = [](OptionRowsScreen& screen) {
        // Finds the nearest listed place in steps of 5 down from 127: 127 gives row 0, and 100
        // gives 27 / 5 = 5. The clamp holds low velocities to the last row, as 0 would give 25,
        // and there are only 11 rows.
        screen.scrollRowToMiddle({0, std::clamp((127 - GetPlayerState()->clickVelocity.load()) / 5, 0, 10)});
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeClickOutputTypeScreen()
{
    OptionScreenPlan plan;
    plan.className = "ClickOutputTypeViewController";
    plan.title = fnd::LocalizedKey("Click Output");
    plan.build = [](OptionRowsScreen& screen) {
        OptionSection units{{}, "Selects where MIDI click should be sent.", {}};
        for (int unit = 0; unit < 4; ++unit) {
            OptionRow row;
            row.text = ClickOutputText(unit);
            // The first row also names in brackets where the click goes at present: "MIDI Output"
            // if the general output is Core MIDI, otherwise "Internal Synth".
            if (unit == 0)
                row.text = FillPlaceholders("%@ (%@)", {row.text, ClickOutputText(gWhatMidiManager.load() == kOutputCoreMIDI ? 2 : 1)});
            row.checked = gWhatClickOutputUnit.load() == unit;
            row.tap = [unit] {
                if (gWhatClickOutputUnit.load() == unit) return;
                // The unit is stored before the click channel is updated, so that the update can
                // go by the new unit.
                gWhatClickOutputUnit.store(unit);
                UpdateClickChannel();
            };
            // Without MIDI a click sent there would go nowhere, unheard.
            if (unit == kClickToMidiDevice && !gCoreMIDIAvailable) row.tap = ShowMidiOutputUnavailable;
            units.rows.push_back(std::move(row));
        }
        // Worked out when the rows are built, so the two MIDI rows below are enabled only if the
        // click goes to MIDI at that moment.
        const bool enabled = ShouldCoreMidiStuffBeEnabled();
        OptionSection midi{{}, "Those settings affect MIDI output devices only, not the built in software synth.", {}};
        OptionRow device = DisclosureRow(fnd::Localized("MIDI Click Output"), ClickDeviceText(), [&screen] {
            if (gCoreMIDIAvailable) screen.push(MakeSelectMidiClickOutputScreen());
        });
        device.enabled = enabled;
        midi.rows.push_back(std::move(device));
        OptionRow channel = DisclosureRow(fnd::Localized("MIDI Click Channel"),
                                     WordAndNumber("MIDI Channel", gCoreMidiClickChannel.load() + 1),
                                     [&screen] { screen.push(MakeClickChannelScreen()); });
        channel.enabled = enabled;
        midi.rows.push_back(std::move(channel));
        return std::vector<OptionSection>{std::move(units), std::move(midi)};
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeSelectMidiClickOutputScreen()
{
    OptionScreenPlan plan;
    plan.className = "SelectMidiClickOutputViewController";
    plan.title = fnd::LocalizedKey("MIDI Click Output");
    plan.build = [](OptionRowsScreen&) {
        // The shared destination list gets the device to mark and a callback that stores the
        // tapped one, so the click keeps a device setting of its own.
        return std::vector<OptionSection>{MidiDestinationSection(gSelectedCoreMidiClickDevice.load(), [](int device) {
            gSelectedCoreMidiClickDevice.store(device);
        })};
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeClickChannelScreen()
{
    OptionScreenPlan plan;
    plan.className = "ClickChannelViewController";
    plan.title = fnd::LocalizedKey("MIDI Click Channel");
    plan.build = [](OptionRowsScreen&) {
        return ChannelRows(gCoreMidiClickChannel.load(), [](int channel) {
            // The order counts: the new channel is stored and taken over first, and only then are
            // the notes ended, so that no later click starts on the old channel after the silence.
            gCoreMidiClickChannel.store(channel);
            UpdateClickChannel();
            RequestAllNotesOff();  // a click note sounding on the old channel ends
        });
    };
    // The stored channel counts from 0 like the rows, so it serves as the row number without the 1
    // added for display.
    plan.willAppear = [](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, gCoreMidiClickChannel.load()}); };
    return MakeOptionScreen(std::move(plan));
}
