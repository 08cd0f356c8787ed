/*
 * Builds the option screens for the sound output, the MIDI destination and source, MIDI thru and
 * the sound bank, with the text and slider conversions they need. A screen is an OptionScreenPlan:
 * its build function reads the current settings and returns sections of rows, and the rows'
 * handlers write those settings back. Changing the output kind or the MIDI destination stops a
 * playing engine first and starts it again afterwards. What must outlast one build is kept in a
 * shared_ptr that the handlers copy. The engine is held by reference, so it must outlive these
 * screens.
 */
#include "settings/MidiDeviceScreens.h"

#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "library/FilesViewController.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/midi/AlsaSequencer.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "settings/MultiChoiceLists.h"
#include "settings/RemoteControlScreens.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The two limits are four doublings apart (64, 128, 256, 512, 1024), which is why the buffer
// slider runs from 0 to 4. Changing either one means changing the slider's maximum and the clamp
// in SliderValueToBufferSize too.
constexpr int32_t kFewestBufferFrames = 64;
constexpr int32_t kMostBufferFrames = 1024;
constexpr int32_t kShortestIdleTimeOut = 1800;  // 30 minutes
// The span above the shortest time-out, not the longest one: 1800 + 9000 = 10800 s, which is 180
// minutes.
constexpr int32_t kIdleTimeOutRange = 150 * 60;  // up to 180 minutes

bool IsPad() { return ui::Device::current().isPad(); }

std::string NameOr(std::string name) { return name.empty() ? fnd::Localized("Failed to get name for device") : name; }

} // namespace

namespace {

// Fills the brackets in both notices below, so they still hold a reason when the sequencer layer
// reports no error text.
std::string SequencerMissingReason()
{
    const std::string reason = midi::AlsaSequencerError();
    return reason.empty() ? fnd::Localized("not started") : reason;
}

} // namespace

std::string MidiPortsNotice()
{
    // Asked on every call, so a section that uses this as its footer gets the state at the time it
    // is built.
    if (midi::IsAlsaSequencerAvailable()) return {};
    return FillPlaceholders(fnd::Localized("There is no ALSA MIDI sequencer on this computer (%@), so no MIDI ports can be listed."),
                            {SequencerMissingReason()});
}

std::string MidiOutputUnavailableText()
{
    // The synth taken in place of MIDI is kept, so a start with the sequencer there still plays on it.
    return FillPlaceholders(fnd::Localized("There is no ALSA MIDI sequencer on this computer (%@). Songs and the metronome click play on "
                                           "the Internal Software Synth; for MIDI output, load the kernel's snd-seq module, then start "
                                           "Orvanta again and choose MIDI Output under Output Type (and under Click Output, for a click "
                                           "with an output of its own)."),
                            {SequencerMissingReason()});
}

void ShowMidiOutputUnavailable() { ShowOKAlert(fnd::Localized(kMidiOutputUnavailableTitle), MidiOutputUnavailableText()); }

OptionSection MidiDestinationSection(int32_t chosen, std::function<void(int32_t)> choose)
{
    OptionSection s{fnd::Localized("Devices"), MidiPortsNotice(), {}};
    // With no destinations the loop adds nothing and the section is just its header and the
    // notice. A `chosen` of -1 matches no row, so none is marked.
    const int32_t count = g_theMidiOutput.GetNumberOfDestinations();
    for (int32_t i = 0; i < count; ++i) {
        OptionRow row;
        row.text = NameOr(g_theMidiOutput.GetDestinationName(i));
        row.checked = i == chosen;
        // The tap compares with the `chosen` of the moment the section was built, not with the
        // setting as it is when tapped.
        row.tap = [choose, i, chosen] {
            if (i != chosen) choose(i);
        };
        s.rows.push_back(std::move(row));
    }
    return s;
}

std::string MidiDestinationText(std::atomic<int32_t>& setting)
{
    const int32_t destinations = g_theMidiOutput.GetNumberOfDestinations();
    int32_t device = setting.load();
    // Having no destinations must be handled before the clamp below, which would otherwise give 0
    // - 1 = -1 as an index to ask a name for. The number stored before is lost here, so it does
    // not come back when a device appears later.
    if (device < 0 || destinations == 0) {
        setting.store(-1);
        return fnd::Localized("No device selected");
    }
    // Destinations are held by position: a stored 5 with three destinations left becomes 2, both
    // in the setting and in the name returned.
    if (device > destinations - 1) setting.store(device = destinations - 1);
    return NameOr(g_theMidiOutput.GetDestinationName(device));
}

