/*
 * Follows a song file through the engine: loading, titles, failures, saving, renaming and moving
 * to another song. Songs are real files in the sandbox, so saves and renames are checked by
 * reading the file or loading it again. A load goes from the engine to the observed properties,
 * the player's delegate and Now Playing; next and previous go from the engine to the queue or to
 * the list owner, which loads through the engine in turn. Alerts have two places, the screens'
 * recorder and the song model's, and several tests check both.
 */
#include "EngineHostFixture.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/media/NowPlayingInfo.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/MixerEdits.h"
#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/foundation/NotificationRecorder.h"

#include <cerrno>

namespace enginehost_test {
namespace {

using SongLoading = EngineHostTest;

TEST_F(SongLoading, ALoadSetsTheObservedStateTheOwnerAndNowPlaying)
{
    const std::string path = writeSong("two notes.mid", 2, "My Song");
    std::vector<std::string> changes;
    // Declared after the list it writes to, so the observers are destroyed before the list is.
    std::vector<fnd::ObserverToken> tokens;
    for (const char* key : {"fileLoaded", "playlistOwner", "filename", "midiManager"})
        tokens.push_back(engine->addObserver(key, [&](const fnd::KeyValueChange& c) { changes.emplace_back(c.key); }));

    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    EXPECT_TRUE(engine->isFileLoaded());
    EXPECT_EQ(engine->playlistOwner(), &owner);
    EXPECT_EQ(engine->pathToCurrentFile(), path);
    EXPECT_EQ(engine->filename(), "My Song");
    // This is the order of the changes, not of the registrations. The filename comes last, so
    // whoever observes it finds the file loaded and the owner set.
    EXPECT_EQ(changes, (std::vector<std::string>{"fileLoaded", "midiManager", "playlistOwner", "filename"}));
    EXPECT_EQ(player.updates, 1);
    EXPECT_FALSE(IsSongModified());

    const fnd::Value info = media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo();
    ASSERT_TRUE(info.asDictionary());
    EXPECT_EQ(*info.find(media::kNowPlayingTitle)->asString(), "My Song");
    // Two quarters at 120 BPM end on the next bar line: one 4/4 bar of 2 s.
    EXPECT_NEAR(*info.find(media::kNowPlayingPlaybackDuration)->asReal(), 2.0, 0.01);
    EXPECT_EQ(*info.find(media::kNowPlayingElapsedPlaybackTime)->asReal(), 0.0);
    // A loaded song that has not been started shows the rate 0.1, not 0.
    EXPECT_EQ(*info.find(media::kNowPlayingPlaybackRate)->asReal(), 0.1);

    // The elapsed time is the shown place's: a quarter in at 120 BPM.
    GetPlayerState()->nextTick = kSongStartTick + 192;
    // 192 of the bar's 768 ticks are the fraction 0.25, so the fraction and the position name the
    // same place.
    engine->setPosition(0.25f);
    EXPECT_NEAR(*media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo().find(media::kNowPlayingElapsedPlaybackTime)->asReal(), 0.5, 0.01);
}

TEST_F(SongLoading, TheTitleFollowsTheFileDisplayTypeAndTheCharacterSet)
{
    const std::string named = writeSong("named.mid", 1, "\xCF\xF0\xE8\xE2\xE5\xF2"); // "Привет" in Windows-1251
    const std::string unnamed = writeSong("unnamed.mid", 1);
    struct Case {
        int32_t displayType;
        int32_t encoding;
        const std::string* path;
        std::string title;
    };
    // Types 0 and 3 show the file name here, types 1 and 2 the sequence name, turned into UTF-8
    // from the chosen character set. A song without a sequence name falls back to its file name.
    const Case cases[] = {
        {0, 6, &named, "named.mid"},
        {1, 6, &named, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {2, 6, &named, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {3, 6, &named, "named.mid"},
        {1, 6, &unnamed, "unnamed.mid"},
        {1, 0, &named, "\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2"}, // the same bytes as Windows-1252
    };
    for (const Case& c : cases) {
        gFileDisplayType = c.displayType;
        gCharacterEncoding = c.encoding;
        // Loaded again for each case, after the settings it depends on are in place.
        ASSERT_TRUE(engine->loadMidiFile(*c.path, &owner));
        EXPECT_EQ(engine->filename(), c.title) << "display type " << c.displayType << " encoding " << c.encoding;
    }
}

TEST_F(SongLoading, AFileThatCannotBeLoadedFailsInOneAlertWithItsNameAndWhyAndLeavesNothingLoaded)
{
    // A good song comes first, so the checks below show that a failed load clears the old state
    // and does not merely leave an empty one.
    ASSERT_TRUE(engine->loadMidiFile(writeSong("good.mid"), &owner));
    const std::string text = writeFile("notes.mid", "These are my notes, not music.\n");
    EXPECT_FALSE(engine->loadMidiFile(text, &owner));
    EXPECT_FALSE(engine->isFileLoaded());
    EXPECT_EQ(engine->playlistOwner(), nullptr);
    EXPECT_EQ(engine->pathToCurrentFile(), "");
    EXPECT_EQ(engine->filename(), "Failed to load file.");
    ASSERT_EQ(screens.alerts.size(), 1u);
    // The recorder joins an alert's title and its text with a bar.
    EXPECT_EQ(screens.alerts[0], "Failed to load file.|notes.mid");
    // The failure text stands in filename() alone; Now Playing gets an empty title.
    EXPECT_EQ(*media::NowPlayingInfoCenter::defaultCenter().nowPlayingInfo().find(media::kNowPlayingTitle)->asString(), "");
    // Nothing to save or rename until a song loads again.
    EXPECT_FALSE(engine->saveCurrentMidiFile());
    EXPECT_FALSE(engine->editSequenceNameForCurrentlyLoadedMidiFile("x"));

    // A MIDI file of a format the player cannot play is not called "no MIDI file".
    const smf::Bytes format2 = smf::FileBuilder(2, 480).Track(smf::TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).EndOfTrack()).Build();
    EXPECT_FALSE(engine->loadMidiFile(writeFile("patterns.mid", std::string(format2.begin(), format2.end())), &owner));
    ASSERT_EQ(screens.alerts.size(), 2u);
    EXPECT_EQ(screens.alerts[1], "Not an MIDI file format 0 or 1.|patterns.mid");

    // A damaged one: the reader's reason is in the same alert, and in no other.
    ClearRecordedSongAlerts();
    // The header is good but the only chunk after it is no track, so the reader finds no MTrk.
    const smf::Bytes damaged = smf::FileBuilder(1, 480).Chunk("JUNK", {1, 2, 3}).Build();
    EXPECT_FALSE(engine->loadMidiFile(writeFile("damaged.mid", std::string(damaged.begin(), damaged.end())), &owner));
    // The screens' list is never cleared here: three failed loads have made exactly three alerts.
    ASSERT_EQ(screens.alerts.size(), 3u);
    EXPECT_EQ(screens.alerts[2], "Failed to load file.|damaged.mid\nInvalid MIDI file! Missing MTrk header.");
    EXPECT_EQ(RecordedSongAlerts(), std::vector<std::string>{});
}

TEST_F(SongLoading, TheReadersTrackLimitNoticeIsNotShown)
{
    smf::FileBuilder file(1, 480);
    // More tracks than the reader takes, yet the load has to succeed. Its notice could appear in
    // either alert list, so both are checked.
    for (int t = 0; t < 70; ++t) file.Track(smf::TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).EndOfTrack());
    const smf::Bytes bytes = file.Build();
    ClearRecordedSongAlerts();
    ASSERT_TRUE(engine->loadMidiFile(writeFile("seventy.mid", std::string(bytes.begin(), bytes.end())), &owner));
    EXPECT_EQ(RecordedSongAlerts(), std::vector<std::string>{}) << "the engine reads quietly";
    EXPECT_TRUE(screens.alerts.empty());
}

TEST_F(SongLoading, ASaveWritesTheEditsBackAndAFailedOneKeepsThemMarked)
{
    const std::string path = writeSong("edit.mid", 2);
    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    // Listens from before the save, so the notification cannot be missed.
    fndtest::NotificationRecorder saved(kUpdateFilesViewForFileAfterSaving);

    SetSongModified(1);
    // A plain write to the field, which is why the test marks the song as modified itself.
    gCurrentSong->transpose = 3;
    ASSERT_TRUE(engine->saveCurrentMidiFile());
    EXPECT_FALSE(IsSongModified());
    ASSERT_EQ(saved.count(), 1u);
    // The notification carries the file's name without its folder.
    EXPECT_EQ(*saved.received()[0].notification.userInfo.asString(), "edit.mid");
    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    // Filled in by the reload, so the value has gone through the file.
    EXPECT_EQ(gFileTranspose, 3) << "the saved transpose reads back";

    // Kept to compare with the file after the failed save, which must not leave it shortened or
    // half written.
    std::string before;
    ASSERT_TRUE(fnd::ReadWholeFile(path, before));
    // Fails as a full disk does; the system's text for ENOSPC is the reason expected in the alert.
    fnd::SetWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t {
        errno = ENOSPC;
        return -1;
    });
    SetSongModified(1);
    EXPECT_FALSE(engine->saveCurrentMidiFile());
    // The real write returns straight away, since the replacement would fail later writes as well.
    // The check above is an EXPECT and not an ASSERT, so this line is reached even when it fails.
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_TRUE(IsSongModified()) << "a failed save must not drop the unsaved edits";
    ASSERT_EQ(screens.alerts.size(), 1u);
    EXPECT_EQ(screens.alerts[0], "edit.mid|Failed saving file.\ncannot write \"" + path + "\": No space left on device")
        << "what happened, not a guess";
    std::string after;
    ASSERT_TRUE(fnd::ReadWholeFile(path, after));
    EXPECT_EQ(after, before);
    // Still the one from the good save: a failed save tells the file list nothing.
    EXPECT_EQ(saved.count(), 1u);
}

TEST_F(SongLoading, ARenameStoresAtMostOneHundredBytesAndSavesThem)
{
    // Shows the sequence name as the title, so filename() can follow the rename.
    gFileDisplayType = 1;
    const std::string path = writeSong("rename.mid", 1, "Old");
    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    const std::string longName(150, 'a');
    ASSERT_TRUE(engine->editSequenceNameForCurrentlyLoadedMidiFile(longName));
    EXPECT_EQ(std::string(gSongStore->slots[0].name), std::string(100, 'a'));
    EXPECT_EQ(engine->filename(), std::string(100, 'a'));
    // The reload replaces the name in memory with the one in the file.
    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    EXPECT_EQ(std::string(gSongStore->slots[0].name), std::string(100, 'a')) << "the name was saved into the file";
}

// The name alone goes into the file, in its own bytes: the song's other
// edits are the user's to save or drop when asked, and stay unsaved.
TEST_F(SongLoading, ARenameWritesTheNameAloneAndLeavesTheOtherEditsUnsaved)
{
    gFileDisplayType = 1;
    const std::string path = writeSong("rename.mid", 2, "Old");
    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    // A control change on channel 0 setting controller 7, the channel volume, to 40. The last part
    // of the test looks for that value.
    WriteMixerChangeToSong(0xB0, 0, 7, 40);
    gCurrentSong->transpose = 2;
    SetSongModified(1);
    ASSERT_TRUE(engine->editSequenceNameForCurrentlyLoadedMidiFile("New"));
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(path, bytes));
    // The same song built afresh with the new name. Equal bytes mean that neither the volume nor
    // the transpose reached the file and that nothing else in it moved.
    const smf::Bytes renamed = SongBytes(2, "New");
    EXPECT_EQ(bytes, std::string(renamed.begin(), renamed.end()));
    EXPECT_TRUE(IsSongModified());
    EXPECT_STREQ(gSongStore->slots[0].name, "New");
    EXPECT_EQ(engine->filename(), "New");

