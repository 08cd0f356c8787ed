/*
 * Builds the rows of the settings table from the global settings, the synth engine and the player
 * options, and writes back what the switches and sliders change. viewDidLoad finds the engine and
 * the player, either of which may stay null, ahead of the base class. A row's closure then pushes
 * an option screen or hands its tag to switchValueChanged or a slider handler. The sliders share
 * one converter, and setUpSlider reuses the reverb and volume handlers to fill their labels.
 * Building the rows is not pure reading: the sound bank and MIDI input texts also correct stored
 * choices that are out of range.
 */
#include "settings/SettingsViewController.h"

#include "engine/CMidiInput.h"
#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "library/CloudPlaylistMirror.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "player/PlayerOptions.h"
#include "settings/ChordScreens.h"
#include "settings/ColorsViewController.h"
#include "settings/FileListScreens.h"
#include "settings/MetronomeScreens.h"
#include "settings/MidiDeviceScreens.h"
#include "settings/MultiChoiceLists.h"
#include "settings/OptionScreenHosts.h"
#include "settings/PickerScreens.h"
#include "settings/SingleChoiceLists.h"
#include "settings/SupportMail.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "library/FilesViewController.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/TextEncoding.h"
#include "util/DeviceTests.h"
#include "util/SimpleAlerts.h"
#include "util/TextFormat.h"
#include "widgets/WebViewController.h"

#include <cmath>

namespace {

// Shown both when pushUnlessSearching refuses a screen and when the Show All Files switch is
// turned back.
const char* kSearchModeAlert = fnd::LocalizedKey("This setting can't be changed when app is in search mode.");

bool IsPad() { return ui::Device::current().isPad(); }

// The text of a value among `texts` (by value); "" for a value outside them.
std::string LocalizedTextOf(int value, std::initializer_list<const char*> keys)
{
    // With four keys the values 0 to 3 are accepted; a stored value outside them shows as an empty
    // text instead of reading past the list. The keys must stand in value order, which can differ
    // from the row order of the matching option screen.
    if (value < 0 || value >= static_cast<int>(keys.size())) return {};
    return fnd::Localized(*(keys.begin() + value));
}

// The 16 channel flags as the Player section shows them.
std::string ChannelFlagsText(const RelaxedAtomic<uint8_t> (&flags)[kMidiChannels], int* count)
{
    *count = 0;
    // Holds the one-based number of the last flagged channel, so it is shown only when that
    // channel is the single one: flags[9] alone gives 10. The count goes back to the caller, which
    // can choose a singular or plural title by it.
    int channel = 0;
    for (int c = 0; c < kMidiChannels; ++c)
        if (flags[c].load()) {
            ++*count;
            channel = c + 1;
        }
    if (*count == 0) return fnd::Localized("No Selected");
    if (*count == 1) return WordAndNumber(fnd::Localized("MIDI Channel"), channel);
    return fnd::Localized("Multiple");
}

std::string PortraitLandscapeText(int portrait, int landscape)
{
    return FillPlaceholders(fnd::Localized("Portrait %d / Landscape %d"), {std::to_string(portrait), std::to_string(landscape)});
}

} // namespace

// The dead zone comes to 10 / (100 - -100) = 0.05; the limits are doubles, so the division keeps
// its fraction. Both limits must stay declared ahead of mpSliderConverter in the class, because
// members are initialised in declaration order and this initialiser reads them.
SettingsViewController::SettingsViewController()
    : OptionRowsScreen("SettingsViewController", fnd::LocalizedKey("Settings")),
      mpSliderConverter(std::make_unique<CLinearSliderConverter>(1.0, mSliderConverterMinValue, mSliderConverterMaxValue,
                                                                 10 / (100 - mSliderConverterMinValue)))
{
    mpSliderConverter->roundValue = true;
}

// The pointers and flags are set before the base class runs, so rows it builds through
// buildSections find them ready. Without a delegate or a main controller the pointers stay null
// and both flags false; the row builders and handlers test for that.
void SettingsViewController::viewDidLoad()
{
    mAppDelegate = OrvantaAppDelegate::shared();
    if (mAppDelegate) {
        mySynthEngine = mAppDelegate->mySynthEngine();
        if (const auto& main = mAppDelegate->viewController()) {
            if (main->playerViewController()) mPlayerViewController = &ProgramPlayerScreen();
            auto* files = main->filesNavigationController();
            // This flag and the next are snapshots: nothing else in the class writes them, so they
            // describe the file lists as they were when this screen loaded. With no files
            // navigation stack the root test is false.
            mbFilesRootViewControllerIsTopViewController =
                files && files->topViewController().get() == static_cast<ui::ViewController*>(main->filesRootViewController());
            mbIsInSearchMode = main->isInSearchMode();
        }
    }
    OptionRowsScreen::viewDidLoad();
}

