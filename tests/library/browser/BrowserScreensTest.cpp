// The Files tab drawn on every device and orientation, as PNG files (in
// $ORV_BINARY_DIR/screens/files, else /tmp/screens/files) to be looked at,
// with what must hold in each picture checked: the rows and their Delete
// button keep clear of the section index, whose letters never cross; the
// "Save edits?" question fits.

#include "BrowserFixture.h"

#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "library/FilesViewController.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <utility>

namespace browsertest {
namespace {

// The tests here are TEST_F and choose their device with launch(). They must not use
// launchOnDevice() or isPhone(), which read GetParam(), a value that exists only in a TEST_P.
class BrowserScreensTest : public BrowserFixture {
protected:
    BrowserScreensTest() { gDisplayBPMKeySignature = 3; }

    // Folders that already exist are kept, so a new run writes over the pictures of the last one.
    // A folder that cannot be made throws and fails the test.
    static std::string folderForPictures()
    {
        const char* build = std::getenv("ORV_BINARY_DIR");
        const std::string folder = std::string(build ? build : "/tmp") + "/screens/files";
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The left edge of the index strip, in the table's coordinates.
    static float indexLeft(const ui::TableView& table)
    {
        return table.bounds().maxX() - ui::TableView::kSectionIndexWidth;
    }
    // Converted to the table's coordinates, so that it can be compared with indexLeft() however
    // deeply the view is nested.
    static float right(const ui::View& v, const ui::TableView& table)
    {
        return v.convertRectToView(v.bounds(), &table).maxX();
    }
    // Needs a list with an index. The ASSERT leaves only this helper when there is none; the
    // failure is recorded and the calling test carries on.
    void expectIndexClear(ui::TableView& table)
    {
        const auto shown = table.shownSectionIndex();
        ASSERT_FALSE(shown.empty());
        // Rounded up, so each letter must have room for a full line of the index font and not a
        // fraction less.
        const float line = std::ceil(gfx::Font::boldSystemFont(11).lineHeight());
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_GE(shown[i].frame.height(), line) << shown[i].text;
            if (i > 0) {
                // The 0.01 allows for float rounding: after a letter that ends at 20, one starting
                // at 19.995 passes and one at 19.98 fails.
                EXPECT_GE(shown[i].frame.y(), shown[i - 1].frame.maxY() - 0.01f) << shown[i].text;
            }
        }
        for (const auto& cell : table.visibleCells()) {
            SCOPED_TRACE(cell->accessibilityTitle());
            EXPECT_LE(right(cell->contentView(), table), indexLeft(table));
            // An empty frame means that the row has no accessory mark, so there is nothing to
            // compare.
            const gfx::Rect mark = cell->accessoryFrame();
            if (!mark.isEmpty()) {
                EXPECT_LE(cell->convertRectToView(mark, &table).maxX(), indexLeft(table));
            }
        }
    }
};

TEST_F(BrowserScreensTest, TheListAndItsEditingOnEveryDeviceAndOrientation)
{
    // Written once and shown by all eight launches below, four devices in two orientations each.
    // The different initials give the index several letters to lay out.
    for (const char* name : {"Pop", "Rock", "Tango"}) folder(name);
    // "Offer<RLO>3pm.mid" would read as "Offerdim.mp3".
    for (const char* name : {"Alpha.mid", "Blue Moon.kar", "Cello Suite.mid", "Delta.mid", "Offer\xE2\x80\xAE" "3pm.mid",
                             "Zebra.mid", "1999.mid"})
        song(name);
    const std::string pictures = folderForPictures();
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"})
        for (bool portrait : {false, true}) {
            const std::string stem = pictures + "/" + device + (portrait ? "-portrait" : "-landscape");
            SCOPED_TRACE(stem);
            launch(device, portrait);
            // Fetched after the launch and used only within this round, as the next round launches
            // again.
            ui::TableView& table = *root().tableView();
            EXPECT_TRUE(ui().renderPNG(stem + "-list.png"));
            expectIndexClear(table);

            ASSERT_TRUE(pressBarItem("Edit"));
            ui::TableViewCell* row = cell("Alpha.mid");
            ASSERT_TRUE(row);
            // Taps the middle of the edit control at the row's left end, by coordinates. tapRow()
            // would hit the content, which in Edit mode asks for a new name instead of offering
            // Delete.
            ui().tap(row->convertPointToView({ui::TableViewCell::kEditControlWidth / 2, row->bounds().height() / 2}, nullptr));
            ASSERT_TRUE(row->showingDeleteConfirmation());
            EXPECT_TRUE(ui().renderPNG(stem + "-editing.png"));
            ui::View* remove = ui().findByTitle("Delete");
            ASSERT_TRUE(remove);
            EXPECT_LE(right(*remove, table), indexLeft(table));
            EXPECT_TRUE(ui().isOnTop(*remove)) << "nothing is drawn over the Delete button";
            // Checked a second time because the edit control and the Delete button change how the
            // row is laid out.
            expectIndexClear(table);
            ASSERT_TRUE(pressBarItem("Done"));
        }
}

// "Save edits?" (the same question on a tap and at the end of the program)
// shows the button Return presses, Yes, as the default, and its three
// buttons fit in the box, which fits on the screen.
TEST_F(BrowserScreensTest, TheSaveEditsQuestionShowsYesAsItsDefaultOnEveryDevice)
{
    song("edited.mid");
    song("other.mid");
    const std::string pictures = folderForPictures();
    for (const char* device : {"ipad", "iphone"})
        for (bool portrait : {false, true}) {
            const std::string stem = pictures + "/" + device + (portrait ? "-portrait" : "-landscape");
            SCOPED_TRACE(stem);
            launch(device, portrait);
            gWhenToSaveEditFile = 2;
            ASSERT_TRUE(tapRow("edited.mid"));
            engine().stop();
            // Marks the song as edited without a real edit. It has to follow the tap above, which
            // loads the song that the mark is for.
            SetSongModified(1);
            // The two ways to reach the question, asked one after the other in the same launch.
            // The reply to the quit request is ignored, since only the picture matters here.
            const std::pair<const char*, std::function<void()>> questions[] = {
                {"-save-edits.png", [&] { tapRow("other.mid"); }},
                {"-quit-save-edits.png",
                 [&] { delegate->applicationShouldTerminate(ui::Application::shared(), [](bool) {}); }},
            };
            for (const auto& [name, ask] : questions) {
                ask();
                ASSERT_EQ(alert(), "MIDI file has changed.|Save edits?");
                EXPECT_TRUE(ui().renderPNG(stem + name));
                EXPECT_EQ(ui().boldAlertButtons(), std::vector<std::string>{"Yes"});
                auto* box = ui().findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v); }).front();
                const gfx::Rect onScreen = box->convertRectToView(box->bounds(), nullptr);
                // The intersection equals the box only when the box lies wholly inside the window;
                // one that starts 10 points above the top would lose that part and differ.
                EXPECT_EQ(onScreen.intersection(ui().window().bounds()), onScreen);
                for (ui::Button* button : dynamic_cast<ui::AlertSurface*>(box)->alertButtons()) {
                    ui::Label& title = *button->titleLabel();
                    // The title's width is rounded up before the comparison: 40.2 counts as 41 and
                    // does not fit a button 40.5 wide.
                    EXPECT_LE(std::ceil(title.sizeThatFits({0, 0}).width), button->bounds().width()) << title.text();
                }
                // Escape closes the question and must leave the song marked as edited, or the
                // second way of asking would bring up no question.
                ASSERT_TRUE(ui().pressKey({ui::Key::Escape}));
                ui().settle();
            }
        }
}

} // namespace
} // namespace browsertest
