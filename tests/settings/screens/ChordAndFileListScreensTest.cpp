// The chord, character-set, search and sorting screens, from the Settings
// screen of the running program.

#include "SettingsFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/ORVFilesDataModel.h"
#include "library/OnePlaylistViewController.h"
#include "platform/media/NowPlayingInfo.h"
#include "platform/ui/Label.h"
#include "player/PlayerOptions.h"
#include "player/PlayerViewController.h"
#include "settings/FileListScreens.h"
#include "shell/AppSettings.h"
#include "player/TopBarViewController.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/LyricSettings.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/smf/SmfBuilder.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include <gtest/gtest.h>

namespace {

// Drives the screens through row taps and checks what each change leads to: the global or player
// option behind the row, the detail text on the parent row after back(), and the value in the
// saved preferences. The row helpers act on the screen now on top, so the order of tapRow and
// back() decides which screen the next line reads. Some settings take effect on the tap, while the
// search scope waits until its screen is left. Rescans arrive with a delay, so the tests run the
// clock before counting them.
class ChordAndFileListScreensTest : public settingstest::SettingsFixture {};

TEST_F(ChordAndFileListScreensTest, ChordSwitchesSetThePlayersOptions)
{
    // The reference member ties a table row to the live setting. Reading c.global after a tap
    // therefore gives the new value, not one copied when the table was built.
    struct SwitchCase {
        const char* title;
        uint8_t& global;
        const char* key;
    };
    const SwitchCase chordDisplay[] = {
        {"Display Chords", gCollectChordEvents, "CollectChordEvents"},
        {"Detect Chords Within Brackets", gDetectChordsWithinBrackets, "DetectChordsWithinBrackets"},
        {"Detect Chords Without Brackets", gDetectChordsNoBrackets, "DetectChordsNoBrackets"},
        {"Enharmonic Simplification", gEnharmonicChordSimplifications, "EnharmonicChordSimplifications"},
        {"Prefer Flats", gPreferFlatChords, "PreferFlatChords"},
        {"Display Chord \"B\" as \"H\"", gUseGermanHChordCharacter, "UseGermanHChordCharacter"},
        {"Use \"Do Re Mi\" Notation", gUseDoReMiChords, "UseDoReMiChords"},
    };
    const SwitchCase autoDetect[] = {
        {"Auto Detect Chords", gAutoDetectChords, "AutoDetectChords"},
        {"Automatic Chord Resolution", gAutoDetectUseAutomaticChordResolution, "AutoDetectUseAutomaticChordResolution"},
        {"Simplified Chords", gAutoDetectUseSimpleChords, "AutoDetectUseSimpleChords"},
        {"Prefer Existing Chords", gAutoDetectPreferEmbeddedChords, "AutoDetectPreferEmbeddedChords"},
    };
    openSettings();
    ASSERT_TRUE(tapRow("Chord Display"));
    ASSERT_EQ(topClass(), "ChordDisplayViewController");
    EXPECT_EQ(top().sections()[1].rows[0].helpPage, "ChordDisplayHelp");
    // Collects the value each switch ends on, first the chord display table and then the auto
    // detect table. The saved preferences are compared later in the same order with one running
    // index, so a new table must be added in both places.
    std::vector<uint8_t> expected;
    for (const SwitchCase& c : chordDisplay) {
        // The starting value is not assumed: 0 must become 1, and anything else must become 0. It
        // has to be copied before the tap because c.global changes with the switch.
        const uint8_t before = c.global;
        ASSERT_TRUE(toggleSwitch(c.title)) << c.title;
        EXPECT_EQ(c.global, before ? 0 : 1) << c.title;
        expected.push_back(c.global);
    }
    // This row pushes a list of its own, and back() returns to the Chord Display screen, whose row
    // shows the bare number 6 and not the tapped text "6 chords".
    ASSERT_TRUE(tapRow("Number of Chords Per Row"));
    ASSERT_TRUE(tapRow("6 chords"));
    EXPECT_EQ(player().options().numChordsPerLine(), 6);
    back();
    EXPECT_EQ(detailOf("Number of Chords Per Row"), "6");

    // On this screen the title belongs to a row that opens another screen. On the screen it opens,
    // the same title is a switch, the first entry of autoDetect.
    ASSERT_TRUE(tapRow("Auto Detect Chords"));
    ASSERT_EQ(topClass(), "AutoChordViewController");
    EXPECT_EQ(top().sections()[1].rows[0].helpPage, "AutoDetectChordHelp");
    for (const SwitchCase& c : autoDetect) {
        const uint8_t before = c.global;
        ASSERT_TRUE(toggleSwitch(c.title)) << c.title;
        EXPECT_EQ(c.global, before ? 0 : 1) << c.title;
        expected.push_back(c.global);
    }
    ASSERT_TRUE(tapRow("Chord Resolution"));
    ASSERT_TRUE(tapRow("Two Chords Per Bar"));
    EXPECT_EQ(gAutoDetectChordResolution, 2);
    back();
    EXPECT_EQ(detailOf("Chord Resolution"), "Two Chords Per Bar");
    back();
    // The parent row sums up the switch toggled inside. If it started at 0, the toggle made it 1
    // and the row must now read "On".
    EXPECT_EQ(detailOf("Auto Detect Chords"), gAutoDetectChords ? "On" : "Off");

    fnd::UserDefaults saved = savedPreferences();
    size_t i = 0;
    for (const SwitchCase& c : chordDisplay) EXPECT_EQ(saved.boolForKey(c.key), expected[i++] != 0) << c.key;
    for (const SwitchCase& c : autoDetect) EXPECT_EQ(saved.boolForKey(c.key), expected[i++] != 0) << c.key;
    EXPECT_EQ(saved.integerForKey("NumChordsPerLine"), 6);
    EXPECT_EQ(saved.integerForKey("AutoDetectChordResolution"), 2);
}

TEST_F(ChordAndFileListScreensTest, TheCharacterSetReorganisesOnlyListsShowingSequenceNames)
{
    launch();
    // 0 is the value the File Name row of the Display list stores. The test later changes it to 1
    // with the screen still open, so both cases run in one visit.
    gFileDisplayType = 0;
    openSettings();
    fndtest::NotificationRecorder rescan(kRescanFilesNotificationName);
    ASSERT_TRUE(tapRow("Character Set"));
    ASSERT_EQ(topClass(), "CharEncodingViewController");
    EXPECT_EQ(top().sections()[0].rows.size(), 16u);
    EXPECT_EQ(top().sections()[1].rows[0].helpPage, "LanguageHelp");
    // Comparing the whole list proves that exactly one row is checked, not merely that this one is
    // among them.
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"English (Windows Latin 1)"});
    ASSERT_TRUE(tapRow("Japanese"));
    EXPECT_EQ(gCharacterEncoding, 4);
    // A rescan is posted about 0.1 s after the change. Without running the clock past that, a
    // count of zero would prove nothing.
    time.runMs(200);
    EXPECT_EQ(rescan.count(), 0u) << "file names do not depend on the character set";
    gFileDisplayType = 1;
    ASSERT_TRUE(tapRow("Greek (Windows)"));
    time.runMs(200);
    // The count runs on from the start, so 1 here means that Greek posted one rescan and that
    // Japanese still has posted none.
    EXPECT_EQ(rescan.count(), 1u);
    back();
    EXPECT_EQ(detailOf("Character Set"), "Greek (Windows)");
    EXPECT_EQ(savedPreferences().integerForKey("CharacterEncoding"), 5);
}

