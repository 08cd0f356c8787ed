// Asked to end (its window closed, Ctrl+Q) with an edited song, the program
// settles the edits as "Save Edited File" says before it ends, and Cancel,
// or a save that fails, keeps it running with the edits.

#include "engine/EngineNotifications.h"
#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/shell/ShellFixture.h"

#include <cerrno>
#include <optional>

namespace {

// Puts the delegate's termination request through a table of settings, edit states, answers and
// write outcomes. loadEditedSong puts a song in the sandbox and marks it modified, askToEnd sends
// the request and keeps the callback's answer in reply, and questionButtons reads the alert on
// screen. An empty reply means that no answer has come yet, which tells a pending question from a
// refusal. The replaced write function outlasts a case, so it has to be put back before the next
// save.
class ClosingTest : public shelltest::ShellFixture {
protected:
    // A failed ASSERT leaves the test body before its own reset, so the write function is also put
    // back here.
    ~ClosingTest() override { fnd::SetWriteFunctionForTesting(nullptr); }
    void loadEditedSong()
    {
        const std::string song = sandbox.documents() + "/edited.mid";
        if (!fnd::FileManager::fileExists(song)) ASSERT_TRUE(fnd::FileManager::copyItem(writeSongOutside("edited.mid"), song));
        ASSERT_TRUE(delegate->mySynthEngine()->loadMidiFile(song, nullptr));
        SetSongModified(1);
    }
    // Asks the program to end as the window's close button does; its answer, once given.
    void askToEnd()
    {
        // Otherwise the answer from the previous case could pass for this one's.
        reply.reset();
        delegate->applicationShouldTerminate(ui::Application::shared(), [this](bool end) { reply = end; });
        ui().settle();
    }
    // The question's buttons in the order of their indexes.
    std::vector<std::string> questionButtons() const
    {
        std::vector<std::string> titles;
        auto alerts = ui().findAll([](const ui::View& v) { return dynamic_cast<const ui::AlertSurface*>(&v) != nullptr; });
        if (alerts.empty() || !ui().findByTitle("Save edits?")) return titles;
        for (ui::Button* b : dynamic_cast<ui::AlertSurface*>(alerts.front())->alertButtons()) titles.push_back(b->currentTitle());
        return titles;
    }
    std::optional<bool> reply;
};

TEST_F(ClosingTest, AnEditedSongIsSettledAsTheSettingSaysBeforeTheProgramEnds)
{
    struct Case {
        // By the rows below, 2 asks, 1 saves without asking and 0 ends without saving; an unedited
        // song ends unasked even under 2.
        int whenToSave;
        bool edited;
        const char* answer;   // "" when nothing is asked
        bool failingWrites;
        bool ends;
        size_t saves;
    } cases[] = {
        {2, true, "Cancel", false, false, 0},
        {2, true, "No", false, true, 0},
        {2, true, "Yes", false, true, 1},
        {2, true, "Yes", true, false, 0},
        {2, false, "", false, true, 0},
        {1, true, "", false, true, 1},
        {0, true, "", false, true, 0},
    };
    launch("iphone");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.whenToSave) + " " + c.answer + (c.failingWrites ? " failing" : ""));
        gWhenToSaveEditFile = c.whenToSave;
        loadEditedSong();
        // loadEditedSong has just set the flag to 1, so the unedited row must clear it after the
        // load.
        SetSongModified(c.edited ? 1 : 0);
        fndtest::NotificationRecorder saved(kUpdateFilesViewForFileAfterSaving);
        askToEnd();
        if (*c.answer) {
            EXPECT_EQ(reply, std::nullopt) << "the program waits for the answer";
            EXPECT_EQ(questionButtons(), (std::vector<std::string>{"Cancel", "No", "Yes"})) << "Cancel is the cancel button";
            // Writes start to fail once the question is up, so the failure hits the save that Yes
            // starts. The comma expression sets errno and returns -1, as a failing write does.
            if (c.failingWrites)
                fnd::SetWriteFunctionForTesting([](int, const void*, size_t) -> ssize_t { return errno = EROFS, -1; });
            ASSERT_TRUE(ui().pressAlertButton(c.answer));
            ui().settle();
        }
        // An empty reply equals neither true nor false, so a refusal has to arrive as an explicit
        // false.
        EXPECT_EQ(reply, c.ends);
        EXPECT_EQ(saved.count(), c.saves);
        if (!c.ends) EXPECT_TRUE(IsSongModified()) << "the edits stay with the running program";
        if (c.failingWrites) {
            EXPECT_TRUE(ui().pressAlertButton("OK")) << "the failed save says why";
            fnd::SetWriteFunctionForTesting(nullptr);
        }
        EXPECT_EQ(gSaveEditsAlertShowing, 0);
    }
}

} // namespace