    // What cannot be written or read leaves the file, the song and its
    // edits as they were, and says why.
    fnd::SetWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t { return errno = ENOSPC, -1; });
    std::string error;
    EXPECT_FALSE(engine->editSequenceNameForCurrentlyLoadedMidiFile("Full", &error));
    // Has to come before WriteFileAtomically below, which needs a working write.
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(error, "cannot write \"" + path + "\": No space left on device");
    const std::string notes = "These are my notes.";
    // Changes the file behind the engine's back. The rename works on the file as it is now, so it
    // finds no header and refuses.
    ASSERT_TRUE(fnd::WriteFileAtomically(path, notes));
    EXPECT_FALSE(engine->editSequenceNameForCurrentlyLoadedMidiFile("Notes", &error));
    EXPECT_EQ(error, "\"" + path + "\" has no MIDI file header");
    ASSERT_TRUE(fnd::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, notes);
    EXPECT_STREQ(gSongStore->slots[0].name, "New");
    EXPECT_EQ(engine->filename(), "New");
    EXPECT_TRUE(IsSongModified());

    // The song saved at last holds its edits and the new name.
    ASSERT_TRUE(engine->saveCurrentMidiFile());
    ASSERT_TRUE(engine->loadMidiFile(path, &owner));
    EXPECT_STREQ(gSongStore->slots[0].name, "New");
    EXPECT_EQ(gSongChannelTable[kSongChannelVolume][0], 40);
    EXPECT_EQ(gFileTranspose, 2);
}