std::string ClickDeviceText() { return MidiDestinationText(gSelectedCoreMidiClickDevice); }

float BufferSizeToSliderValue(int32_t frames)
{
    // A failed query can leave 0 frames: log2 would give minus infinity.
    frames = std::clamp(frames, kFewestBufferFrames, kMostBufferFrames);
    // 64 frames give 0, 256 give 2 and 1024 give 4. A size between two steps gives a fraction: 300
    // frames give about 2.23, which SliderValueToBufferSize rounds back to 2, or 256 frames.
    return static_cast<float>(std::log2(static_cast<double>(frames) / kFewestBufferFrames));
}

int32_t SliderValueToBufferSize(float value)
{
    // NaN has to be caught before the conversion to int below, because clamp lets it through and
    // converting it is undefined. Rounding makes the slider snap to whole doublings: 2.6 becomes
    // 3, which is 64 << 3 = 512 frames.
    const double steps = std::isfinite(value) ? std::clamp(std::round(value), 0.0f, 4.0f) : 0;
    return kFewestBufferFrames << static_cast<int>(steps);
}

// The result is used as a divisor in the buffer's duration text, so zero, negative, infinite and
// NaN rates are replaced here.
double UsableSampleRate(double queried) { return std::isfinite(queried) && queried > 0 ? queried : 44100.0; }

int32_t IdleSliderValueToSeconds(float value)
{
    // Rounded: a time-out of 1980 s shown again must still read 1980 s, not 1979.
    const double v = std::isfinite(value) ? std::clamp(static_cast<double>(value), 0.0, 1.0) : 0;
    // For 1980 s the slider holds 180 / 9000 = 0.02, which as a float is slightly less than 0.02.
    // Multiplied back, it gives just under 1980, and a plain cast would cut that to 1979.
    return static_cast<int32_t>(std::lround(v * kIdleTimeOutRange + kShortestIdleTimeOut));
}

float SecondsToIdleSliderValue(int32_t seconds)
{
    // Not clamped: a stored 900 s gives -0.1. Callers rely on the slider's limits and on the clamp
    // in IdleSliderValueToSeconds to bring such a value into range.
    return static_cast<float>(static_cast<double>(seconds - kShortestIdleTimeOut) / kIdleTimeOutRange);
}

// ---------------------------------------------------------------- sound output

