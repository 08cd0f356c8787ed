// The Files tab's editing: deleting, renaming, the new-folder and
// sequence-name questions with the names they take and refuse, and the bar
// buttons that come and go.

#include "BrowserFixture.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "library/FilesViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationItem.h"
#include "shell/AppSettings.h"
#include "songmodel/MidiFileProbe.h"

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
    ASSERT_TRUE(answerAlert("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "OK"));   // "Привет"
    time.runMs(200);
    EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "\xCF\xF0\xE8\xE2\xE5\xF2") << "written in Windows-1251";
    EXPECT_EQ(engine().filename(), "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
    EXPECT_NE(cell("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), nullptr) << "read back into the list";

    ASSERT_TRUE(tapRow("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
    ASSERT_TRUE(ui().pressAlertButton("Use file name"));
    time.runMs(200);
    EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "Blue Moon");

    ASSERT_TRUE(tapRow("Blue Moon"));
    ASSERT_TRUE(answerAlert("\xE6\x97\xA5", "OK"));   // a letter the set lacks becomes "?"
    time.runMs(200);
    EXPECT_EQ(sequenceNameBytes("Blue Moon.mid"), "?");
    ASSERT_TRUE(tapRow("?"));
    ASSERT_TRUE(answerAlert(std::string(200, 'x'), "OK"));
    EXPECT_EQ(alert(), "Failed to get the text.\nThe text is probably too long.");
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
