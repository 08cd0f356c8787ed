// The program's launch: the start-up screen, then the main screen with the
// screens it hosts, the engine wired to them.

#include "engine/MySynthEngine.h"
#include "library/FileInQueue.h"
#include "platform/ui/Window.h"
#include "player/PlayerViewController.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "shell/StartupViewController.h"
#include "support/shell/ShellFixture.h"

namespace {

class LaunchTest : public shelltest::ShellFixture {};

TEST_F(LaunchTest, TheStartupScreenGivesWayToTheMainScreen)
{
    launchToStartupScreen();
    EXPECT_EQ(delegate->window()->rootViewController()->className(), "StartupViewController");
    EXPECT_NE(ui().findByTitle("Please wait while collecting\nfiles..."), nullptr);
    time.runMs(150);
    ui().settle();
    ASSERT_EQ(delegate->window()->rootViewController(), delegate->viewController());
    EXPECT_NE(delegate->filesDataModel(), nullptr);
    EXPECT_EQ(delegate->mySynthEngine()->playViewDelegate(), &player());
    EXPECT_NE(gFileInQueue, nullptr);
}

} // namespace
