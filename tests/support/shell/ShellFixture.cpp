/*
 * Starts and drops the real program inside a test and puts back the settings in memory around it.
 * The constructor keeps their values, and the destructor applies them again once quit() has let
 * the program go. launch() builds on launchToStartupScreen(), which sets up the device, then the
 * delegate, then the driver on the delegate's window. The taps and lookups work through that
 * delegate, so a launch comes before them.
 */
#include "support/shell/ShellFixture.h"

#include "engine/EngineSettings.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "shell/SettingsStore.h"
#include "shell/MiddleViewControllerBkgrView.h"
#include "shell/StartupViewController.h"
#include "songmodel/SongStore.h"
#include "support/smf/SmfBuilder.h"
#include "util/DeviceTests.h"

namespace shelltest {

ShellFixture::ShellFixture() : mOutside(sandbox.home() + "/Outside")
{
    // Kept in the order of SettingKeys(): the destructor pairs values with keys by index, so both
    // calls must give the same order.
    for (const SettingKey& key : SettingKeys()) mSettings.push_back(key.current(nullptr));
    fnd::FileManager::createDirectory(mOutside, true);
    gSongLoaded = false;  // a program starts without a song
    gSaveEditsAlertShowing = 0;  // nor a question, whatever a failed test left open
    ui::SetAnimationsInstant(true);
}

ShellFixture::~ShellFixture()
{
    // The program goes before its settings are put back; the sandbox, clock and synthesiser are
    // members, so they outlive this body.
    quit();
    const auto keys = SettingKeys();
    for (size_t i = 0; i < keys.size(); ++i) keys[i].apply(nullptr, mSettings[i]);
    gShowStatusBarInPortrait = false;
    gTallPhoneScreen = gTallerPhoneScreen = 0;
    ui::StatusBar::shared().setHidden(false);
    ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
    ui::SetAnimationsInstant(false);
    fnd::RunLoop::main().runOnce(0);
}

void ShellFixture::quit()
{
    // The driver was made on the delegate's window, so it goes before the delegate.
    driver.reset();
    ui::Application::shared().setDelegate(nullptr);
    delegate.reset();
    ShutdownOndrelSynth();
}

void ShellFixture::launchToStartupScreen(const std::string& device, bool portrait)
{
    if (delegate) quit();
    ui::Device::current().setProfile(*ui::Device::profileNamed(device));
    ui::Device::current().setSystemVersion("9.3");
    // Portrait swaps the screen's width and height, after the profile is chosen and before the
    // delegate launches.
    if (portrait) {
        const gfx::Size s = ui::Screen::main().bounds().size;
        ui::Screen::main().setBounds({0, 0, s.height, s.width});
        ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
    }
    delegate = std::make_shared<OrvantaAppDelegate>();
    auto& app = ui::Application::shared();
    app.setDelegate(delegate);
    ASSERT_TRUE(delegate->didFinishLaunching(app, {}));
    driver = std::make_unique<uitest::UiDriver>(*delegate->window());
    driver->settle();
}

void ShellFixture::launch(const std::string& device, bool portrait)
{
    launchToStartupScreen(device, portrait);
    // Ten milliseconds past the start-up screen's delay on the virtual clock: a delay of 0.5 s
    // would run 510 ms.
    time.runMs(static_cast<int64_t>(StartupViewController::kLoadDelaySeconds * 1000) + 10);
    driver->settle();
    ASSERT_EQ(delegate->window()->rootViewController(), delegate->viewController()) << "the main screen shows";
}

void ShellFixture::rotate()
{
    const gfx::Size s = delegate->window()->bounds().size;
    delegate->window()->transitionToSize({s.height, s.width});
    driver->settle();
}

void ShellFixture::terminate()
{
    // The application's own terminate ends the run loop for good; a test
    // plays its part: the delegate, then everyone observing.
    auto& app = ui::Application::shared();
    delegate->willTerminate(app);
    fnd::NotificationCenter::defaultCenter().post(ui::kApplicationWillTerminateNotification, &app);
}

void ShellFixture::tapTab(int tab)
{
    ui::SegmentedControl& control = *mainScreen().bottomSegmentedControl();
    const gfx::Rect segment = control.convertRectToView(control.segmentRect(tab), nullptr);
    driver->tap(segment.center());
}

int ShellFixture::frontMiddleTag() const
{
    const auto& children = mainScreen().middleViewControllerBkgrView()->subviews();
    // Later subviews lie in front, so the search runs from the end of the list, past views that
    // are hidden or faded to 0.01 or less; 0 means that none shows.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (!(*it)->isHidden() && (*it)->alpha() > 0.01f) return (*it)->tag();
    return 0;
}

OrvantaViewController& ShellFixture::mainScreen() const { return *delegate->viewController(); }

PlayerViewController& ShellFixture::player() const { return *mainScreen().playerViewController(); }

std::string ShellFixture::writeSongOutside(const std::string& name, int notes) const
{
    smf::TrackBuilder track;
    track.Tempo(0, 500000);
    // A note lasts 480 ticks, a quarter at this division and half a second at this tempo, so the
    // default two (keys 60 and 61) take one second. Keys end at 127, which leaves room for 68
    // notes.
    for (int i = 0; i < notes; ++i) track.NoteOn(0, 0, 60 + i, 100).NoteOff(480, 0, 60 + i);
    track.EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    return sandbox.writeFile("Outside/" + name, std::string(bytes.begin(), bytes.end()));
}

} // namespace shelltest