// A sequence name in Vietnamese (CP1129) bytes read as Windows Latin 1 first.
TEST_F(ChordAndFileListScreensTest, TheLoadedSongsTitleFollowsTheCharacterSetAtOnce)
{
    launch();
    smf::TrackBuilder track;
    // Byte DD is Ý in Windows Latin 1 but Ư in CP1129, while C2 is  in both. Only the second
    // letter of the title should therefore change when the character set does.
    track.TrackName(0, "D\xDD \xC2M").NoteOn(0, 0, 60, 90).NoteOff(480, 0, 60).EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    const std::string song = sandbox.writeFile("Documents/du-am.mid", std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(delegate->mySynthEngine()->loadMidiFile(song, nullptr));
    ui().settle();
    // The same label is read before and after the change, and the song is not loaded again in
    // between, so the new text must come from the song already loaded.
    ui::Label& title = *mainScreen().topBarViewController()->filenameLabel();
    ASSERT_EQ(title.text(), "D\xC3\x9D \xC3\x82M") << "DÝ ÂM";
    openSettings();
    ASSERT_TRUE(tapRow("Character Set"));
    ASSERT_TRUE(tapRow("Vietnamese"));
    ui().settle();
    EXPECT_EQ(title.text(), "D\xC6\xAF \xC3\x82M") << "DƯ ÂM";
    const fnd::Value nowPlaying = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    EXPECT_EQ(nowPlaying.asDictionary()->at(media::kNowPlayingTitle), fnd::Value("D\xC6\xAF \xC3\x82M")) << "the desktop's title too";
}

TEST_F(ChordAndFileListScreensTest, TheSearchScopeAppliesWhenTheUserLeaves)
{
    openSettings();
    // With no model at the start, the model found after leaving the screen must come from the new
    // scope.
    ASSERT_EQ(delegate->searchFilesDataModel(), nullptr);
    ASSERT_TRUE(tapRow("Search in"));
    ASSERT_EQ(topClass(), "SearchOptionsViewController");
    ASSERT_TRUE(tapRow("All Folders"));
    EXPECT_FALSE(gSearchInEveryFolder) << "pending until the user leaves";
    ASSERT_TRUE(tapRow("Line Break Mode"));
    ASSERT_TRUE(tapRow("Truncate Tail"));
    EXPECT_EQ(gSearchLineBreakMode, 4);
    back();
    // The check mark already follows the pending choice, although gSearchInEveryFolder is still
    // false.
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"All Folders"});
    EXPECT_EQ(detailOf("Line Break Mode"), "Truncate Tail");
    ASSERT_TRUE(toggleSwitch("Prepend Folder Names When Searching"));
    EXPECT_FALSE(gPrependFolderNamesWhenSearching);
    // The earlier back() only closed the Line Break Mode list. This one leaves the search screen
    // itself, which commits the scope and starts the model.
    back();
    EXPECT_TRUE(gSearchInEveryFolder);
    // Kept so that the end of the test can compare pointers: the same pointer after a visit
    // without changes shows that no second model was built.
    const auto model = delegate->searchFilesDataModel();
    ASSERT_NE(model, nullptr) << "the whole tree's model, scanned in the background";
    EXPECT_TRUE(model->isOnSecondaryThread());
    EXPECT_EQ(detailOf("Search in"), "All Folders");

    // Leaving it unchanged builds nothing.
    ASSERT_TRUE(tapRow("Search in"));
    back();
    EXPECT_EQ(delegate->searchFilesDataModel(), model);
    fnd::UserDefaults saved = savedPreferences();
    EXPECT_TRUE(saved.boolForKey("SearchInEveryFolder"));
    EXPECT_FALSE(saved.boolForKey("PrependFolderNamesWhenSearching"));
    EXPECT_EQ(saved.integerForKey("SearchLineBreakMode"), 4);
}

