// The loaded song moved by the program itself (the move picker, a folder
// above it renamed, the song renamed) stays loaded as the same file under its
// new path, edits and all: "Save edits?" writes them there and makes nothing
// where it was, and an open list that holds it now has it as its current row.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "library/BrowserSongChoice.h"
#include "library/FilesViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/SongStore.h"

namespace browsertest {
namespace {

constexpr int kEditedTranspose = 3;

class LoadedSongMovesTest : public BrowserFixture {
protected:
    LoadedSongMovesTest()
    {
        gFileDisplayType = 0;
        gWhenToSaveEditFile = 2;
        gSelectionStartsPlayback = false;
    }
    void loadAndEdit(const std::string& name)
    {
        ASSERT_TRUE(tapRow(name));
        gCurrentSong->transpose = kEditedTranspose;
        SetSongModified(1);
    }
    // The song is loaded from where it is now, its edits still unsaved.
    void expectLoadedFrom(const std::string& relative)
    {
        EXPECT_EQ(engine().pathToCurrentFile(), docs(relative));
        EXPECT_TRUE(engine().isFileLoaded());
        EXPECT_TRUE(IsSongModified()) << "the edits stay loaded";
    }
    // Another song tapped and the edits saved: they are in the moved file,
    // and nothing is made at the old place.
    void expectSavedByLoading(const std::string& other, const std::string& moved, const std::string& was)
    {
        ASSERT_TRUE(tapRow(other));
        ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
        ASSERT_TRUE(ui().pressAlertButton("Yes"));
        ui().settle();
        EXPECT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), other);
        EXPECT_FALSE(fnd::FileManager::fileExists(docs(was)));
        ASSERT_TRUE(engine().loadMidiFile(docs(moved), nullptr));
        EXPECT_EQ(gFileTranspose, kEditedTranspose);
    }
    void popToRoot()
    {
        mainScreen().filesNavigationController()->popToRootViewController(false);
        ui().settle();
    }
};

TEST_P(LoadedSongMovesTest, TheMovePickerTakesTheLoadedSongWithItsEdits)
{
    song("edited.mid");
    song("Pop/other.mid");
    launchOnDevice();
    loadAndEdit("edited.mid");
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(moveWithPicker({"edited.mid"}, "Pop"));
    ASSERT_TRUE(fnd::FileManager::fileExists(docs("Pop/edited.mid")));
    expectLoadedFrom("Pop/edited.mid");
    EXPECT_EQ(ChooseBrowserSong(top()).fullPath, docs("Pop/edited.mid")) << "the list it went to has it as its current row";
    expectSavedByLoading("other.mid", "Pop/edited.mid", "edited.mid");
}

TEST_P(LoadedSongMovesTest, ARenamedFolderTakesTheLoadedSongWithItsEdits)
{
    song("Pop/edited.mid");
    song("Pop/other.mid");
    launchOnDevice();
    ASSERT_TRUE(tapRow("Pop"));
    loadAndEdit("edited.mid");
    popToRoot();
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(tapRow("Pop"));
    ASSERT_TRUE(answerAlert("Rock", "OK"));
    ui().advanceMs(300);
    ASSERT_TRUE(pressBarItem("Done"));
    ASSERT_TRUE(fnd::FileManager::fileExists(docs("Rock/edited.mid")));
    ASSERT_TRUE(tapRow("Rock"));
    expectLoadedFrom("Rock/edited.mid");
    expectSavedByLoading("other.mid", "Rock/edited.mid", "Pop/edited.mid");
}

TEST_P(LoadedSongMovesTest, ARenamedSongKeepsItsEditsAndShowsItsNewName)
{
    song("edited.mid");
    song("other.mid");
    launchOnDevice();
    loadAndEdit("edited.mid");
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(tapRow("edited.mid"));
    ASSERT_TRUE(answerAlert("renamed", "OK"));
    ui().advanceMs(300);
    EXPECT_EQ(alert(), "") << "nothing asks: the song stays loaded";
    expectLoadedFrom("renamed.mid");
    EXPECT_EQ(engine().filename(), "renamed.mid");
    ASSERT_TRUE(pressBarItem("Done"));
    expectSavedByLoading("other.mid", "renamed.mid", "edited.mid");
}

// Another song came in while the rename question was open: the rename
// changes the file and leaves that song loaded, edits and all.
TEST_P(LoadedSongMovesTest, ARenameOfAnotherSongLeavesTheLoadedOneWithItsEdits)
{
    song("edited.mid");
    song("other.mid");
    launchOnDevice();
    ASSERT_TRUE(pressBarItem("Edit"));
    ASSERT_TRUE(tapRow("other.mid"));
    ASSERT_EQ(alert(), "Rename file|Enter a new file name.");
    ASSERT_TRUE(ui::Application::shared().openFile(docs("edited.mid")));
    ui().settle();
    ASSERT_EQ(engine().pathToCurrentFile(), docs("edited.mid"));
    gCurrentSong->transpose = kEditedTranspose;
    SetSongModified(1);
    ASSERT_TRUE(answerAlert("renamed", "OK"));
    ui().advanceMs(300);
    EXPECT_TRUE(fnd::FileManager::fileExists(docs("renamed.mid")));
    EXPECT_EQ(alert(), "");
    expectLoadedFrom("edited.mid");
    EXPECT_EQ(gCurrentSong->transpose, kEditedTranspose);
    ASSERT_TRUE(pressBarItem("Done"));
    expectSavedByLoading("renamed.mid", "edited.mid", "no-such.mid");
}

ORV_BROWSER_DEVICES(LoadedSongMovesTest);

} // namespace
} // namespace browsertest
