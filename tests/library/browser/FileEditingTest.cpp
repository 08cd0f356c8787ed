// The Files tab's editing: deleting, renaming, the new-folder and
// sequence-name questions with the names they take and refuse, and the bar
// buttons that come and go.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "library/FilesViewController.h"
#include "library/PlaylistStore.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "player/mixer/MyMIDISuperView.h"
#include "player/mixer/MyMixerScrollView.h"
#include "shell/AppSettings.h"
#include "songmodel/MidiFileProbe.h"
#include "support/foundation/FailingIo.h"

namespace browsertest {
namespace {

using Strings = std::vector<std::string>;

class FileEditingTest : public BrowserFixture {
protected:
    FileEditingTest() { gFileDisplayType = 0; }
    void edit() { ASSERT_TRUE(pressBarItem("Edit")); }
    bool exists(const std::string& relative) const { return fnd::FileManager::fileExists(docs(relative)); }
    // The delete control of a row in editing mode, then its Delete button.
    bool deleteRow(const std::string& text)
    {
        ui::TableViewCell* target = cell(text);
        if (!target) return false;
        const gfx::Rect frame = target->convertRectToView(target->bounds(), nullptr);
        ui().tap({frame.x() + ui::TableViewCell::kEditControlWidth / 2, frame.midY()});
        ui().settle();
        return ui().tapTitle("Delete");
    }
    // Two songs named Alpha and Bravo, listed by sequence name, Edit on and
    // Alpha's name question open, with nothing loaded before the tap.
    void askAlphasSequenceName()
    {
        song("a.mid", "Alpha");
        song("b.mid", "Bravo");
        gFileDisplayType = 1;
        launchOnDevice();
        edit();
        ASSERT_TRUE(tapRow("Alpha"));
    }
    std::string sequenceNameBytes(const std::string& relative) const
    {
        char name[100] = {};
        MidiFileInfo info;
        info.requested = kMidiInfoName;
        info.name = name;
        info.nameSize = sizeof name;
        return ScanMidiFileInfo(docs(relative).c_str(), info) ? std::string(name) : std::string();
    }
};

TEST_P(FileEditingTest, AFileGoesAtOnceAFolderAfterAQuestionAndNothingWhilePlaying)
{
    song("a.mid");
    song("b.mid", "", 200);
    song("Old/inside.mid");
    launchOnDevice();
    ASSERT_TRUE(tapRow("b.mid"));
    EXPECT_FALSE(barItem("Edit")->isEnabled()) << "nothing is edited while a song plays";
    engine().stop();
    EXPECT_TRUE(barItem("Edit")->isEnabled());
    edit();

    ASSERT_TRUE(deleteRow("a.mid"));
    EXPECT_FALSE(exists("a.mid"));
    EXPECT_EQ(rows(), (Strings{"B:b.mid", "O:Old/"}));
    ASSERT_TRUE(deleteRow("Old"));
    EXPECT_EQ(alert(), "Deleting a folder will delete all its content!");
    ASSERT_TRUE(ui().pressAlertButton("Cancel"));
    EXPECT_TRUE(exists("Old/inside.mid"));
    ASSERT_TRUE(deleteRow("Old"));
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    ui().settle();
    EXPECT_FALSE(exists("Old"));
    EXPECT_EQ(rows(), (Strings{"B:b.mid"}));
}

// Deleting the loaded song, or a folder that holds it, unloads it with its
// edits: no save afterwards, silent or answered, writes it back.
TEST_P(FileEditingTest, DeletingTheLoadedSongOrItsFolderUnloadsItAndNothingWritesItBack)
{
    struct Case {
        const char* song;    // the loaded song
        const char* row;     // the row deleted in Documents
        int whenToSave;
        const char* next;    // the song chosen then
    } cases[] = {
        {"a1.mid", "a1.mid", 1, "b1.mid"},
        {"a2.mid", "a2.mid", 2, "b2.mid"},
        {"F1/in.mid", "F1", 1, "b3.mid"},
        {"F2/in.mid", "F2", 2, "b4.mid"},
    };
    for (const Case& c : cases) song(c.song), song(c.next);
    launchOnDevice();
    gSelectionStartsPlayback = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.song);
        gWhenToSaveEditFile = c.whenToSave;
        const std::string folder = fnd::DeletingLastPathComponent(c.song);
        if (!folder.empty()) ASSERT_TRUE(tapRow(folder));
        ASSERT_TRUE(tapRow(fnd::LastPathComponent(c.song)));
        SetSongModified(1);
        root().navigationController()->popToRootViewController(false);
        ui().settle();
        edit();
        ASSERT_TRUE(deleteRow(c.row));
        if (!folder.empty()) ASSERT_TRUE(ui().pressAlertButton("OK"));
        ui().settle();
        EXPECT_FALSE(engine().isFileLoaded());
        EXPECT_EQ(engine().filename(), "No file selected");
        EXPECT_FALSE(IsSongModified()) << "the edits went with the song";
        ASSERT_TRUE(pressBarItem("Done"));
        ASSERT_TRUE(tapRow(c.next));
        EXPECT_EQ(alert(), "") << "nothing is left to ask about";
        EXPECT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), c.next);
        EXPECT_FALSE(exists(c.song));
        EXPECT_FALSE(exists(c.row));
    }
}