TEST_F(SongLoading, ARenameCutsAtTheLastWholeCharacterOfItsCharacterSet)
{
    gFileDisplayType = 1;
    const std::string path = writeSong("wide.mid", 1, "Old");
    std::string hiragana;   // fifty times "\u3042" in Shift-JIS, after one narrow letter: 101 bytes
    for (int i = 0; i < 50; ++i) hiragana += "\x82\xA0";
    std::string utf8Hiragana;
    for (int i = 0; i < 50; ++i) utf8Hiragana += "\xE3\x81\x82";
    // The value stored is the longest run of whole characters within 100 bytes. In encoding 4 that
    // is 1 + 49 x 2 = 99 or 2 + 49 x 2 = 100; in encoding 15 a 33rd character after two letters
    // would end at 101, so 2 + 32 x 3 = 98 remain.
    struct Case {
        int32_t encoding;
        std::string name;
        size_t stored;
    } cases[] = {
        {4, "a" + hiragana, 99},         // a cut at 100 bytes would keep half of the last one
        {4, "ab" + hiragana, 100},
        {15, "a" + utf8Hiragana, 100},   // 1 + 33 x 3
        {15, "ab" + utf8Hiragana, 98},
        {0, std::string(150, 'a'), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        gCharacterEncoding = c.encoding;
        // The file still carries the name from the case before; the rename replaces it.
        ASSERT_TRUE(engine->loadMidiFile(path, &owner));
        ASSERT_TRUE(engine->editSequenceNameForCurrentlyLoadedMidiFile(c.name));
        // Compared with the front of the given name: the cut drops the tail and changes nothing
        // before it.
        EXPECT_EQ(std::string(gSongStore->slots[0].name), c.name.substr(0, c.stored));
    }
}

class Navigation : public EngineHostTest {
protected:
    void SetUp() override
    {
        owner.songs = {writeSong("a.mid"), writeSong("b.mid"), writeSong("c.mid")};
        // Called directly, loadRow records nothing, so owner.calls starts empty and can be
        // compared whole.
        ASSERT_TRUE(owner.loadRow(0));
    }
};

TEST_F(Navigation, NextPreviousAndRandomAskTheOwnerUnlessASaveQuestionIsOpen)
{
    EXPECT_TRUE(engine->loadNextMidiFile());
    EXPECT_EQ(engine->filename(), "b.mid");
    EXPECT_TRUE(engine->loadPrevioustMidiFile());
    EXPECT_EQ(engine->filename(), "a.mid");
    // FakeOwner's random choice is row 0, which keeps the result fixed.
    EXPECT_TRUE(engine->randomlyLoadMidiFile());
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"next", "previous", "random"}));

    // The engine has to refuse before it asks: the owner would load a song if called, and its list
    // of calls stays empty.
    gSaveEditsAlertShowing = 1;
    owner.calls.clear();
    EXPECT_FALSE(engine->loadNextMidiFile());
    EXPECT_FALSE(engine->loadPrevioustMidiFile());
    EXPECT_FALSE(engine->randomlyLoadMidiFile());
    EXPECT_TRUE(owner.calls.empty());

    // Lowered again, so that the missing owner is the only reason for the next refusal.
    gSaveEditsAlertShowing = 0;
    engine->setPlaylistOwner(nullptr);
    EXPECT_FALSE(engine->loadNextMidiFile()) << "no owner, no list to ask";
}