void SettingsViewController::viewWillAppear(bool animated)
{
    // This runs again when a pushed option screen is popped, so the toolbar is hidden on each
    // return as well.
    if (auto* nav = navigationController()) nav->setToolbarHidden(true, true);
    OptionRowsScreen::viewWillAppear(animated);
}

// Takes a factory instead of a finished screen, so that in search mode no screen is created at
// all.
void SettingsViewController::pushUnlessSearching(const std::function<std::shared_ptr<ui::ViewController>()>& make)
{
    if (mbIsInSearchMode) {
        ShowOKAlert(kSearchModeAlert, "");
        return;
    }
    push(make());
}

// The title is a key, localised here. `on` is the state at the time the row is built; later
// changes arrive through the closure, which carries the tag because switchValueChanged tells the
// switches apart by it alone. The closure holds a bare `this`, so the row must not be used after
// the controller is gone.
OptionRow SettingsViewController::switchRow(const char* title, int tag, bool on)
{
    return SwitchRow(fnd::Localized(title), tag, on, [this, tag](bool value) { switchValueChanged(tag, value); });
}

// The row carries no value: setUpSlider reads it from the stored setting, choosing by the cell's
// tag, which therefore has to equal row.tag. Letting go matters for the reverb alone, since the
// tuning and volume handlers already store their value on each move.
OptionRow SettingsViewController::sliderRow(const char* title, int tag)
{
    OptionRow row;
    row.kind = OptionRow::Kind::Slider;
    row.text = fnd::Localized(title);
    row.tag = tag;
    row.setUpSlider = [this](MyTableViewSliderCell& cell) { setUpSlider(cell); };
    row.slid = [this, tag](MyTableViewSliderCell& cell) {
        if (tag == kTuningSliderTag) tuningSliderValueChanged(cell);
        else if (tag == kReverbSliderTag) performReverbSliderStuff(cell, false);
        else if (tag == kVolumeSliderTag) volumeSliderValueChanged(cell);
    };
    row.released = [this, tag](MyTableViewSliderCell& cell) {
        if (tag == kReverbSliderTag) performReverbSliderStuff(cell, true);
    };
    return row;
}

std::vector<OptionSection> SettingsViewController::buildSections()
{
    // The order here is the order on screen. The values are read anew on each call, so a rebuild
    // after a refused switch shows what is really stored.
    return {filesSection(), lyricsSection(), variousSection(), playerSection(), soundSection(), otherSection(), infoSection()};
}

namespace {

// Only the title is localised here; the value has to arrive ready for display.
OptionRow ValueRow(const char* title, std::string value, std::function<void()> tap)
{
    return DisclosureRow(fnd::Localized(title), std::move(value), std::move(tap));
}

} // namespace

OptionSection SettingsViewController::filesSection()
{
    OptionSection s{fnd::Localized("Appearance - Files / Playlists"), {}, {}};
    // The texts stand in value order, so 3 is "File - Sequence Name", although the option screen
    // lists that choice second through its own row table. Display, BPM and playlist sorting go
    // through pushUnlessSearching; the font size and bar button screens open in search mode too.
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Display"),
                              LocalizedTextOf(gFileDisplayType, {"File Name", "Sequence Name", "Sequence - File Name", "File - Sequence Name"}),
                              [this] { pushUnlessSearching(MakeFileDisplayTypeScreen); }));
    // On other phones the row is left out, and the stored setting can't be changed from this
    // table.
    if (IsPad() || gTallPhoneScreen)
        s.rows.push_back(ValueRow(fnd::LocalizedKey("Display BPM / Key Signature"),
                                  LocalizedTextOf(gDisplayBPMKeySignature, {"None", "BPM Only", "Key Signature Only", "Both"}),
                                  [this] { pushUnlessSearching(MakeTempoKeySignDisplayScreen); }));
    s.rows.push_back(switchRow(fnd::LocalizedKey("Show All Files"), kShowAllFilesSwitchTag, gShowAllFiles));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Files / Playlists Font Size"), std::to_string(gTableViewFontSize), [this] { push(MakeFontSizeScreen()); }));
    // The flags are single bits, so only 0, 1, 2 and 4 have a text of their own. A combination
    // such as 1 + 2 = 3 matches none of the tests and keeps "Multiple".
    std::string buttons = fnd::Localized("Multiple");
    if (gFilesLeftNavBarDisplayFlags == 0) buttons = fnd::Localized("None");
    else if (gFilesLeftNavBarDisplayFlags == 1) buttons = fnd::Localized("Add to Playlist");
    else if (gFilesLeftNavBarDisplayFlags == 2) buttons = fnd::Localized("Export");
    else if (gFilesLeftNavBarDisplayFlags == 4) buttons = fnd::Localized("Import");
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Files View Bar Buttons"), buttons, [this] { push(MakeFilesLeftNavBarButtonsScreen()); }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Playlist File Sorting"),
                              LocalizedTextOf(gPlayListSortType, {"No Sorting", "Name", "Tempo", "Key Signature", "Random"}),
                              [this] { pushUnlessSearching(MakePlaylistSortTypeScreen); }));
    return s;
}