TEST_F(ChordAndFileListScreensTest, PlaylistSortingOnTheSmallPhone)
{
    launch("iphone");
    gPlayListSortType = 2;  // Tempo, which this phone does not list
    openSettings();
    ASSERT_TRUE(tapRow("Playlist File Sorting"));
    ASSERT_EQ(topClass(), "PlaylistSortTypeViewController");
    ASSERT_EQ(top().sections()[0].rows.size(), 3u);
    // A value without a row is shown as "No Sorting", but only on screen, since opening the list
    // must not write that choice back.
    EXPECT_EQ(checkedRows(), std::vector<std::string>{"No Sorting"});
    EXPECT_EQ(gPlayListSortType, 2) << "the setting itself stays";

    fndtest::NotificationRecorder shuffle(kSortPlaylistFilesNotification);
    fndtest::NotificationRecorder rescan(kRescanFilesNotificationName);
    ASSERT_TRUE(tapRow("Random"));
    // Random acts again on the row already chosen, unlike Name below, where a second tap must
    // cause no further rescan.
    ASSERT_TRUE(tapRow("Random"));
    EXPECT_EQ(shuffle.count(), 2u) << "an open playlist shuffles again on every tap";
    EXPECT_EQ(gPlayListSortType, 4);
    ASSERT_TRUE(tapRow("Name"));
    time.runMs(200);
    EXPECT_EQ(rescan.count(), 1u);
    ASSERT_TRUE(tapRow("Name"));
    ASSERT_TRUE(tapRow("No Sorting"));
    time.runMs(200);
    EXPECT_EQ(rescan.count(), 1u) << "the chosen row again, and no sorting, change no list";
    ASSERT_TRUE(toggleSwitch("Recently Played - Add File First"));
    EXPECT_FALSE(gRecentlyPlayedListAddFileFirst);
    fnd::UserDefaults saved = savedPreferences();
    // The taps stored 4 for Random, then the value for Name, and finally 0 for No Sorting, so the
    // last choice is the one saved.
    EXPECT_EQ(saved.integerForKey("PlayListSortType"), 0);
    EXPECT_FALSE(saved.boolForKey("RecentlyPlayedListAddFileFirst"));
}

} // namespace