TEST_F(Navigation, NextPlaysTheQueuedRowFirstWhenTheSongEndRuleQueues)
{
    gWhenSongEnds.store(3);
    // Row 2 is queued while row 0 is loaded: c.mid means the queue was used, b.mid would mean the
    // owner's next row.
    queue.setAll(IndexPath{0, 2}, &table, &owner);
    EXPECT_TRUE(engine->loadNextMidiFile());
    EXPECT_EQ(engine->filename(), "c.mid");
    EXPECT_EQ(owner.calls, (std::vector<std::string>{"select 2"}));
    // The old selection goes first, then the queued cell gets back its style and loses its
    // highlight, and only then is it selected.
    EXPECT_EQ(table.calls, (std::vector<std::string>{"deselect all", "style 0.2 1", "highlight 0.2 off", "select 0.2"}));
    EXPECT_FALSE(queue.indexPath());
    EXPECT_FALSE(queue.isValid());

    // With the queue empty, next goes to the owner again.
    EXPECT_FALSE(engine->loadNextMidiFile()) << "c.mid is the last row";
    EXPECT_EQ(owner.calls.back(), "next");

    // Another rule ignores the queue.
    gWhenSongEnds.store(1);
    // Back to the first row, so that the owner's next song is b.mid and differs from the queued
    // c.mid.
    owner.current = 0;
    queue.setAll(IndexPath{0, 2}, &table, &owner);
    EXPECT_TRUE(engine->loadNextMidiFile());
    EXPECT_EQ(engine->filename(), "b.mid");
}