OptionSection SettingsViewController::lyricsSection()
{
    OptionSection s{fnd::Localized("Appearance - Mixer / Lyrics"), {}, {}};
    // Each row below needs the player for its value or for its screen, so without one the section
    // has a header and no rows.
    if (!mPlayerViewController) return s;
    // The closures capture this reference by reference. That stays valid after the function
    // returns, because it names the player object itself and not a local variable, but the player
    // screen has to outlive the rows.
    OptionPlayerScreen& player = *mPlayerViewController;
    PlayerOptions& options = player.options();
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Lyrics Display Type"),
                              LocalizedTextOf(options.karaokeViewType(), {"One Line", "Two Lines", "Two Lines - Swapped", "Four Lines - Swapped",
                                                                 "Full Page", "Full Page - Centered Text"}),
                              [this, &player] { push(MakeKaraokeViewTypeScreen(player)); }));
    // Only the portrait count comes from the options; the landscape count is derived from it, so
    // one setting covers both.
    const int lines = options.numberOfPortraitLyricLines();
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Lyric Lines"), PortraitLandscapeText(lines, PlayerOptions::portraitToLandscapeLines(lines)),
                              [this, &player] { push(MakeLyricLinesScreen(player)); }));
    OptionRow charset = ValueRow(fnd::LocalizedKey("Character Set"), "", [this, &player] {
        // The inner closure runs only if search mode allows it. The engine is passed on as a
        // pointer and may be null here.
        pushUnlessSearching([this, &player] { return MakeCharEncodingScreen(player, mySynthEngine); });
    });
    charset.detail = ORVLang::DisplayName(gCharacterEncoding);
    s.rows.push_back(std::move(charset));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Chord Display"), fnd::Localized(gCollectChordEvents ? "On" : "Off"),
                              [this, &player] { push(MakeChordDisplayScreen(player)); }));
    s.rows.push_back(switchRow(fnd::LocalizedKey("Show MIDI Markers"), kShowMidiMarkersSwitchTag, options.showMIDIMarkerEvents()));
    const int visible = options.curSelectedVisibleChannelsSetting();
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Visible Mixer Channels"),
                              PortraitLandscapeText(options.numVisibleChannelsPortraitForSetting(visible),
                                                    options.numVisibleChannelsLandscapeForSetting(visible)),
                              [this, &player] { push(MakeVisibleMixerChannelsScreen(player)); }));
    // The text is looked up in the option screen's own list, so row and screen use the same
    // wording. A value that no row stands for gives an empty text.
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Solo - Mute Buttons"), SoloMuteButtonsToString(gSoloMuteButtonsState).value_or(""),
                              [this, &player] { push(MakeSoloMuteButtonsScreen(player)); }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Colors"), fnd::Localized("Select"),
                              [this, &player] { push(ui::ViewController::make<ColorsViewController>(player)); }));
    return s;
}

