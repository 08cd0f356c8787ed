/*
 * Checks the playlist files, the list that names them and the Recently Played playlist, all kept
 * as property lists with a "Magic" number and a "Files" array. Tests put files into the sandbox's
 * preferences folder, let the program open, change or save them, and read the result back through
 * the playlist classes or as raw bytes. Saves reach the disk in the background, so a test calls
 * WaitForPlaylistSaves before it looks at the disk or replaces a file that may still have a save
 * pending. Damaged input, failing writes and renamed songs go through the same path.
 */
#include "library/PlaylistFile.h"
#include "library/PlaylistStore.h"
#include "library/ProgramMoves.h"
#include "library/RecentlyPlayed.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/FailingIo.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/XmlLint.h"

#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

using Strings = std::vector<std::string>;

// Gives each test its own preferences folder, with helpers for both views of a playlist: what the
// program reads and what the disk holds.
class PlaylistFileTest : public ::testing::Test {
protected:
    std::string prefs(const std::string& name) const { return sandbox.preferences() + "/" + name; }

    // Written by hand, once what the program saved is on the disk.
    void writePlaylist(const std::string& fileName, const Strings& files, int64_t magic = kPlaylistMagic)
    {
        // A save still pending for the same file could otherwise land later and overwrite what is
        // written here.
        WaitForPlaylistSaves();
        fnd::Value::Array array(files.begin(), files.end());
        ASSERT_TRUE(fnd::WritePropertyListFile(prefs(fileName),
                                               fnd::Value::Dictionary{{"Magic", magic}, {"Files", array}}));
    }
    // Opens the playlist anew each time, so it shows what a later reader gets and not the state of
    // an object the test has edited. "<nil>" keeps a playlist that could not be read apart from an
    // empty one.
    Strings readEntries(const std::string& fileName) const
    {
        ORVPlaylist playlist(prefs(fileName));
        return playlist.fileArray() ? *playlist.fileArray() : Strings{"<nil>"};
    }
    // The array belongs to a temporary that dies with this statement; returning by value copies it
    // in time. Opening the list is not a pure read: it may create or replace the list file.
    Strings listNames() const { return *ORVAllPlaylists::openStandard().fileArray(); }
    // What the disk holds once the program's saves have reached it.
    std::string onDisk(const std::string& fileName) const
    {
        WaitForPlaylistSaves();
        std::string bytes;
        // The marker keeps a missing file apart from an empty one.
        return fnd::ReadWholeFile(prefs(fileName), bytes) ? bytes : "<unreadable>";
    }
    // Another reader's view of the file on the disk; nullopt when it takes it as XML.
    std::optional<std::string> xmlComplaint(const std::string& fileName) const
    {
        WaitForPlaylistSaves();
        return fndtest::XmlLintComplaint(prefs(fileName));
    }

    fndtest::TemporarySandbox sandbox;
};

TEST_F(PlaylistFileTest, FirstLaunchCreatesTheListWithRecentlyPlayedAndItsEmptyPlaylist)
{
    RecentlyPlayed::createPlaylistIfNotExisting();
    EXPECT_EQ(listNames(), Strings{"Recently Played.playlist"});
    EXPECT_TRUE(ORVAllPlaylists::isValidList(prefs("AllPlayLists.plist")));
    EXPECT_TRUE(ORVPlaylist::isValidPlaylist(prefs("Recently Played.playlist")));
    EXPECT_EQ(readEntries("Recently Played.playlist"), Strings{});

    // A second launch keeps what the first made and the songs added since.
    RecentlyPlayed::addFile("a.mid", true);
    // Neither the list entry may be doubled nor the playlist emptied by the second call.
    RecentlyPlayed::createPlaylistIfNotExisting();
    EXPECT_EQ(listNames(), Strings{"Recently Played.playlist"});
    EXPECT_EQ(readEntries("Recently Played.playlist"), Strings{"a.mid"});
}