TEST_F(Navigation, AnOpenSaveQuestionEmptiesTheQueueInsteadOfPlayingIt)
{
    gWhenSongEnds.store(5);
    queue.setAll(IndexPath{0, 1}, &table, &owner);
    // Filling the queue may touch the table; cleared, the first entry is the answer to the call
    // below.
    table.calls.clear();
    gSaveEditsAlertShowing = 1;
    // Calls the queue's step directly, without going through loadNextMidiFile.
    EXPECT_FALSE(engine->privateLoadNextMidiFileInQueue());
    EXPECT_EQ(table.calls.front(), "deselect 0.1");
    EXPECT_FALSE(queue.indexPath());
    EXPECT_EQ(queue.controller(), nullptr);
    // Rules out just the load of the queued row; other calls to the owner are left open.
    EXPECT_TRUE(std::find(owner.calls.begin(), owner.calls.end(), "select 1") == owner.calls.end());
}

// Uses the queue alone, without the engine fixture; the table and the owner are local recorders.
TEST(FileInQueueTest, ANewRowEndsTheBlinkOfTheOldAndAnEmptyQueueTouchesNoCell)
{
    FakeTable table;
    FakeOwner owner;
    FileInQueue queue;
    // Clearing a queue that has neither row nor table must do nothing.
    queue.setIndexPath(std::nullopt);
    EXPECT_TRUE(table.calls.empty());

    queue.setAll(IndexPath{0, 4}, &table, nullptr);
    EXPECT_FALSE(queue.isValid()) << "without an owner the queue is not valid";
    queue.blink();
    EXPECT_TRUE(table.calls.empty()) << "an invalid queue does not blink";

    // The missing owner was the only obstacle: with row and table unchanged the queue is now
    // valid.
    queue.setController(&owner);
    ASSERT_TRUE(queue.isValid());
    // Two blinks make one cycle, highlight on and then off. Setting another row then puts the old
    // cell 0.4 back to style 1 with its highlight off, and the new row 1.0 is not touched before
    // it blinks.
    queue.blink();
    queue.blink();
    queue.setIndexPath(IndexPath{1, 0});
    EXPECT_EQ(table.calls, (std::vector<std::string>{"style 0.4 0", "highlight 0.4 on", "style 0.4 2", "highlight 0.4 off",
                                                      "style 0.4 1", "highlight 0.4 off"}));
    EXPECT_EQ(queue.indexPath(), (IndexPath{1, 0}));

    queue.nilifyAll();
    EXPECT_FALSE(queue.indexPath());
    EXPECT_EQ(queue.tableView(), nullptr);
    EXPECT_EQ(queue.controller(), nullptr);
    EXPECT_FALSE(queue.isValid());
}

} // namespace
} // namespace enginehost_test