OptionSection SettingsViewController::variousSection()
{
    OptionSection s{fnd::Localized("Appearance - Various"), {}, {}};
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Start Playback Automatically Shows"),
                              LocalizedTextOf(gAutoShowView, {"Current View", "Mixer View", "Lyrics View", "Lyrics View - Full Screen"}),
                              [this] { push(MakeStartPlaybackAutoShowScreen()); }));
    s.rows.push_back(switchRow(fnd::LocalizedKey("Dismiss Full Screen at Song End"), kDismissFullScreenSwitchTag, gDismissFullScreenAtSongEnd));
    if (IsPad())
        s.rows.push_back(ValueRow(fnd::LocalizedKey("Split Screen Mode"), fnd::Localized(gSplitScreenMode ? "On" : "Off"),
                                  [this] { push(MakeSelectSplitScreenModeScreen()); }));
    // This row is shown even without a player; the pointer is tested on the tap, because the
    // screen takes the player by reference. A tap then does nothing. The rows that need the engine
    // work the same way.
    s.rows.push_back(ValueRow(fnd::LocalizedKey("External Screen Shows"), ExternalScreenSettingsToString(gExternalScreenDisplayType).value_or(""), [this] {
        if (mPlayerViewController) push(MakeExternalScreenSettingsScreen(*mPlayerViewController));
    }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Top Bar Slider Display"), fnd::Localized(gTopCueSliderDisplayBars ? "Bars" : "Time"), [this] {
        if (mySynthEngine) push(MakeTopCueSliderDisplayScreen(*mySynthEngine));
    }));
    // The wording for the smaller button set depends on the device. MakeTopBarContainsScreen makes
    // the same choice for its second row, so the two have to change together.
    const char* lessButtons = IsPad() ? fnd::LocalizedKey("Big Play Button") : fnd::LocalizedKey("Play and Wait/Auto Buttons");
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Top Bar Contains"),
                              fnd::Localized(gTopBarContainsLessTransportButtons ? lessButtons : "Play and Previous/Next Buttons"),
                              [this] { push(MakeTopBarContainsScreen()); }));
    return s;
}

OptionSection SettingsViewController::playerSection()
{
    OptionSection s{fnd::Localized("Player"), {}, {}};
    s.rows.push_back(ValueRow(fnd::LocalizedKey("When Selecting a Song"),
                              fnd::Localized(gSelectionStartsPlayback ? "Start Playing Automatically" : "Wait For Playback Command"),
                              [this] { push(MakeWhenSelectingFileScreen()); }));
    // In the option list value 5 sits on the fifth row and value 4 on the sixth; looking the text
    // up there avoids a second table in value order.
    s.rows.push_back(ValueRow(fnd::LocalizedKey("When Song Ends"), WhenSongEndsToString(gWhenSongEnds).value_or(""), [this] { push(MakeWhenSongEndsScreen()); }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("After Loading a File"),
                              LocalizedTextOf(gAfterLoadingOptions, {"Do Nothing", "Reset MIDI Controllers", "Insert Missing MIDI Controllers",
                                                            "Multiple Options"}),
                              [this] { push(MakeAfterLoadingOptionsScreen()); }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Start Playback From"), LocalizedTextOf(gWhereToStart, {"First Bar", "First Note", "Bar Before First"}),
                              [this] { push(MakeStartPlaybackFromScreen()); }));
    // Stays empty without an engine. "Never" covers zero and below and "Forever" everything from
    // kDelayForever up, so these ranges are tested before the number is formatted; 2.6 would be
    // rounded to 3.
    std::string delay;
    if (mySynthEngine) {
        const double seconds = mySynthEngine->delayBeforePlaybackSec();
        if (seconds <= 0) delay = fnd::Localized("Never");
        else if (seconds >= kDelayForever) delay = fnd::Localized("Forever");
        else if (seconds == 1) delay = fnd::Localized("1 second");
        else delay = FillPlaceholders("%d seconds", {std::to_string(static_cast<long long>(std::lround(seconds)))});
    }
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Delay Playback"), delay, [this] {
        if (mySynthEngine) push(MakeDelayBeforePlaybackScreen(*mySynthEngine));
    }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Save Edited File"), LocalizedTextOf(gWhenToSaveEditFile, {"Never", "Always", "Ask First"}),
                              [this] { push(MakeWhenToSaveEditsScreen()); }));
    s.rows.push_back(switchRow(fnd::LocalizedKey("Save File in Original Time Base"), kOriginalTimeBaseSwitchTag, gSaveFileInOriginalTimeBase));
    PlayerState& state = *GetPlayerState();
    int drums = 0;
    std::string drumText = ChannelFlagsText(state.drumChannels, &drums);
    // Two or more drum channels turn the title into the plural; none or one keeps the singular.
    s.rows.push_back(ValueRow(drums >= 2 ? fnd::LocalizedKey("Drum Channels") : fnd::LocalizedKey("Drum Channel"), drumText, [this] {
        if (mPlayerViewController) push(MakeDrumChannelsScreen(*mPlayerViewController));
    }));
    int muted = 0;
    // The helper wants somewhere to put its count, but this title has only one form, so the count
    // is not used.
    std::string mutedText = ChannelFlagsText(state.alwaysMutedChannels, &muted);
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Always Mute Channel"), mutedText, [this] {
        if (mPlayerViewController) push(MakeMutedMelodyChannelsScreen(*mPlayerViewController));
    }));
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Metronome"), LocalizedTextOf(gWhenToPlayClick, {"Disabled", "First Bar Only", "First Two Bars Only", "Always On"}),
                              [this] { push(MakeMetronomeScreen()); }));
    return s;
}