std::shared_ptr<OptionRowsScreen> MakeSelectSoundOutputScreen(MySynthEngine& engine)
{
    // Read once when the screen is made and copied into the text function, so the durations shown
    // keep using this rate while the screen lives.
    const double sampleRate = UsableSampleRate(audio::Session::shared().hardwareSampleRate());
    auto durationText = [sampleRate](int32_t frames) {
        char text[32];
        // Frames over rate is seconds, times 1000 is milliseconds: 256 frames at 44100 Hz read
        // "5.8". The rate is a double, so the division is not an integer one.
        std::snprintf(text, sizeof text, "%.1f", frames / sampleRate * 1000);
        return FillPlaceholders(IsPad() ? "%@ milliseconds" : "%@ ms", {text});
    };
    OptionScreenPlan plan;
    plan.className = "SelectSoundOutputViewController";
    plan.title = fnd::LocalizedKey("Select Sound Output");
    plan.barButtons = [](OptionRowsScreen&) {};  // no Done of its own
    plan.build = [&engine, durationText](OptionRowsScreen&) {
        // Anything other than kOutputCoreMIDI counts as the synth, so exactly one of the two rows
        // below is checked whatever the setting holds.
        const bool synth = gWhatMidiManager.load() != kOutputCoreMIDI;
        // Without a sequencer the screen still holds the synth's buffer size; the MIDI choice says why it is grey.
        OptionSection kinds{{}, fnd::Localized("sound_output_explanation"), {}};
        if (!gCoreMIDIAvailable) kinds.footer += "\n\n" + MidiOutputUnavailableText();
        for (int row = 0; row < 2; ++row) {
            OptionRow r;
            r.text = fnd::Localized(row == 0 ? "Internal Software Synth" : "MIDI Output");
            r.checked = synth == (row == 0);
            r.enabled = row == 0 || gCoreMIDIAvailable;
            r.tap = [&engine, row] {
                const int32_t kind = row == 1 ? kOutputCoreMIDI : kOutputSynth;
                // Without this, tapping the row already checked would stop a playing song and
                // start it from the beginning.
                if (gWhatMidiManager.load() == kind) return;
                // Must be read before stop(), since it decides whether to play again. The output
                // is switched while the engine is stopped.
                const bool wasPlaying = engine.isPlaying();
                if (wasPlaying) engine.stop();
                engine.setMidiManager(kind);
                if (wasPlaying) engine.play();  // stop rewound: the song starts over
            };
            kinds.rows.push_back(std::move(r));
        }
        std::vector<OptionSection> sections{std::move(kinds)};
        // The buffer size is offered for the synth only; with MIDI output the screen ends after
        // the two choices.
        if (!synth) return sections;
        OptionRow buffer;
        buffer.kind = OptionRow::Kind::Slider;
        buffer.text = fnd::Localized(IsPad() ? "Audio Buffer Size" : "Buffer Size");
        buffer.tag = 1;
        buffer.setUpSlider = [durationText](MyTableViewSliderCell& cell) {
            cell.slider().setMinimumValue(0);
            cell.slider().setMaximumValue(4);
            // Despite its name the setting is used as a number of frames here. The text below is
            // worked out from the rounded slider value, so a stored 300 is shown with the duration
            // of 256 frames, while the setting itself stays as it is until the slider is released.
            cell.slider().setValue(BufferSizeToSliderValue(gCurrentHardwareIOBufferSizeBytes));
            if (auto* detail = cell.detailTextLabel())
                detail->setText(durationText(SliderValueToBufferSize(cell.slider().value())));
        };
        // While the slider is dragged only the text follows. Setting and engine are left alone
        // until the release, so the audio buffer is not changed for each position passed on the
        // way.
        buffer.slid = [durationText](MyTableViewSliderCell& cell) {
            if (auto* detail = cell.detailTextLabel())
                detail->setText(durationText(SliderValueToBufferSize(cell.slider().value())));
        };
        buffer.released = [&engine](MyTableViewSliderCell& cell) {
            // Stored first because applyAudioBufferSize is given no size of its own.
            gCurrentHardwareIOBufferSizeBytes = SliderValueToBufferSize(cell.slider().value());
            engine.applyAudioBufferSize();
        };
        sections.push_back({{},
                            "This setting affects the timing of the played notes. A lower value will give better timing but might "
                            "cause crackles in the audio. Slower/older devices needs a higher value.",
                            {std::move(buffer)}});
        return sections;
    };
    return MakeOptionScreen(std::move(plan));
}

// ---------------------------------------------------------------- MIDI output

std::shared_ptr<OptionRowsScreen> MakeSelectCoreMidiOutputScreen(MySynthEngine& engine)
{
    OptionScreenPlan plan;
    plan.className = "SelectCoreMidiOutputViewController";
    plan.title = fnd::LocalizedKey("MIDI Output Settings");
    plan.build = [&engine](OptionRowsScreen& screen) {
        // The destination already chosen is not chosen again: that would start the song over.
        OptionSection devices = MidiDestinationSection(gLastSelectedCoreMIDIOutputDevice.load(), [&engine](int32_t device) {
            // The destination changes between stop and play, so the song is not playing while it
            // is swapped. A song that was stopped stays stopped.
            const bool wasPlaying = engine.isPlaying();
            if (wasPlaying) engine.stop();
            gLastSelectedCoreMIDIOutputDevice.store(device);
            if (wasPlaying) engine.play();
        });
        OptionRow clock = SwitchRow(fnd::Localized("Send MIDI Clock"), 1000, gMIDIClockOut, [](bool on) { gMIDIClockOut = on; });
        OptionSection clockSection{fnd::Localized("MIDI Clock"), fnd::Localized("midi_out_explanation"), {std::move(clock)}};
        OptionSection remap{fnd::Localized("Remap MIDI Channels"), "Lets you remap a MIDI channel to another MIDI channel",
                            {DisclosureRow(fnd::Localized("Remapping"), fnd::Localized("Select"),
                                           [&screen] { screen.push(MakeRemapOutChannelsScreen()); })}};
        return std::vector<OptionSection>{std::move(devices), std::move(clockSection), std::move(remap)};
    };
    return MakeOptionScreen(std::move(plan));
}

