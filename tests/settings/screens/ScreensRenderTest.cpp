// Every screen of the Settings stack drawn on every device (the iPad and the
// three phones), in landscape and in portrait, as PNG files (in $ORV_PNG_DIR when set, else in
// the test's temporary folder) to be looked at.

#include "SettingsFixture.h"

#include "engine/CMidiOutput.h"
#include "engine/EngineSettings.h"
#include "engine/MyMIDIInput.h"
#include "engine/MySynthEngine.h"
#include "engine/OutputRouting.h"
#include "platform/foundation/FileManager.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/ui/NavigationController.h"
#include "shell/OrvantaAppDelegate.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Walks to each screen by a list of row titles, draws it to a PNG file and returns to the Settings
// screen, for each device in both orientations. render() does one such trip and counts it, and the
// final count shows whether a trip was cut short. The MIDI source is connected before Settings
// opens, because the rows below the MIDI input are grey without one. The screens of the MIDI
// output come last in each round, after the engine has been switched over. The test checks that
// the files are written, not how they look.
class ScreensRenderTest : public settingstest::SettingsFixture {
protected:
    std::string folder() const
    {
        // getenv gives null for an unset variable, and a variable set to nothing is treated the
        // same way. The temporary folder's name already ends in a separator.
        const char* dir = std::getenv("ORV_PNG_DIR");
        std::string path = dir && *dir ? dir : ::testing::TempDir() + "settings-screens";
        // Called for each picture, so an existing folder is an ordinary case here.
        fnd::FileManager::createDirectory(path, true);
        return path;
    }
    // Follows the rows from the Settings screen, draws the screen reached, and goes back.
    void render(const std::string& name, const std::vector<std::string>& rows)
    {
        SCOPED_TRACE(name);
        // Each title is looked for on the screen the tap before has opened. When one fails, the
        // assertion returns from here before the picture is counted and before the way back.
        for (const std::string& row : rows) ASSERT_TRUE(tapRow(row)) << row;
        ui().settle();
        // The prefix holds device and orientation, which keeps the rounds from overwriting each
        // other's files.
        EXPECT_TRUE(ui().renderPNG(folder() + "/" + mPrefix + "-" + name + ".png"));
        // Counts trips that reached their screen. A failed write is reported by the expectation
        // above and is still counted.
        ++rendered;
        // Back to the Settings screen from any depth, without animation, so the next list of
        // titles starts from there. With an empty list this changes nothing.
        settingsStack().popToRootViewController(false);
        ui().settle();
    }
    std::string mPrefix;
    int rendered = 0;
};