std::string SettingsViewController::soundBankText()
{
    // With no banks the upper limit below would be 0 - 1 = -1. Returning first also leaves the
    // stored selection as it is.
    if (!mySynthEngine || mySynthEngine->getDLSArray().empty()) return {};
    const auto& banks = mySynthEngine->getDLSArray();
    // Corrects the stored index itself and not just the text: with three banks, 7 becomes 2 and -1
    // becomes 0. The size is made signed before 1 is subtracted, so both sides of the comparison
    // are signed, and afterwards the index is in range for the lookup.
    if (gSelectedDLSFile < 0) gSelectedDLSFile = 0;
    if (gSelectedDLSFile > static_cast<int32_t>(banks.size()) - 1) gSelectedDLSFile = static_cast<int32_t>(banks.size()) - 1;
    return banks[static_cast<size_t>(gSelectedDLSFile)].name;
}

OptionSection SettingsViewController::soundSection()
{
    // Read once, so that the explanation, the rows and the slider title all describe the same
    // output type.
    const bool coreMidi = gWhatMidiManager.load() == kOutputCoreMIDI;
    OptionSection s{fnd::Localized("Sound"), fnd::Localized(coreMidi ? "core_midi_note_velocity_explanation" : "synth_volume_explanation"), {}};
    OptionRow output = ValueRow(fnd::LocalizedKey("Output Type"), fnd::Localized(coreMidi ? "MIDI Output" : "Internal Software Synth"), [this] {
        if (mySynthEngine) push(MakeSelectSoundOutputScreen(*mySynthEngine));
    });
    s.rows.push_back(std::move(output));
    if (coreMidi) {
        OptionRow device = ValueRow(fnd::LocalizedKey("MIDI Output Device"), MidiDestinationText(gLastSelectedCoreMIDIOutputDevice), [this] {
            if (mySynthEngine) push(MakeSelectCoreMidiOutputScreen(*mySynthEngine));
        });
        // Without CoreMIDI the row still names the device, but it has no action and opens nothing.
        if (!gCoreMIDIAvailable) device.tap = nullptr;
        s.rows.push_back(std::move(device));
    } else {
        s.rows.push_back(ValueRow(fnd::LocalizedKey("DLS File"), soundBankText(), [this] {
            if (mySynthEngine) push(MakeSelectDLSFileScreen(*mySynthEngine));
        }));
    }
    s.rows.push_back(sliderRow(fnd::LocalizedKey("Fine Tuning"), kTuningSliderTag));
    s.rows.push_back(sliderRow(fnd::LocalizedKey("Reverb Level"), kReverbSliderTag));
    // One tag serves both meanings. Only the title is chosen here; setUpSlider and
    // volumeSliderValueChanged check the output type again to find the value that belongs to it.
    s.rows.push_back(sliderRow(coreMidi ? fnd::LocalizedKey("Note Velocity") : fnd::LocalizedKey("Synth Volume"), kVolumeSliderTag));
    return s;
}

std::string SettingsViewController::midiInputDeviceText()
{
    // -1 stands for no choice. It is tested first, so in that case no source is counted or
    // connected.
    if (gLastSelectedCoreMIDIInputDevice == -1) return fnd::Localized("No device selected");
    const int32_t sources = g_theIOSMidiInput.GetNumberOfSources();
    if (sources == 0) {
        // The choice is forgotten, so the next build takes the branch above and reports that no
        // device is selected, even if a source has appeared by then. Returning here also keeps the
        // upper bound of the clamp, sources - 1, from falling below 0, which std::clamp does not
        // allow.
        gLastSelectedCoreMIDIInputDevice = -1;
        return fnd::Localized("No device available");
    }
    // An index past the end moves to the last source: 4 with two sources becomes 1. That differs
    // from the stored choice, so it is saved and connected below.
    const int32_t index = std::clamp(gLastSelectedCoreMIDIInputDevice, int32_t{0}, sources - 1);
    // Connected only when the choice changes: connecting again drops what
    // the source is sending and leaves its notes hanging.
    if (index != gLastSelectedCoreMIDIInputDevice || g_theIOSMidiInput.ConnectedSource() != index) {
        gLastSelectedCoreMIDIInputDevice = index;
        g_theIOSMidiInput.ConnectSource(index);
    }
    const std::string name = g_theIOSMidiInput.GetSourceName(index);
    return name.empty() ? fnd::Localized("Failed to get name for device") : name;
}

