// With nowhere to ask (no window, or a window without its screens), unsaved
// edits stand in nobody's way: the request goes on at once, and nothing asks
// or saves again and again behind it.

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/UnsavedEdits.h"
#include "support/foundation/FailingIo.h"
#include "support/shell/ShellFixture.h"

namespace {

class UnsavedEditsTest : public shelltest::ShellFixture {
protected:
    ~UnsavedEditsTest() override { fnd::SetWriteFunctionForTesting(nullptr); }
};

TEST_F(UnsavedEditsTest, WithNowhereToAskARequestGoesOnAtOnce)
{
    launch("iphone");
    const std::string song = sandbox.documents() + "/edited.mid";
    ASSERT_TRUE(fnd::FileManager::copyItem(writeSongOutside("edited.mid"), song));
    ASSERT_TRUE(delegate->mySynthEngine()->loadMidiFile(song, nullptr));
    const auto screens = delegate->window()->rootViewController();
    delegate->window()->setRootViewController(nullptr);

    // Under Always the save fails, so that only a question could settle the edits.
    fnd::SetWriteFunctionForTesting(&fndtest::DiskFullWrite);
    for (int whenToSave : {2, 1}) {
        SCOPED_TRACE(whenToSave);
        gWhenToSaveEditFile = whenToSave;
        SetSongModified(1);
        // As a list's row does: told it may go on, it asks again for the next song.
        int told = 0;
        std::function<void(bool)> askAgain = [&](bool) {
            if (++told < 5) SettleUnsavedEdits(1, askAgain);
        };
        EXPECT_TRUE(SettleUnsavedEdits(1, askAgain));
        time.advanceMs(1000);
        ui().settle();
        EXPECT_EQ(told, 0) << "nothing waits for an answer";
        EXPECT_EQ(gSaveEditsAlertShowing, 0);
    }
    delegate->window()->setRootViewController(screens);
}

} // namespace