TEST_F(ScreensRenderTest, EveryScreenOnEveryDeviceAndOrientation)
{
    auto module = midi::VirtualDestination::create({"Sound Module", "Sound Module", ""});
    auto keys = midi::VirtualSource::create({"Keys", "Keys", ""});
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"})
        for (bool portrait : {false, true}) {
            // Set before the launch, since the trace and the file names of this round use it.
            mPrefix = std::string(device) + (portrait ? "-portrait" : "-landscape");
            SCOPED_TRACE(mPrefix);
            launch(device, portrait);
            const bool pad = std::string(device) == "ipad";
            // "Keys" is expected to be the last source, so its index is the count less one.
            gLastSelectedCoreMIDIInputDevice = g_theIOSMidiInput.GetNumberOfSources() - 1;
            // The global alone does not connect anything. The connection is what makes "Configure"
            // and the thru row take a touch.
            g_theIOSMidiInput.ConnectSource(gLastSelectedCoreMIDIInputDevice);
            gWhatClickOutputUnit.store(2);
            openSettings();
            render("SettingsViewController", {});
            // The Settings screen at its sliders and at its end.
            top().tableView()->scrollToRowAtIndexPath({4, 0}, ui::TableViewScrollPosition::Top, false);
            render("SettingsViewController-sound", {});
            // The section and row numbers follow the layout of the Settings screen and have to be
            // changed with it.
            top().tableView()->scrollToRowAtIndexPath({6, 3}, ui::TableViewScrollPosition::Bottom, false);
            render("SettingsViewController-end", {});
            // File name first, then the titles to tap in order. Some titles are values and not
            // names: "Channel 1" is the thru row and "Off" the program change row, so those paths
            // rely on the settings a start gives.
            const std::vector<std::pair<std::string, std::vector<std::string>>> screens = {
                {"FileDisplayType", {"Display"}},
                {"FontSize", {"Files / Playlists Font Size"}},
                {"FilesLeftNavBarButtons", {"Files View Bar Buttons"}},
                {"PlaylistSortType", {"Playlist File Sorting"}},
                {"KaraokeViewType", {"Lyrics Display Type"}},
                {"LyricLines", {"Lyric Lines"}},
                {"CharEncoding", {"Character Set"}},
                {"ChordDisplay", {"Chord Display"}},
                {"ChordsPerLine", {"Chord Display", "Number of Chords Per Row"}},
                {"AutoChord", {"Chord Display", "Auto Detect Chords"}},
                {"AutoChordResolution", {"Chord Display", "Auto Detect Chords", "Chord Resolution"}},
                {"VisibleMixerChannels", {"Visible Mixer Channels"}},
                {"SoloMuteButtons", {"Solo - Mute Buttons"}},
                {"Colors", {"Colors"}},
                {"ColorPicker", {"Colors", "Lines To Be Sung"}},
                {"StartPlaybackAutoShow", {"Start Playback Automatically Shows"}},
                {"ExternalScreenSettings", {"External Screen Shows"}},
                {"TopCueSliderDisplay", {"Top Bar Slider Display"}},
                {"TopBarContains", {"Top Bar Contains"}},
                {"WhenSelectingFile", {"When Selecting a Song"}},
                {"WhenSongEnds", {"When Song Ends"}},
                {"AfterLoadingOptions", {"After Loading a File"}},
                {"StartPlaybackFrom", {"Start Playback From"}},
                {"DelayBeforePlayback", {"Delay Playback"}},
                {"WhenToSaveEdits", {"Save Edited File"}},
                {"DrumChannels", {"Drum Channel"}},
                {"MutedMelodyChannels", {"Always Mute Channel"}},
                {"Metronome", {"Metronome"}},
                {"ClickNote", {"Metronome", "Bar Sound"}},
                {"ClickVelocity", {"Metronome", "Velocity"}},
                {"ClickOutputType", {"Metronome", "Click Output"}},
                {"SelectMidiClickOutput", {"Metronome", "Click Output", "MIDI Click Output"}},
                {"ClickChannel", {"Metronome", "Click Output", "MIDI Click Channel"}},
                {"SelectSoundOutput", {"Output Type"}},
                {"SelectDLSFile", {"DLS File"}},
                {"SearchOptions", {"Search in"}},
                {"SearchLineBreakMode", {"Search in", "Line Break Mode"}},
                {"SelectCoreMidiInput", {"MIDI Input Device"}},
                {"MidiThruChannel", {"MIDI Input Device", "Channel 1"}},
                {"MidiInputRoutings", {"MIDI Input Device", "Configure"}},
                {"MidiInputProgramChange", {"MIDI Input Device", "Configure", "Off"}},
                {"Help", {"Help"}},
                {"About", {"About"}},
            };
            // Each path starts from the Settings screen, so the order of the entries does not
            // matter.
            for (const auto& [name, rows] : screens) render(name, rows);
            // These two rows are followed on the iPad alone, which is why the total below has a
            // second part.
            if (pad) {
                render("TempoKeySignDisplay", {"Display BPM / Key Signature"});
                render("SelectSplitScreenMode", {"Split Screen Mode"});
            }
            // The MIDI output's own screens.
            ASSERT_TRUE(tapDone());
            // Settings is closed before the switch and opened after it, so that its rows are built
            // for the MIDI output.
            delegate->mySynthEngine()->setMidiManager(kOutputCoreMIDI);
            // "Sound Module" is expected as the last destination, found in the same way as the
            // source above.
            gLastSelectedCoreMIDIOutputDevice.store(g_theMidiOutput.GetNumberOfDestinations() - 1);
            openSettings();
            render("SettingsViewController-midi", {});
            render("SelectCoreMidiOutput", {"MIDI Output Device"});
            render("RemapOutChannels", {"MIDI Output Device", "Remapping"});
            render("SelectRemappedMidiChannel", {"MIDI Output Device", "Remapping", "Remap MIDI Channel 1"});
            // The input is a global that the next launch would find still connected.
            g_theIOSMidiInput.DisconnectSource();
        }
    // Four devices in two orientations make 8 rounds. Each draws 3 views of the Settings screen,
    // 43 screens from the list and 4 for the MIDI output, 50 in all. The iPad adds 2 screens in
    // each of its 2 orientations, for a total of 404. A new entry in the list needs a new number
    // here.
    EXPECT_EQ(rendered, 8 * 50 + 2 * 2);
}

} // namespace