// A song another program deleted while it was loaded is not written back,
// nor a folder made again for it: the save says why and keeps the edits.
TEST_P(FileEditingTest, ASongDeletedByAnotherProgramIsNotWrittenBack)
{
    for (const char* gone : {"a.mid", "F"}) {
        SCOPED_TRACE(gone);
        const std::string loaded = std::string(gone) == "F" ? "F/in.mid" : gone;
        song(loaded);
        song("b.mid");
        launchOnDevice();
        gWhenToSaveEditFile = 1;
        gSelectionStartsPlayback = false;
        ASSERT_TRUE(engine().loadMidiFile(docs(loaded), &root()));
        SetSongModified(1);
        ASSERT_TRUE(fnd::FileManager::removeItem(docs(gone)));
        ASSERT_TRUE(tapRow("b.mid"));
        EXPECT_EQ(alert(), fnd::LastPathComponent(loaded) +
                               "|Not saved: the file is no longer in its folder (another program deleted or moved it).");
        EXPECT_FALSE(exists(gone));
        EXPECT_TRUE(IsSongModified());
        ASSERT_TRUE(ui().pressAlertButton("OK"));
        time.runMs(200);
        ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
        ASSERT_TRUE(ui().pressAlertButton("No"));
        ui().settle();
        EXPECT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), "b.mid");
        EXPECT_FALSE(exists(gone));
    }
}

// Edit stays on while a song opened from outside plays: its rows cannot be
// deleted then, and can again once it stops, without leaving Edit.
TEST_P(FileEditingTest, RowsInEditingOfferDeleteExactlyWhileNothingPlays)
{
    song("a.mid");
    song("b.mid", "", 200);
    launchOnDevice();
    edit();
    auto deletable = [this] {
        ui().settle();
        return cell("a.mid")->editingStyle() == ui::TableViewCellEditingStyle::Delete;
    };
    ASSERT_TRUE(deletable());
    ASSERT_TRUE(engine().loadMidiFile(docs("b.mid"), nullptr));
    engine().pauseContinue();
    ASSERT_TRUE(engine().isPlaying());
    EXPECT_FALSE(deletable());
    engine().stop();
    EXPECT_TRUE(deletable());
    EXPECT_TRUE(top().tableView()->isEditing());
}

TEST_P(FileEditingTest, ARenameCleansTheNameKeepsTheExtensionAndNeverReplaces)
{
    song("song.mid");
    song("taken.mid");
    launchOnDevice();
    struct Case {
        std::string typed;
        std::string alert;    // "" when the rename goes through
        std::string result;   // the song's name afterwards
    } cases[] = {
        {"Best: Of", "", "Best- Of.mid"},
        {"new.kar", "", "new.mid"},
        {".hidden", "", "-hidden.mid"},
        {"a/b", "", "a-b.mid"},
        {"", "You must type at least one character.", "a-b.mid"},
        {"   ", "A file name can not contain white space only. Please use another file name.", "a-b.mid"},
        {std::string(252, 'x'), "A file name can not be longer than 255 bytes. Please use a shorter file name.", "a-b.mid"},
        {"taken", "File exists, select another name.", "a-b.mid"},
        {"Song", "", "Song.mid"},
    };
    std::string current = "song.mid";
    edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(tapRow(current));
        EXPECT_EQ(alert(), "Rename file|Enter a new file name.");
        // The question opens with the name, ready to be edited at its end.
        ui::TextField* field = ui().alertField(0);
        ASSERT_TRUE(field);
        EXPECT_EQ(field->text(), fnd::DeletingPathExtension(current));
        EXPECT_EQ(field->caretPosition(), field->text().size());
        ASSERT_TRUE(answerAlert(c.typed, "OK"));
        time.runMs(200);
        EXPECT_EQ(alert(), c.alert);
        if (!c.alert.empty()) ui().pressAlertButton("OK");
        EXPECT_TRUE(exists(c.result));
        EXPECT_TRUE(exists("taken.mid"));
        current = c.result;
    }
    EXPECT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), "Song.mid") << "the renamed song is loaded from its new name";
    EXPECT_EQ(rows(), (Strings{"S:Song.mid", "T:taken.mid"}));
}