// ---------------------------------------------------------------- MIDI input

std::shared_ptr<OptionRowsScreen> MakeSelectCoreMidiInputScreen()
{
    // Made once per screen and shared by its builds, so a reload does not bring the battery
    // warning back; a newly made screen can show it again.
    auto warningShown = std::make_shared<bool>(false);
    OptionScreenPlan plan;
    plan.className = "SelectCoreMidiInputViewController";
    plan.title = fnd::LocalizedKey("MIDI Input Settings");
    plan.build = [warningShown](OptionRowsScreen& screen) {
        const bool soundModule = gUseMidiInputForSoftwareSynth.load() != 0;
        OptionSection usage{fnd::Localized("Usage"),
                            soundModule ? "When \"Usage\" is set to \"Sound Module\" the app will work as a software synth instead of a player."
                                        : fnd::Localized("midi_input_explanation"),
                            {}};
        for (int row = 0; row < 2; ++row) {
            OptionRow r;
            r.text = fnd::Localized(row == 0 ? "Remote Controlling" : "Sound Module");
            r.checked = soundModule == (row == 1);
            r.tap = [row] { gUseMidiInputForSoftwareSynth.store(row == 1 ? 1 : 0); };
            usage.rows.push_back(std::move(r));
        }

        // Row 0 is "Disabled" and source n is at row n + 1: a stored -1 marks row 0, a stored 2
        // marks row 3. The taps undo this with row - 1.
        const int32_t chosen = gLastSelectedCoreMIDIInputDevice + 1;
        OptionSection devices{fnd::Localized("Devices"), MidiPortsNotice(), {}};
        const int32_t sources = g_theIOSMidiInput.GetNumberOfSources();
        // The handlers keep no owning pointer to the screen; they lock this one and skip what
        // needs the screen when it is gone.
        std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
        // Runs up to and including `sources` because of the extra first row. If the stored source
        // is beyond the end of the list, no row is checked.
        for (int32_t row = 0; row <= sources; ++row) {
            OptionRow r;
            r.text = row == 0 ? fnd::Localized("Disabled") : NameOr(g_theIOSMidiInput.GetSourceName(row - 1));
            r.checked = row == chosen;
            // Both the setting and the live connection are compared, so tapping a source that is
            // chosen but not connected tries to connect it again. The choice is stored before the
            // attempt and stays stored when connecting fails.
            r.tap = [row, weak] {
                const int32_t index = row - 1;
                // The source already listened to is not connected again: that would drop its input.
                if (index == gLastSelectedCoreMIDIInputDevice && g_theIOSMidiInput.ConnectedSource() == index) return;
                gLastSelectedCoreMIDIInputDevice = index;
                if (index < 0) {
                    g_theIOSMidiInput.DisconnectSource();
                    return;
                }
                if (g_theIOSMidiInput.ConnectSource(index) == -1)
                    if (auto self = weak.lock()) PresentOKAlert(*self, "Failed to set the MIDI input device.\nPlease restart the app.", "");
            };
            devices.rows.push_back(std::move(r));
        }

        // Thru, channel messages and background monitoring all depend on an input being chosen, so
        // their rows are enabled from this value, taken at build time.
        const bool hasInput = gLastSelectedCoreMIDIInputDevice != -1;
        // 0 to 15 are channels, shown one higher (9 reads "Channel 10"); from 16 up it means off.
        // MakeMidiThruChannelScreen stores the values this way.
        const int32_t thru = GetPlayerState()->midiThruChannel.load();
        OptionRow thruRow = DisclosureRow(thru < 16 ? FillPlaceholders("Channel %d", {std::to_string(thru + 1)}) : fnd::Localized("Off"), "",
                                          [&screen] { screen.push(MakeMidiThruChannelScreen()); });
        thruRow.enabled = hasInput;
        OptionRow configure = DisclosureRow(fnd::Localized("Configure"), "", [&screen] { screen.push(MakeMidiInputRoutingsScreen()); });
        configure.enabled = hasInput;
        OptionRow monitor = SwitchRow(fnd::Localized("Monitor MIDI Input"), 2, gMonitorMidiInputInBackground, [warningShown, weak](bool on) {
            // A report of the state already held would otherwise reload the screen for nothing.
            // The setting is stored before the screen is looked up, so it is kept even if the
            // screen is gone.
            if (on == gMonitorMidiInputInBackground) return;
            gMonitorMidiInputInBackground = on;
            auto self = std::static_pointer_cast<OptionRowsScreen>(weak.lock());
            if (!self) return;
            if (on && !*warningShown) {
                *warningShown = true;
                PresentOKAlert(*self,
                               "Only enable if you really are going to use MIDI input in background since Orvanta then will stay "
                               "active also when it enters background. This will increase battery use.",
                               "");
            }
            // Whether the minutes slider is enabled, and its text colour, are worked out in build
            // from this switch, so the rows have to be made anew.
            self->reload();
        });
        monitor.enabled = hasInput;
        const bool idleEnabled = hasInput && gMonitorMidiInputInBackground;
        OptionRow idle;
        idle.kind = OptionRow::Kind::Slider;
        idle.text = fnd::Localized("Minutes");
        idle.tag = 1;
        idle.enabled = idleEnabled;
        // Shows and stores in one step: it runs on setup and on each slide, and writes the
        // time-out both times. The text is in whole minutes, rounded down, while the setting keeps
        // the seconds: 2010 s reads "33".
        auto showIdle = [idleEnabled](MyTableViewSliderCell& cell) {
            const int32_t seconds = IdleSliderValueToSeconds(cell.slider().value());
            gMIDIInputIdleTimeOut = seconds;
            if (auto* detail = cell.detailTextLabel()) {
                detail->setText(std::to_string(seconds / 60));
                detail->setTextColor(idleEnabled ? kChosenOptionColor : kDisabledOptionColor);
            }
        };
        idle.setUpSlider = [showIdle](MyTableViewSliderCell& cell) {
            cell.slider().setMinimumValue(0);
            cell.slider().setMaximumValue(1);
            cell.slider().setValue(SecondsToIdleSliderValue(gMIDIInputIdleTimeOut));
            showIdle(cell);  // a stored time-out outside 30..180 minutes is brought to the nearer end
        };
        idle.slid = showIdle;
        return std::vector<OptionSection>{
            std::move(usage),
            std::move(devices),
            {fnd::Localized("MIDI Thru"), "Incommig channel messages will be routed to the selected MIDI out device and channel.", {std::move(thruRow)}},
            {fnd::Localized("Channel Messages"), "For remote controlling using Channel MIDI messages.", {std::move(configure)}},
            {fnd::Localized("When In Background"), {}, {std::move(monitor)}},
            {fnd::Localized("Stop Monitoring After"), fnd::Localized("midi_input_idle_timeout_explanation"), {std::move(idle)}},
        };
    };
    return MakeOptionScreen(std::move(plan));
}