OptionSection SettingsViewController::otherSection()
{
    OptionSection s{fnd::Localized("Other Settings"), {}, {}};
    s.rows.push_back(ValueRow(fnd::LocalizedKey("Search in"), fnd::Localized(gSearchInEveryFolder ? "All Folders" : "Current Folder Only"), [this] {
        // The condition is the snapshot taken in viewDidLoad. The row is always shown, and the
        // alert tells the user what has to be on view first.
        if (mbFilesRootViewControllerIsTopViewController) push(MakeSearchOptionsScreen());
        else
            ShowOKAlert("This setting can only be changed when \"Files\" view is showing the root folder content (\"All MIDI Files\").", "");
    }));
    // The device text is worked out while the section is built, so any connecting it does happens
    // on a rebuild and not on the tap.
    OptionRow input = ValueRow(fnd::LocalizedKey("MIDI Input Device"), midiInputDeviceText(), [this] { push(MakeSelectCoreMidiInputScreen()); });
    input.highlights = gCoreMIDIAvailable;
    if (!gCoreMIDIAvailable) input.tap = nullptr;
    s.rows.push_back(std::move(input));
    s.rows.push_back(switchRow(fnd::LocalizedKey("Allow Sleep"), kAllowSleepSwitchTag, gAllowSleeping));
    s.rows.push_back(switchRow(fnd::LocalizedKey("Sync Playlists"), kSyncPlaylistsSwitchTag, gCloudSyncPlaylists));
    return s;
}

OptionSection SettingsViewController::infoSection()
{
    OptionSection s{fnd::Localized("Info"), {}, {}};
    // Makes a row with a title and a disclosure mark but no value. The factory moves into the tap
    // closure, so the page is created anew on each tap and not while the table is built.
    auto page = [this](const char* title, std::function<std::shared_ptr<ui::ViewController>()> make) {
        OptionRow row;
        row.text = fnd::Localized(title);
        row.disclosure = true;
        row.tap = [this, make = std::move(make)] { push(make()); };
        return row;
    };
    s.rows.push_back(page(fnd::LocalizedKey("Help"), [] { return ui::ViewController::make<WebViewController>("ORV_iOS_Help"); }));
    s.rows.push_back(page(fnd::LocalizedKey("About"), [] { return ui::ViewController::make<WebViewController>("About"); }));
    OptionRow mail;
    mail.text = fnd::Localized("Send an email to Halmira");
    mail.disclosure = true;
    mail.tap = [this] { sendEmail(); };
    s.rows.push_back(std::move(mail));
    OptionRow home;
    home.text = fnd::Localized("Visit the Orvanta Home Page");
    home.disclosure = true;
    home.tap = [] { OpenLinkOutside(kOrvantaHomePage); };
    s.rows.push_back(std::move(home));
    return s;
}

// ---------------------------------------------------------------- switches

void SettingsViewController::switchValueChanged(int tag, bool on)
{
    // Guards the cases with side effects, so that a repeated report of the same state does not
    // reorganise the files or touch the idle timer or the playlist mirror again. The two plain
    // flags are stored without it, since writing the same value twice changes nothing.
    auto differs = [on](bool setting) { return on != setting; };
    switch (tag) {
    case kShowAllFilesSwitchTag:
        if (!differs(gShowAllFiles)) return;
        // Refused before the assignment, so gShowAllFiles is intact and the reload draws the
        // switch from it. Without the reload the switch would stay where the user put it.
        if (mbIsInSearchMode) {
            ShowOKAlert(kSearchModeAlert, "");
            reload();  // the switch goes back
            return;
        }
        // Set before the files are reorganised, so that the work goes by the new value. The call
        // needs a view to show its activity on; without one only the flag changes.
        gShowAllFiles = on;
        if (view()) displayBlockedActivityAndReorganizeFiles(*view(), nullptr);
        return;
    case kShowMidiMarkersSwitchTag:
        if (mPlayerViewController && differs(mPlayerViewController->options().showMIDIMarkerEvents()))
            mPlayerViewController->options().setShowMIDIMarkerEvents(on);
        return;
    case kDismissFullScreenSwitchTag: gDismissFullScreenAtSongEnd = on; return;
    case kAllowSleepSwitchTag:
        if (!differs(gAllowSleeping)) return;
        gAllowSleeping = on;
        // The sense is reversed: allowing sleep means the idle timer must not be disabled.
        ui::Application::shared().setIdleTimerDisabled(!on);
        return;
    case kSyncPlaylistsSwitchTag:
        if (!differs(gCloudSyncPlaylists)) return;
        CloudPlaylistMirror::setSyncEnabled(on);
        CloudPlaylistMirror::shared().storeSyncOnOff(on);
        return;
    case kOriginalTimeBaseSwitchTag: gSaveFileInOriginalTimeBase = on; return;
    default: return;
    }
}