TEST_P(FileEditingTest, ANewFolderTakesACleanedFreeName)
{
    song("taken");
    launchOnDevice();
    struct Case {
        std::string typed;
        std::string alert;
        std::string made;
    } cases[] = {
        {".hidden", "", "_hidden"},
        {"a/b", "", "a_b"},
        {" .spaced ", "", "_spaced"},
        {"", "You must name the new folder.", ""},
        {" \t ", "A folder name can not contain white space only. Please use another folder name.", ""},
        {std::string(256, 'f'), "A folder name can not be longer than 255 bytes. Please use a shorter folder name.", ""},
        {"taken", "taken|This folder name is already taken. Please use another folder name.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        edit();
        ASSERT_TRUE(pressBarItem(ui::Device::current().isPad() ? "New Folder" : "Folder"));
        EXPECT_EQ(alert(), "New Folder|Enter a name for this folder.");
        ASSERT_TRUE(answerAlert(c.typed, "OK"));
        EXPECT_EQ(alert(), c.alert);
        if (!c.alert.empty()) {
            ui().pressAlertButton("OK");
            ASSERT_TRUE(pressBarItem("Done"));
        } else {
            EXPECT_TRUE(fnd::FileManager::isDirectory(docs(c.made)));
            EXPECT_FALSE(top().tableView()->isEditing()) << "the list leaves editing";
        }
        time.runMs(200);
    }
    EXPECT_EQ(rows(), (Strings{"A:a_b/", "T:taken", "#:_hidden/", "#:_spaced/"}));
}

TEST_P(FileEditingTest, ASequenceNameIsSavedInTheSongsCharacterSetAndReadBack)
{
    song("Blue Moon.mid", "Old");
    song("other.mid");
    gFileDisplayType = 1;
    launchOnDevice();
    gCharacterEncoding = 6;   // Cyrillic (Windows)
    edit();
    ASSERT_TRUE(tapRow("Old"));
    EXPECT_EQ(alert(), "Edit Sequence Name|\"Blue Moon.mid\"");
    ASSERT_TRUE(ui().alertField(0));
    EXPECT_EQ(ui().alertField(0)->text(), "Old") << "the question opens with the name it edits";
    ASSERT_TRUE(answerAlert("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "OK"));   // "Привет"
    time.runMs(200);
    EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "\xCF\xF0\xE8\xE2\xE5\xF2") << "written in Windows-1251";
    EXPECT_EQ(engine().filename(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_NE(cell("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), nullptr) << "read back into the list";

    ASSERT_TRUE(tapRow("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
    ASSERT_TRUE(ui().pressAlertButton("Use file name"));
    time.runMs(200);
    EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "Blue Moon");

    // A letter the set lacks would be saved as "?": the edit is refused and nothing is written.
    gCharacterEncoding = 0;   // English (Windows Latin 1)
    for (const char* typed : {"\xE6\x97\xA5", "rv\xC3\xADzt\xC5\x91r"}) {   // "日", "rvíztőr"
        SCOPED_TRACE(typed);
        ASSERT_TRUE(tapRow("Blue Moon"));
        const auto questionsOK = ui().alertButtonColor("OK");
        ASSERT_TRUE(questionsOK);
        ASSERT_TRUE(answerAlert(typed, "OK"));
        EXPECT_EQ(alert(), fnd::Localized("Text_encoding_failed"));
        // Its OK, which Return presses, is drawn as the question's OK and every alert's.
        EXPECT_EQ(ui().boldAlertButtons(), Strings{"OK"});
        EXPECT_EQ(ui().alertButtonColor("OK"), questionsOK);
        ASSERT_TRUE(ui().pressAlertButton("OK"));
        time.runMs(200);
        EXPECT_EQ(alert(), "Edit Sequence Name|\"Blue Moon.mid\"") << "asked again";
        ASSERT_TRUE(ui().alertField(0));
        EXPECT_EQ(ui().alertField(0)->text(), typed) << "with what was typed";
        ASSERT_TRUE(ui().pressAlertButton("Cancel"));
        time.runMs(200);
        EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "Blue Moon");
    }
    ASSERT_TRUE(tapRow("Blue Moon"));
    ASSERT_TRUE(answerAlert(std::string(200, 'x'), "OK"));
    EXPECT_EQ(alert(), "Failed to get the text.\nThe text is probably too long.");
}

// With "Ask First" a lowered fader waits for the question. A sequence name
// typed meanwhile changes the file by the name alone, and the "No" asked
// later still keeps the fader out of it.
TEST_P(FileEditingTest, ASequenceNameChangesTheFileByTheNameAloneAndTheQuestionStillDecidesTheRest)
{
    const std::string path = song("song.mid", "Old");
    song("other.mid");
    gFileDisplayType = 1;
    gWhenToSaveEditFile = 2;
    launchOnDevice();
    ASSERT_TRUE(tapRow("Old"));
    engine().stop();
    std::string renamed;
    ASSERT_TRUE(fnd::ReadWholeFile(path, renamed));
    const size_t name = renamed.find("\xFF\x03\x03Old");
    ASSERT_NE(name, std::string::npos);
    renamed.replace(name + 3, 3, "New");

    auto* volume = dynamic_cast<MyMIDISuperView*>(ui().findByTag(MixerTag(MixerRow::Volume, 0)));
    ASSERT_NE(volume, nullptr);
    volume->setModelValue(40);
    ASSERT_TRUE(IsSongModified());
    edit();
    ASSERT_TRUE(tapRow("Old"));
    ASSERT_TRUE(answerAlert("New", "OK"));
    time.runMs(200);
    EXPECT_EQ(alert(), "");
    std::string bytes;
    ASSERT_TRUE(fnd::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, renamed) << "the name, and nothing but the name";
    EXPECT_TRUE(IsSongModified()) << "the fader is still to be asked about";
    EXPECT_NE(cell("New"), nullptr);

    ASSERT_TRUE(pressBarItem("Done"));
    ASSERT_TRUE(tapRow("other.mid"));
    EXPECT_EQ(alert(), "MIDI file has changed.|Save edits?");
    ASSERT_TRUE(ui().pressAlertButton("No"));
    ui().settle();
    EXPECT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), "other.mid");
    ASSERT_TRUE(fnd::ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, renamed) << "\"No\" kept the fader change out of the file";
}

TEST_P(FileEditingTest, ASequenceNameThatCannotBeSavedSaysWhatHappened)
{
    const std::string path = song("Blue Moon.mid", "Old");
    gFileDisplayType = 1;
    launchOnDevice();
    edit();
    ASSERT_TRUE(tapRow("Old"));
    // The full disk is the song's alone: what the tap put in Recently Played lands first.
    WaitForPlaylistSaves();
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    const bool answered = answerAlert("New", "OK");
    fnd::SetWriteFunctionForTesting(nullptr);
    ASSERT_TRUE(answered);
    EXPECT_EQ(alert(), "Blue Moon.mid|Failed saving file.\ncannot write \"" + path + "\": No space left on device");
    ASSERT_TRUE(ui().pressAlertButton("OK"));
    time.runMs(200);
    EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "Old");
    EXPECT_NE(cell("Old"), nullptr) << "the list shows the name the file has";
}

TEST_P(FileEditingTest, TheFirstRowTakesASequenceNameWhileNothingIsLoaded)
{
    ASSERT_NO_FATAL_FAILURE(askAlphasSequenceName());
    ASSERT_TRUE(answerAlert("Amber", "OK"));
    time.runMs(200);
    EXPECT_EQ(alert(), "");
    EXPECT_EQ(sequenceNameBytes("a.mid"), "Amber");
}

// The question is modal, but a media key or a song opened from outside can
// still load another song under it: the typed name is for the song it names.
TEST_P(FileEditingTest, ASequenceNameNeverGoesIntoASongLoadedWhileItWasTyped)
{
    ASSERT_NO_FATAL_FAILURE(askAlphasSequenceName());
    ASSERT_TRUE(engine().loadMidiFile(docs("b.mid"), nullptr));
    ASSERT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), "b.mid");
    ASSERT_TRUE(answerAlert("Amber", "OK"));
    time.runMs(200);
    EXPECT_EQ(alert(), "a.mid|" + fnd::Localized("Another song was loaded while the name was edited. The sequence name was not saved."));
    EXPECT_EQ(sequenceNameBytes("a.mid"), "Alpha");
    EXPECT_EQ(sequenceNameBytes("b.mid"), "Bravo");
}

// A tap in Edit mode asked "Save edits?" first: the answer loads the song
// without playing it and then asks for its new name, as the tap would have.
TEST_P(FileEditingTest, ATapThatAskedToSaveEditsStillOpensTheNameQuestion)
{
    song("a.mid");
    song("b.mid");
    launchOnDevice();
    gSelectionStartsPlayback = true;
    gWhenToSaveEditFile = 2;
    edit();
    struct Case {
        int displayType;
        std::string question;
    } cases[] = {
        {0, "Rename file|Enter a new file name."},
        {1, "Edit Sequence Name|\"b.mid\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.displayType);
        gFileDisplayType = c.displayType;
        ASSERT_TRUE(tapRow("a.mid"));
        ASSERT_TRUE(ui().pressAlertButton("Cancel"));
        SetSongModified(1);
        ASSERT_TRUE(tapRow("b.mid"));
        ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
        ASSERT_TRUE(ui().pressAlertButton("No"));
        ui().settle();
        EXPECT_EQ(fnd::LastPathComponent(engine().pathToCurrentFile()), "b.mid");
        EXPECT_FALSE(engine().isPlaying()) << "a song chosen to be renamed is not played";
        EXPECT_EQ(alert(), c.question);
        ASSERT_TRUE(ui().pressAlertButton("Cancel"));
    }
}

TEST_P(FileEditingTest, EditsDuringASearchChangeTheSongTappedAmongTheResults)
{
    // In the folder's own list Bach.mid stands where Blue.mid stands among the
    // results of "blue": first of its section, by file and by sequence name.
    struct Case {
        int displayType;
        std::string tapped;
        std::string button;
        std::string typed;
        std::string blueAfter;   // Blue's file name, or its sequence name
        Strings results;         // "blue" found again once the list is read again
    } cases[] = {
        {0, "Blue.mid", "OK", "Green", "Green.mid", {}},
        {2, "(Sea) - Blue.mid", "OK", "Sky", "Sky", {"(Sky) - Blue.mid"}},
        {2, "(Sea) - Blue.mid", "Use file name", "", "Blue", {"(Blue) - Blue.mid"}},
    };
    auto entryNamed = [this](const std::string& name) -> std::shared_ptr<NamePlusAdd> {
        for (int s = 0; s < top().filesDataModel()->numSections(); ++s)
            for (const auto& entry : top().fileArrayForTableView(*top().tableView(), s))
                if (entry->fileName() == name) return entry;
        return nullptr;
    };
    gSearchInEveryFolder = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " " + c.typed);
        const auto left = fnd::FileManager::contentsOfDirectory(docs());
        for (const std::string& name : left.value_or(Strings{})) fnd::FileManager::removeItem(docs(name));
        song("Bach.mid", "Salt");
        song("Blue.mid", "Sea");
        gFileDisplayType = c.displayType;
        launchOnDevice();
        ASSERT_TRUE(pressBarItem("Search"));
        ASSERT_TRUE(ui().typeInSearchBar("blue"));
        edit();
        ASSERT_TRUE(tapRow(c.tapped));
        if (c.button == "OK") {
            ASSERT_TRUE(answerAlert(c.typed, "OK"));
        } else {
            ASSERT_TRUE(ui().pressAlertButton(c.button));
        }
        // The song in the tapped row's place in the folder's list keeps its names.
        const auto bach = entryNamed("Bach.mid");
        EXPECT_TRUE(bach);
        if (bach && c.displayType != 0) EXPECT_EQ(bach->sequenceName(), "Salt");
        time.runMs(200);
        EXPECT_EQ(alert(), "");
        ASSERT_TRUE(top().isSearching());
        EXPECT_EQ(ui().searchBar()->text(), "blue");
        EXPECT_EQ(searchResults(), c.results) << "the search stays applied";
        EXPECT_EQ(sequenceNameBytes("Bach.mid"), "Salt");
        if (c.displayType == 0) {
            EXPECT_TRUE(exists(c.blueAfter));
            EXPECT_FALSE(exists("Blue.mid"));
        } else {
            EXPECT_EQ(sequenceNameBytes("Blue.mid"), c.blueAfter);
        }
    }
}