std::shared_ptr<OptionRowsScreen> MakeMidiThruChannelScreen()
{
    OptionScreenPlan plan;
    plan.className = "MidiThruChannelViewController";
    plan.title = fnd::LocalizedKey("MIDI Thru Channel");
    plan.build = [](OptionRowsScreen&) {
        OptionSection s;
        const int32_t chosen = GetPlayerState()->midiThruChannel.load();
        // Seventeen rows: the sixteen channels and, at 16, "Off". The row number is the stored
        // value itself, so it serves for the check mark, the tap and the scrolling without
        // conversion.
        for (int row = 0; row <= 16; ++row) {
            OptionRow r;
            r.text = row < 16 ? WordAndNumber(fnd::Localized("MIDI Channel"), row + 1) : fnd::Localized("Off");
            r.checked = row == chosen;
            r.tap = [row] { GetPlayerState()->midiThruChannel.store(static_cast<uint8_t>(row)); };
            s.rows.push_back(std::move(r));
        }
        return std::vector<OptionSection>{std::move(s)};
    };
    plan.willAppear = [](OptionRowsScreen& screen) { screen.scrollRowToMiddle({0, GetPlayerState()->midiThruChannel.load()}); };
    return MakeOptionScreen(std::move(plan));
}

// ---------------------------------------------------------------- sound banks