TEST_F(PlaylistFileTest, ALaunchThatHasNothingToAddLeavesTheListFileAsItIs)
{
    // The playlist file must exist as well, or the launch would have something to create.
    writePlaylist("Recently Played.playlist", {});
    const std::string handWritten =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>Files</key><array><string>Recently Played.playlist</string><string>Gig.playlist</string></array>"
        "<key>Magic</key><integer>12783812</integer></dict></plist>\n";
    sandbox.writeFile("Library/Preferences/AllPlayLists.plist", handWritten);
    RecentlyPlayed::createPlaylistIfNotExisting();
    // Comparing bytes also catches a rewrite that keeps the entries but lays out the XML
    // differently.
    EXPECT_EQ(onDisk("AllPlayLists.plist"), handWritten);
}

TEST_F(PlaylistFileTest, ADamagedListIsKeptAsideAndReplacedByAnEmptyOne)
{
    struct Case {
        const char* what;
        std::string content;
    };
    // Each content fails one condition: the number of a playlist instead of a list, a missing or
    // wrongly typed "Files", the right digits stored as text, no property list at all, and a top
    // level that is not a dictionary.
    const Case cases[] = {
        {"other magic", fnd::WritePropertyList(fnd::Value::Dictionary{{"Magic", 97532468}, {"Files", fnd::Value::Array{"Gig.playlist"}}})},
        {"no Files", fnd::WritePropertyList(fnd::Value::Dictionary{{"Magic", 12783812}})},
        {"Files not an array", fnd::WritePropertyList(fnd::Value::Dictionary{{"Magic", 12783812}, {"Files", "Gig.playlist"}})},
        {"magic as text", fnd::WritePropertyList(fnd::Value::Dictionary{{"Magic", "12783812"}, {"Files", fnd::Value::Array{}}})},
        {"not a property list", "garbage"},
        {"an array", fnd::WritePropertyList(fnd::Value::Array{"Gig.playlist"})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the copy kept by the previous case, so that the one compared below comes from
        // this case.
        fnd::FileManager::removeItem(prefs("AllPlayLists.plist.corrupt"));
        sandbox.writeFile("Library/Preferences/AllPlayLists.plist", c.content);
        // Opening the list is what moves the damaged file aside. The result is empty because the
        // sandbox has no playlist files; names inside the damaged list are not taken over.
        EXPECT_EQ(listNames(), Strings{});
        EXPECT_TRUE(ORVAllPlaylists::isValidList(prefs("AllPlayLists.plist")));
        EXPECT_EQ(onDisk("AllPlayLists.plist.corrupt"), c.content);
    }
    RecentlyPlayed::createPlaylistIfNotExisting();
    EXPECT_EQ(listNames(), Strings{"Recently Played.playlist"});
}

TEST_F(PlaylistFileTest, ARecreatedListNamesThePlaylistsFoundOnDiskRecentlyPlayedFirst)
{
    writePlaylist("zebra.playlist", {"z.mid"});
    writePlaylist("Gig.playlist", {"a.mid"});
    writePlaylist("Recently Played.playlist", {"r.mid"});
    sandbox.writeFile("Library/Preferences/notes.txt", "x");
    sandbox.writeFile("Library/Preferences/AllPlayLists.plist", "damaged");
    // Recently Played leads although Gig sorts before it, and notes.txt is passed over because of
    // its extension.
    EXPECT_EQ(listNames(), (Strings{"Recently Played.playlist", "Gig.playlist", "zebra.playlist"}));
    RecentlyPlayed::createPlaylistIfNotExisting();
    // The launch finds Recently Played already listed and must not add it a second time.
    EXPECT_EQ(listNames(), (Strings{"Recently Played.playlist", "Gig.playlist", "zebra.playlist"}));
    EXPECT_EQ(readEntries("Gig.playlist"), Strings{"a.mid"});
}

// When not even an empty list can be written, the list in memory still
// names the playlists on disk, so nothing treats them as unlisted.
TEST_F(PlaylistFileTest, AListThatCannotBeWrittenIsRebuiltInMemoryFromThePlaylistsOnDisk)
{
    writePlaylist("Gig.playlist", {"a.mid"});
    writePlaylist("Recently Played.playlist", {});
    // Set only after the playlists are written, since those writes have to succeed.
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    const Strings names = listNames();
    // The failing function must stay in place until pending saves have run; restored earlier, it
    // would let one of them create the list file.
    WaitForPlaylistSaves();
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(names, (Strings{"Recently Played.playlist", "Gig.playlist"}));
    EXPECT_FALSE(fnd::FileManager::fileExists(prefs("AllPlayLists.plist")));
}

TEST_F(PlaylistFileTest, UnusableEntriesAreIgnoredAndValidOnesKept)
{
    fnd::Value::Array files{"Pop/song.kar", "../../etc/passwd", "/abs.mid", 42, "a//b.mid", "Pop/./x.mid",
                            "ok.mid", "Rock/../x.mid", ""};
    ASSERT_TRUE(fnd::WritePropertyListFile(prefs("Gig.playlist"),
                                           fnd::Value::Dictionary{{"Magic", kPlaylistMagic}, {"Files", files}}));
    // Dropped are absolute paths, empty or dot components, the number and the empty string.
    // "Rock/../x.mid" goes too, although it would end up inside the folder: the components are
    // judged, not where the path leads.
    EXPECT_EQ(readEntries("Gig.playlist"), (Strings{"Pop/song.kar", "ok.mid"}));

    fnd::Value::Array names{"Recently Played.playlist", "../Gig.playlist", "org.orvanta.Orvanta.plist",
                            ".hidden.playlist", "Gig.PLAYLIST", "a/b.playlist", "..", ".playlist"};
    ASSERT_TRUE(fnd::WritePropertyListFile(prefs("AllPlayLists.plist"),
                                           fnd::Value::Dictionary{{"Magic", kPlaylistListMagic}, {"Files", names}}));
    // A list entry must be a bare file name with something before the extension, so
    // ".hidden.playlist" stays and ".playlist" goes. The extension may be in any case.
    EXPECT_EQ(listNames(), (Strings{"Recently Played.playlist", ".hidden.playlist", "Gig.PLAYLIST"}));
}

// A save writes back what the user did not edit: the entries that could not
// be read stay where they were, whichever part of the program saves.
TEST_F(PlaylistFileTest, ASaveKeepsTheEntriesItCouldNotReadInTheirPlaces)
{
    const fnd::Value::Dictionary odd{{"Song", "x.mid"}};
    // Two readable songs at positions 0 and 3, with a number, a path leading outside and a
    // dictionary around them.
    const fnd::Value::Array gig{"a.mid", 42, "../outside.mid", "b.mid", odd};
    ASSERT_TRUE(fnd::WritePropertyListFile(prefs("Gig.playlist"),
                                           fnd::Value::Dictionary{{"Magic", kPlaylistMagic}, {"Files", gig}}));
    const fnd::Value::Array list{7, "Gig.playlist", "../Away.playlist"};
    ASSERT_TRUE(fnd::WritePropertyListFile(prefs("AllPlayLists.plist"),
                                           fnd::Value::Dictionary{{"Magic", kPlaylistListMagic}, {"Files", list}}));
    // Reads "Files" from the disk without the playlist classes, which would hide the unreadable
    // entries. It returns a copy, as the parsed value ends with the call; a null value stands for
    // a file or key that is not there.
    auto filesOf = [&](const std::string& fileName) {
        const auto value = fnd::ReadPropertyList(onDisk(fileName));
        const fnd::Value* files = value ? value->find("Files") : nullptr;
        return files ? *files : fnd::Value();
    };

    // A rename in the Files tab changes the renamed entry and nothing else.
    FollowProgramMoves({{sandbox.documents() + "/a.mid", sandbox.documents() + "/c.mid"}});
    // Moves are given as absolute paths, old then new, while the entries are relative to
    // Documents: "a.mid" becomes "c.mid" in its own slot.
    EXPECT_EQ(filesOf("Gig.playlist"), fnd::Value(fnd::Value::Array{"c.mid", 42, "../outside.mid", "b.mid", odd}));
    EXPECT_EQ(readEntries("Gig.playlist"), (Strings{"c.mid", "b.mid"}));

    // The playlists screen and Recently Played save through the same files.
    ORVAllPlaylists lists = ORVAllPlaylists::openStandard();
    lists.addNewPlaylist("Show.playlist");
    ASSERT_TRUE(lists.save());
    // The new name goes to the very end, after the unreadable entries, and not right behind
    // Gig.playlist.
    EXPECT_EQ(filesOf("AllPlayLists.plist"), fnd::Value(fnd::Value::Array{7, "Gig.playlist", "../Away.playlist", "Show.playlist"}));
    WaitForPlaylistSaves();
    ASSERT_TRUE(fnd::WritePropertyListFile(prefs("Recently Played.playlist"),
                                           fnd::Value::Dictionary{{"Magic", kPlaylistMagic}, {"Files", gig}}));
    RecentlyPlayed::addFile("b.mid", true);
    // The readable songs {a, b} become {b, a} and fill the readable slots 0 and 3 again; slots 1,
    // 2 and 4 do not move.
    EXPECT_EQ(filesOf("Recently Played.playlist"), fnd::Value(fnd::Value::Array{"b.mid", 42, "../outside.mid", "a.mid", odd}));
}

// Writes of the main thread, the one that draws.
std::atomic<int> gWritesOnMainThread{0};
// Stands in for write() and passes everything on, so the files are really written while the calls
// are counted. The counter is atomic because saves may call this from another thread.
ssize_t CountedWrite(int fd, const void* buffer, size_t size)
{
    if (fnd::RunLoop::isMainThread()) ++gWritesOnMainThread;
    return write(fd, buffer, size);
}

// Moving songs rewrites every playlist naming them: each one atomically, on
// the disk at once, and never on the thread that draws.
TEST_F(PlaylistFileTest, AMoveRewritesEachPlaylistNamingTheSongsOffTheMainThread)
{
    writePlaylist("Gig.playlist", {"Pop/a.mid", "b.mid"});
    writePlaylist("Show.playlist", {"Pop/Old/c.mid"});
    writePlaylist("Other.playlist", {"b.mid"});
    // There is no list file yet, so this call also builds the list from the three playlists on
    // disk.
    ASSERT_EQ(listNames().size(), 3u);
    // The save of that new list must be finished before counting starts.
    WaitForPlaylistSaves();
    gWritesOnMainThread = 0;
    fnd::SetWriteFunctionForTesting(&CountedWrite);
    // A whole folder moves, so entries below it change at any depth: "Pop/Old/c.mid" becomes
    // "Jazz/Old/c.mid".
    FollowProgramMoves({{sandbox.documents() + "/Pop", sandbox.documents() + "/Jazz"}});
    // onDisk waits for the saves, so the counting function is still in place for them and the
    // count is final when it is read.
    const std::string gig = onDisk("Gig.playlist"), show = onDisk("Show.playlist");
    fnd::SetWriteFunctionForTesting(nullptr);
    EXPECT_EQ(gWritesOnMainThread.load(), 0);
    EXPECT_NE(gig.find("<string>Jazz/a.mid</string>"), std::string::npos) << gig;
    EXPECT_NE(show.find("<string>Jazz/Old/c.mid</string>"), std::string::npos) << show;
}

TEST_F(PlaylistFileTest, AMissingOrDamagedPlaylistReadsAsNilAndIsNeverWritten)
{
    sandbox.writeFile("Library/Preferences/Bad.playlist", "<plist>");
    for (const char* name : {"Missing.playlist", "Bad.playlist"}) {
        SCOPED_TRACE(name);
        ORVPlaylist playlist(prefs(name));
        EXPECT_EQ(playlist.fileArray(), nullptr);
        EXPECT_TRUE(playlist.playlistDict().isNull());
        // Saving is refused when nothing was loaded. Otherwise a missing playlist would be created
        // and a damaged one replaced by an empty one.
        EXPECT_FALSE(playlist.save());
    }
    EXPECT_EQ(onDisk("Missing.playlist"), "<unreadable>");
    EXPECT_EQ(onDisk("Bad.playlist"), "<plist>");
    EXPECT_EQ(ORVPlaylist().fileArray(), nullptr);
}

TEST_F(PlaylistFileTest, CreatingAPlaylistThatExistsKeepsItsSongs)
{
    writePlaylist("Gig.playlist", {"a.mid", "b.mid"});
    // The name is given without extension; the call adds ".playlist". False here means that the
    // file existed and was left alone.
    EXPECT_FALSE(ORVPlaylist::createNewFileNoExt(prefs("Gig")));
    EXPECT_EQ(readEntries("Gig.playlist"), (Strings{"a.mid", "b.mid"}));
    EXPECT_TRUE(ORVPlaylist::createNewFileNoExt(prefs("Show")));
    EXPECT_TRUE(ORVPlaylist::isValidPlaylist(prefs("Show.playlist")));
    EXPECT_EQ(readEntries("Show.playlist"), Strings{});

    // Well formed apart from its number, which alone makes it invalid.
    writePlaylist("Odd.playlist", {"a.mid"}, 1234);
    EXPECT_FALSE(ORVPlaylist::isValidPlaylist(prefs("Odd.playlist")));
}

TEST_F(PlaylistFileTest, ChangedEntriesAreSavedInOrderAsAnXmlPropertyList)
{
    writePlaylist("Gig.playlist", {"a.mid", "b.mid"});
    {
        ORVPlaylist playlist(prefs("Gig.playlist"));
        // A reference to the playlist's own array, so the edits are what save() writes. Inserting
        // gives {song.kar, a, b} and the swap {song.kar, b, a}.
        auto& files = *playlist.fileArray();
        files.insert(files.begin(), "Pop/song.kar");
        std::swap(files[1], files[2]);
        ASSERT_TRUE(playlist.save());
    }
    EXPECT_EQ(readEntries("Gig.playlist"), (Strings{"Pop/song.kar", "b.mid", "a.mid"}));
    const std::string bytes = onDisk("Gig.playlist");
    EXPECT_EQ(bytes.rfind("<?xml", 0), 0u);
    EXPECT_NE(bytes.find("<integer>97532468</integer>"), std::string::npos);
}

TEST_F(PlaylistFileTest, PathExtensionIsComparedWithoutCaseAndMustBeTheLastOne)
{
    EXPECT_TRUE(ORVPlaylist::hasValidPathExtension("Gig.playlist"));
    EXPECT_TRUE(ORVPlaylist::hasValidPathExtension("/x/Gig.PLAYLIST"));
    EXPECT_FALSE(ORVPlaylist::hasValidPathExtension("Gig.playlist.bak"));
    EXPECT_FALSE(ORVPlaylist::hasValidPathExtension("Gig"));
}

// Starts each test from the state after a first launch: the list exists and names an empty
// Recently Played playlist.
class RecentlyPlayedTest : public PlaylistFileTest {
protected:
    void SetUp() override { RecentlyPlayed::createPlaylistIfNotExisting(); }
    Strings recent() const { return readEntries("Recently Played.playlist"); }
    // Gives song0.mid up to the song numbered count - 1, so an expected list shows at once which
    // end was cut.
    static Strings numbered(int count)
    {
        Strings out;
        for (int i = 0; i < count; ++i) out.push_back("song" + std::to_string(i) + ".mid");
        return out;
    }
};

TEST_F(RecentlyPlayedTest, KnownEntriesAreSwappedWithTheFrontOrTheEnd)
{
    struct Case {
        bool first;
        const char* path;
        Strings expected;
    };
    // A known song trades places with the first or last entry and the others stay: C to the front
    // of A B C D gives C B A D, B to the end gives A D C B. An unknown song is inserted and shifts
    // the rest; one already in place changes nothing.
    const Case cases[] = {
        {true, "C", {"C", "B", "A", "D"}},
        {false, "B", {"A", "D", "C", "B"}},
        {true, "E", {"E", "A", "B", "C", "D"}},
        {false, "E", {"A", "B", "C", "D", "E"}},
        {true, "A", {"A", "B", "C", "D"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Written anew for each case, as the one before has changed the order.
        writePlaylist("Recently Played.playlist", {"A", "B", "C", "D"});
        RecentlyPlayed::addFile(c.path, c.first);
        EXPECT_EQ(recent(), c.expected);
    }
}

TEST_F(RecentlyPlayedTest, AFullListDropsItsLastEntryInBothModes)
{
    const Strings full = numbered(100);
    writePlaylist("Recently Played.playlist", full);
    RecentlyPlayed::addFile("new.mid", true);
    // The limit is 100 entries: the new song takes the front and song99 falls off the end.
    Strings expected = full;
    expected.pop_back();
    expected.insert(expected.begin(), "new.mid");
    EXPECT_EQ(recent(), expected);

    writePlaylist("Recently Played.playlist", numbered(130));
    RecentlyPlayed::addFile("new.mid", false);
    // An overlong list is cut to the limit as well. Of 130 songs the first 99 remain and the new
    // one becomes the hundredth, so it is not itself cut off when added at the end.
    expected = numbered(99);
    expected.push_back("new.mid");
    EXPECT_EQ(recent(), expected);
}

// A song whose name is in another encoding (or holds a control character)
// is recorded in a file every XML reader takes, and read back as that song;
// one written raw by the program of before still reads.
TEST_F(RecentlyPlayedTest, ANameThatIsNoTextIsRecordedAsValidXmlAndReadBackAsItWas)
{
    // FF and FE never occur in UTF-8, and XML 1.0 does not allow the control character 07, so
    // neither name can be stored as it is.
    const std::string bad = "Pop/bad\xFF\xFEutf8.mid", bell = "bell\x07.mid";
    RecentlyPlayed::addFile("good.mid", true);
    RecentlyPlayed::addFile(bad, true);
    RecentlyPlayed::addFile(bell, true);
    EXPECT_EQ(xmlComplaint("Recently Played.playlist"), std::nullopt);
    EXPECT_EQ(recent(), (Strings{bell, bad, "good.mid"}));
    RecentlyPlayed::addFile(bad, true);
    // The song at position 1 trades places with the front. Had the stored form not matched the
    // name, there would be a fourth entry.
    EXPECT_EQ(recent(), (Strings{bad, bell, "good.mid"})) << "found again as the same song";

    WaitForPlaylistSaves();
    // Puts the raw bytes into the XML, which makes the file invalid for other readers though not
    // for this program.
    sandbox.writeFile("Library/Preferences/Recently Played.playlist",
                      "<plist version=\"1.0\"><dict><key>Files</key><array><string>" + bad +
                          "</string></array><key>Magic</key><integer>97532468</integer></dict></plist>");
    RecentlyPlayed::addFile("good.mid", true);
    EXPECT_EQ(recent(), (Strings{"good.mid", bad}));
    // The save after adding a song also rewrites the old raw entry in the valid form.
    EXPECT_EQ(xmlComplaint("Recently Played.playlist"), std::nullopt);
}

TEST_F(RecentlyPlayedTest, AnUnsafePathChangesNothing)
{
    RecentlyPlayed::addFile("../outside.mid", true);
    EXPECT_EQ(recent(), Strings{});
}

TEST_F(RecentlyPlayedTest, AMissingPlaylistFileIsMadeAgainAndADamagedOneLeftAsItIs)
{
    // Lost while the program runs: the next song played starts it again.
    WaitForPlaylistSaves();
    // Waiting first keeps a late save from bringing the file back after it is removed.
    fnd::FileManager::removeItem(prefs("Recently Played.playlist"));
    RecentlyPlayed::addFile("a.mid", true);
    RecentlyPlayed::addFile("b.mid", true);
    EXPECT_EQ(recent(), (Strings{"b.mid", "a.mid"}));

    // Lost while it did not run: the launch makes it again.
    WaitForPlaylistSaves();
    fnd::FileManager::removeItem(prefs("Recently Played.playlist"));
    RecentlyPlayed::createPlaylistIfNotExisting();
    EXPECT_EQ(recent(), Strings{});
    // The name was still in the list, so making the file again must not list it twice.
    EXPECT_EQ(listNames(), Strings{"Recently Played.playlist"});

    WaitForPlaylistSaves();
    sandbox.writeFile("Library/Preferences/Recently Played.playlist", "not a property list");
    RecentlyPlayed::addFile("a.mid", true);
    RecentlyPlayed::createPlaylistIfNotExisting();
    // Unlike a missing file, a damaged one is not made again, neither by adding a song nor by a
    // launch, so its content stays on the disk.
    EXPECT_EQ(onDisk("Recently Played.playlist"), "not a property list");
}

}  // namespace