// A search's results show under its field: the list beneath keeps its place
// while they show, so that the field never scrolls out of sight above
// results that still stand filtered.
TEST_P(FileEditingTest, TheSearchFieldShowsWhileItsFilterApplies)
{
    song("Bach.mid");
    song("Blue.mid");
    for (int i = 10; i < 40; ++i) song("Hymn " + std::to_string(i) + ".mid");
    gSearchInEveryFolder = false;
    gFileDisplayType = 2;   // the renamed song moves to the end of the list, "(Sea)" under S
    launchOnDevice();
    ui::TableView& list = *top().tableView();
    auto fieldInSight = [&] {
        const auto bar = ui().searchBar();
        if (!bar || !top().isSearching()) return false;
        const gfx::Rect field = bar->convertRectToView(bar->bounds(), nullptr);
        return list.convertRectToView(list.bounds(), nullptr).contains(field.center());
    };
    ASSERT_TRUE(pressBarItem("Search"));
    ASSERT_TRUE(ui().typeInSearchBar("blue"));
    edit();
    ASSERT_TRUE(tapRow("Blue.mid"));
    ASSERT_TRUE(answerAlert("Sea", "OK"));
    time.runMs(200);   // the folder is read again behind the blocking view
    ASSERT_TRUE(pressBarItem("Done"));
    ui().settle();
    EXPECT_EQ(searchResults(), Strings{"(Sea) - Blue.mid"}) << "the filter still applies";
    EXPECT_TRUE(fieldInSight()) << "and its field shows";

    // The next song is chosen in the list beneath while the field waits for text.
    ASSERT_TRUE(ui().typeInSearchBar(""));
    for (int i = 0; i < 4; ++i) ui().pressKey({ui::Key::Backspace});
    ui().settle();
    ASSERT_EQ(ui().searchBar()->text(), "");
    ASSERT_TRUE(engine().loadNextMidiFile());
    ui().settle();
    EXPECT_TRUE(fieldInSight());
    ASSERT_TRUE(ui().pressSearchCancel());
    ui().settle();
    const auto selected = list.indexPathsForSelectedRows();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_TRUE(list.bounds().intersects(list.rectForRowAtIndexPath(selected.front())))
        << "once the search ends the list shows its current row";
}