namespace {

// Not editing: Done and Edit; editing: only a Done that ends the editing.
void ConfigureBankListBarButtons(OptionRowsScreen& screen)
{
    std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    // One action serves Edit and the editing Done: it flips the editing state, then sets up the
    // bar again so that the buttons match the new state.
    auto editAction = [weak](ui::BarButtonItem&) {
        auto self = std::static_pointer_cast<OptionRowsScreen>(weak.lock());
        if (!self || !self->tableView()) return;
        self->tableView()->setEditing(!self->tableView()->isEditing(), true);
        ConfigureBankListBarButtons(*self);
    };
    // Without a table view the list counts as not being edited, and the normal buttons are set.
    if (screen.tableView() && screen.tableView()->isEditing()) {
        auto done = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, editAction);
        done->setStyle(ui::BarButtonItemStyle::Done);
        done->setTintColor(kDoneButtonTint);
        screen.navigationItem().setRightBarButtonItems({done});
        return;
    }
    // This Done is the screen's own item, unlike the one above, which only ends the editing.
    auto done = screen.makeDoneItem();
    done->setStyle(ui::BarButtonItemStyle::Done);
    screen.navigationItem().setRightBarButtonItems({done, ui::BarButtonItem::system(ui::BarButtonSystemItem::Edit, editAction)});
}

} // namespace

std::shared_ptr<OptionRowsScreen> MakeSelectDLSFileScreen(MySynthEngine& engine)
{
    // The screen's copy of the choice: held to the list when shown, never stored for that.
    auto chosen = std::make_shared<int32_t>(gSelectedDLSFile);
    OptionScreenPlan plan;
    plan.className = "SelectDLSFileViewController";
    plan.title = fnd::LocalizedKey("Select DLS File");
    plan.build = [&engine, chosen](OptionRowsScreen&) {
        const auto& banks = engine.getDLSArray();
        OptionSection list;
        for (int32_t row = 0; row < static_cast<int32_t>(banks.size()); ++row) {
            OptionRow r;
            r.text = banks[static_cast<size_t>(row)].name;
            r.checked = row == *chosen;
            r.height = kHelpListRowHeight;
            // The setting is written before the load, and the screen's copy is read back from it
            // afterwards, so the check mark follows the engine when a failing bank makes it choose
            // another.
            r.tap = [&engine, chosen, row] {
                if (row == *chosen) return;
                gSelectedDLSFile = row;
                // Stops and starts playback around the load; says so itself when the
                // bank fails, and chooses the built-in one then.
                engine.selectAndLoadDLSFile(row);
                *chosen = gSelectedDLSFile;
            };
            // The built-in bank and the one in use stay.
            if (row != 0 && row != *chosen) {
                // Tests again what decided whether this row could be removed, because the bank
                // list and the choice are shared and may have changed since the row was built.
                r.remove = [&engine, chosen, row] {
                    const auto& now = engine.getDLSArray();
                    if (row <= 0 || row >= static_cast<int32_t>(now.size()) || row == *chosen) return;
                    // If the file cannot be deleted, the list and the choice stay as they were.
                    if (!fnd::FileManager::removeItem(now[static_cast<size_t>(row)].filePath)) return;
                    FilesViewController::incrementPreventKQueueMonitoring(1);
                    // Starts at 1 because the built-in bank at 0 is not passed on. With banks
                    // built-in, A, B and C, removing row 2 passes A and C; if C was chosen, its
                    // row goes from 3 to 2, which is why the copy is read back. The paths are
                    // copied before the update, as `now` refers to the engine's own list.
                    std::vector<std::string> remaining;
                    for (size_t i = 1; i < now.size(); ++i)
                        if (static_cast<int32_t>(i) != row) remaining.push_back(now[i].filePath);
                    // The banks are read again: the chosen one is kept by its file.
                    engine.updateDLSFileArray(remaining);
                    *chosen = gSelectedDLSFile;
                };
            }
            list.rows.push_back(std::move(r));
        }
        OptionSection help{fnd::Localized("Explanation"), {}, {HelpRow("DLSHelp")}};
        return std::vector<OptionSection>{std::move(list), std::move(help)};
    };
    plan.willAppear = [&engine, chosen](OptionRowsScreen& screen) {
        // With an empty list this is -1, and the choice then becomes 0. With five banks a choice
        // of 7 becomes 4; the rows were marked with the old number, so they are reloaded before
        // scrolling.
        const int32_t last = static_cast<int32_t>(engine.getDLSArray().size()) - 1;
        if (*chosen > last) {
            *chosen = std::max(0, last);
            screen.reload();
        }
        screen.scrollRowToMiddle({0, *chosen});
    };
    plan.barButtons = ConfigureBankListBarButtons;
    return MakeOptionScreen(std::move(plan));
}