// ---------------------------------------------------------------- sliders

int SettingsViewController::tuningSliderValueToCent(float position) const
{
    // Converter units are cents here: the ends of the slider give -100 and 100, the centre 0.
    return static_cast<int>(mpSliderConverter->SliderToValue(position));
}

float SettingsViewController::centToTuningSliderValue(int cents) const
{
    return static_cast<float>(mpSliderConverter->ValueToSlider(cents));
}

double SettingsViewController::reverbSliderValueToLevel(float position) const
{
    // Moves -100..100 to a factor from 0 to 2. The centre gives (0 + 100) / 100 = 1, which leaves
    // the reverb unscaled.
    return (mpSliderConverter->SliderToValue(position) + 100) / 100;
}

float SettingsViewController::levelToReverbSliderValue(double level) const
{
    // The inverse of reverbSliderValueToLevel: a level of 1.5 becomes 50 in converter units.
    return static_cast<float>(mpSliderConverter->ValueToSlider(level * 100 - 100));
}

double SettingsViewController::volumeSliderValueToVolume(float position) const
{
    // e runs from 0 to 1 along the slider. The two lines meet at e = 0.5, where both give 0.7, so
    // the volume does not jump there. A converter value of -50 gives e = 0.25 and a volume of
    // 0.35; 50 gives 0.75 and 0.85. A change to this curve must be repeated in
    // volumeToVolumeSliderValue and VolumePercent.
    const double e = (mpSliderConverter->SliderToValue(position) + 100) / 200;
    return e < 0.5 ? 1.4 * e : 0.6 * e + 0.4;
}

float SettingsViewController::volumeToVolumeSliderValue(double volume) const
{
    // Undoes the curve above, splitting at 0.7, its value in the centre: 0.85 gives 0.45 / 0.6 =
    // 0.75 and so 50. A stored float of 0.7 is slightly below 0.7 as a double and takes the lower
    // line, which does no harm because the lines meet there.
    const double e = volume >= 0.7 ? (volume - 0.4) / 0.6 : volume / 1.4;
    return static_cast<float>(mpSliderConverter->ValueToSlider(e * 200 - 100));
}

// Works in whole numbers: -100 gives 0, the centre 100 and the right end 200 percent.
int SettingsViewController::ReverbPercent(int converterValue) { return converterValue + 100; }

// Multiplies before dividing, because integer division first would lose the units: -45 gives 7 x
// 55 / 10 = 38, while 7 x (55 / 10) would be 35. The centre gives 70 and the right end 100.
int SettingsViewController::VolumePercent(int converterValue)
{
    // 140 x e below the centre, 60 x e + 40 above it, e = (value + 100) / 200.
    return converterValue < 0 ? 7 * (converterValue + 100) / 10 : 3 * (converterValue + 100) / 10 + 40;
}

namespace {

void SetDetail(MyTableViewSliderCell& cell, const std::string& text)
{
    // A cell without a detail label is accepted. The layout request lets the cell place the label
    // again for the new text.
    if (auto* detail = cell.detailTextLabel()) detail->setText(text);
    cell.setNeedsLayout();
}

std::string PercentText(int percent) { return FillPlaceholders(fnd::Localized("%d %%"), {std::to_string(percent)}); }

} // namespace

void SettingsViewController::setUpSlider(MyTableViewSliderCell& cell)
{
    ui::Slider& slider = cell.slider();
    // The converter functions work with positions from 0 to 1, so the slider gets that range
    // before its thumb is placed.
    slider.setMinimumValue(0);
    slider.setMaximumValue(1);
    switch (cell.tag()) {
    case kTuningSliderTag:
        slider.setValue(centToTuningSliderValue(GetPlayerState()->masterFineTuneCents.load()));
        // The label is computed back from the thumb, as in tuningSliderValueChanged, so it shows
        // what this position stands for.
        SetDetail(cell, FillPlaceholders(IsPad() ? fnd::Localized("%d Cent") : "%d", {std::to_string(tuningSliderValueToCent(slider.value()))}));
        return;
    case kReverbSliderTag:
        slider.setValue(levelToReverbSliderValue(gMIDIMasterReverbFactor.load()));
        performReverbSliderStuff(cell, false);  // the label only; nothing is stored
        return;
    case kVolumeSliderTag: {
        // Two separate settings share this slider; the output type decides which of them places
        // the thumb.
        const bool coreMidi = gWhatMidiManager.load() == kOutputCoreMIDI;
        slider.setValue(volumeToVolumeSliderValue(coreMidi ? gCoreMIDINoteOnVelocityFactor.load() : gSynthVolume));
        // Stores the volume as read back from the thumb and sends it.
        volumeSliderValueChanged(cell);
        return;
    }
    default: return;
    }
}

