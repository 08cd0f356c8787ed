/*
 * Calls the engine's handlers for commands that arrive by MIDI and checks where they end up: at
 * the list owner and its table, at the main screen's toggles or in a notification. The tests start
 * with three songs in the owner's list and the first one loaded but not playing.
 */
#include "EngineHostFixture.h"

#include "engine/MyMIDIInput.h"
#include "support/foundation/NotificationRecorder.h"

namespace enginehost_test {
namespace {

class EngineMidiCommands : public EngineHostTest {
protected:
    void SetUp() override
    {
        owner.songs = {writeSong("a.mid"), writeSong("b.mid"), writeSong("c.mid")};
        owner.table = &table;
        ASSERT_TRUE(owner.loadRow(0));
        // Leaves only the calls that a command causes.
        owner.calls.clear();
    }
};

TEST_F(EngineMidiCommands, ASongChoiceLoadsARowOfAnOpenPlaylistWithoutStartingIt)
{
    // With this on, FakeOwner::loadRow would start the song. The song has to stay stopped all the
    // same, and the setting has to read true again afterwards.
    gSelectionStartsPlayback = true;
    engine->playlistSongSelectFromMIDIInput(2);
    EXPECT_TRUE(owner.calls.empty()) << "the file browser is not chosen from";

    owner.openPlaylist = true;
    engine->playlistSongSelectFromMIDIInput(2);
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"select 2"}));
    EXPECT_EQ(engine->filename(), "c.mid");
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_TRUE(gSelectionStartsPlayback);
    // The old selection goes first; the new row is selected only after its load succeeded.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"deselect all", "select 0.2"}));

    table.calls.clear();
    // The list has rows 0 to 2, so loadRow returns false. The old selection is cleared even so.
    engine->playlistSongSelectFromMIDIInput(9); // no such row: nothing is selected
    EXPECT_EQ(table.calls, (std::vector<std::string>{"deselect all"}));
}

TEST_F(EngineMidiCommands, TogglesAndSwitchesReachTheScreens)
{
    fndtest::NotificationRecorder flow(kSetFlowButtonState);
    fndtest::NotificationRecorder autoSwitch(kAutoSwitchViewNotification);
    gSelectionStartsPlayback = false;
    engine->toggleSelectionStartsPlaybackFromRemoteMIDIMessage();
    EXPECT_TRUE(gSelectionStartsPlayback);
    EXPECT_EQ(flow.count(), 1u);

    // A song is loaded but stopped, so the command does nothing.
    engine->autoSwitchViewFromRemoteMIDIMessage();
    EXPECT_EQ(autoSwitch.count(), 0u) << "only while playing";

    engine->toggleLyricsFilesViewFromRemoteMIDIMessage();
    engine->toggleLyricsPlaylistViewFromRemoteMIDIMessage();
    engine->toggleMixerFilesViewFromRemoteMIDIMessage();
    engine->toggleMixerPlaylistViewFromRemoteMIDIMessage();
    EXPECT_EQ(screens.toggles, (std::vector<MainScreenToggle>{MainScreenToggle::LyricsFiles, MainScreenToggle::LyricsPlaylists,
                                                               MainScreenToggle::MixerFiles, MainScreenToggle::MixerPlaylists}));
}

TEST_F(EngineMidiCommands, TheMidiSetUpMakesTheEngineTheInputsEngineUntilItGoes)
{
    gCoreMIDIAvailable = true;
    engine->setupCoreMIDI();
    EXPECT_EQ(g_theIOSMidiInput.engine(), engine.get());
    // The global input outlives the engine, so a pointer left in it would dangle. The fixture's
    // destructor resets the engine again, which does nothing on an empty pointer.
    engine.reset();
    EXPECT_EQ(g_theIOSMidiInput.engine(), nullptr);
}

} // namespace
} // namespace enginehost_test