TEST_P(FileEditingTest, TheBarButtonsFollowTheStateAndTheInstalledActions)
{
    launchOnDevice();
    auto titles = [&](bool left) {
        Strings out;
        ui::NavigationItem& item = top().navigationItem();
        for (const auto& b : left ? item.leftBarButtonItems() : item.rightBarButtonItems()) out.push_back(b->displayTitle());
        return out;
    };
    auto fromEdge = [&] {
        ui().settle();
        return uitest::UiDriver::rightBarTitlesFromEdge(top().navigationItem());
    };
    EXPECT_EQ(fromEdge(), (Strings{"Edit", "Search"}));
    const Strings importExport{"\xE2\x96\xA4", "\xE2\x86\x91"};
    EXPECT_EQ(titles(true), isPhone() ? importExport : (Strings{"+", importExport[0], importExport[1]}))
        << "the program's own buttons: the phone's default leaves out add to playlist";
    edit();
    EXPECT_EQ(fromEdge(), isPhone() ? (Strings{"Done", "Folder", "Move"}) : (Strings{"Done", "New Folder", "Move Songs"}));
    ASSERT_TRUE(pressBarItem("Done"));

    int calls = 0;
    auto count = [&calls](FilesViewController&) { ++calls; };
    FilesViewController::setLeftBarActions({count, count, count});
    struct Case {
        int flags;
        size_t buttons;
    } cases[] = {{6, 2}, {7, 3}, {1, 1}, {9, 3}};
    for (const Case& c : cases) {
        gFilesLeftNavBarDisplayFlags = c.flags;
        top().configureLeftNavigationBarButtons();
        EXPECT_EQ(titles(true).size(), c.buttons) << c.flags;
    }
    // Adding and exporting need a song chosen; importing does not.
    auto left = top().navigationItem().leftBarButtonItems();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left[0]->tag(), kFilesAddToPlaylistButtonTag);
    EXPECT_FALSE(left[0]->isEnabled());
    EXPECT_EQ(left[1]->tag(), kFilesImportButtonTag);
    EXPECT_TRUE(left[1]->isEnabled());
    EXPECT_FALSE(left[2]->isEnabled());
    ui().settle();
    ASSERT_TRUE(pressBarItem(left[1]->displayTitle()));
    EXPECT_EQ(calls, 1);
    FilesViewController::setLeftBarActions({});
}

ORV_BROWSER_DEVICES(FileEditingTest);

} // namespace
} // namespace browsertest