void SettingsViewController::tuningSliderValueChanged(MyTableViewSliderCell& cell)
{
    ui::Slider& slider = cell.slider();
    const int cents = tuningSliderValueToCent(slider.value());
    // Puts the thumb exactly in the middle when its position already counts as 0, so the slider
    // visibly rests at neutral tuning.
    if (cents == 0) slider.setValue(0.5f);
    GetPlayerState()->masterFineTuneCents.store(cents);
    // The tuning is stored and sent on each move, so it can be heard while dragging and nothing is
    // left for the release.
    SendMasterFineTune(cents);
    SetDetail(cell, FillPlaceholders(IsPad() ? fnd::Localized("%d Cent") : "%d", {std::to_string(tuningSliderValueToCent(slider.value()))}));
}

void SettingsViewController::performReverbSliderStuff(MyTableViewSliderCell& cell, bool isTouchUp)
{
    ui::Slider& slider = cell.slider();
    const int value = static_cast<int>(mpSliderConverter->SliderToValue(slider.value()));
    if (value == 0) slider.setValue(0.5f);
    SetDetail(cell, PercentText(ReverbPercent(value)));
    // During a drag only the label follows. Storing waits for the release, so the resend for all
    // channels is requested once per drag and not for each step.
    if (!isTouchUp) return;
    // The slider is read after the possible move to 0.5, so the centre stores the neutral factor.
    // The factor must be written before the request: the release order lets a thread that reads
    // the flag with acquire see the new factor too.
    gMIDIMasterReverbFactor.store(static_cast<float>(reverbSliderValueToLevel(slider.value())));
    // The sequencer sends every channel's reverb again, scaled by the new factor.
    GetPlayerState()->reqReverbResend.store(1, std::memory_order_release);
}

void SettingsViewController::volumeSliderValueChanged(MyTableViewSliderCell& cell)
{
    ui::Slider& slider = cell.slider();
    const int value = static_cast<int>(mpSliderConverter->SliderToValue(slider.value()));
    // Centring the thumb before the volume is read makes any position that counts as 0 store the
    // centre volume, 0.7, which agrees with the 70 percent on the label.
    if (value == 0) slider.setValue(0.5f);
    const double volume = volumeSliderValueToVolume(slider.value());
    SetDetail(cell, PercentText(VolumePercent(value)));
    // The velocity factor is only stored, while the synth volume also has to be handed to the
    // engine. As setUpSlider comes through here as well, showing the slider sets the synth volume
    // again.
    if (gWhatMidiManager.load() == kOutputCoreMIDI) {
        gCoreMIDINoteOnVelocityFactor.store(static_cast<float>(volume));
    } else {
        gSynthVolume = static_cast<float>(volume);
        if (mySynthEngine) mySynthEngine->setSynthMasterVolumeLevel(gSynthVolume);
    }
}

// ---------------------------------------------------------------- e-mail

void SettingsViewController::sendEmail()
{
    // Tested before the composer is made, so without a way to send mail the user gets an alert and
    // no empty form.
    if (!mail::MailComposeViewController::canSendMail()) {
        ShowOKAlert(fnd::Localized("Cannot send the e-mail."), fnd::Localized("There is no place to keep outgoing mail."));
        return;
    }
    auto composer = ui::ViewController::make<mail::MailComposeViewController>();
    const SupportMessage message = MakeSupportMessage();
    composer->setSubject(message.subject);
    composer->setToRecipients({message.recipient});
    // The flag says that the body is plain text and not HTML.
    composer->setMessageBody(message.body, false);
    // This pointer shares ownership with the controller but points at its delegate base, so the
    // delegate needs no control block of its own. shared_from_this() requires that the controller
    // is itself held by a shared_ptr.
    composer->setMailComposeDelegate(std::shared_ptr<mail::MailComposeViewControllerDelegate>(
        std::static_pointer_cast<SettingsViewController>(shared_from_this()), this));
    composer->setModalPresentationStyle(IsPad() ? ui::ModalPresentationStyle::FormSheet : ui::ModalPresentationStyle::FullScreen);
    if (auto* nav = navigationController()) nav->presentViewController(composer, true);
}

// The result is ignored: sent, saved, cancelled or failed, the form is closed.
void SettingsViewController::mailComposeControllerDidFinish(mail::MailComposeViewController& controller, mail::MailComposeResult)
{
    controller.dismissViewController(true);
}
