#pragma once
// The real program, launched headless as `main` launches it: the application
// delegate with its engine (the recording synthesiser in place of FluidSynth),
// its window, the start-up screen and then the main screen with every screen
// it hosts, in a fresh sandbox, on the virtual clock, with a driver. The
// settings in memory are put back after each test.
//
// Screens built into the program test themselves here: launch on a device,
// reach the screen through `mainScreen()` (or by tag and class through the
// driver), tap, and look at the window.

#include "platform/foundation/Value.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/VirtualTime.h"
#include "support/synthkit/RecordingSynth.h"
#include "support/ui/UiDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class OrvantaAppDelegate;
class OrvantaViewController;
class PlayerViewController;

namespace shelltest {

class ShellFixture : public ::testing::Test {
protected:
    ShellFixture();
    ~ShellFixture() override;

    // Launches on the device (ipad, iphone, iphone5, iphone6), in landscape
    // or portrait, and runs until the main screen is the window's root. A
    // program launched before goes first (its sandbox and settings stay).
    void launch(const std::string& device = "ipad", bool portrait = false);
    // The delegate's launch only, the start-up screen still showing.
    void launchToStartupScreen(const std::string& device = "ipad", bool portrait = false);
    // Turns the window between landscape and portrait.
    void rotate();
    // Ends the program as its end does (a signal, or a close it agreed to).
    void terminate();
    // Lets the program go without ending it (as a crash would).
    void quit();

    // Taps a segment of the main screen's tab control (0 Files ... 3 Lyrics).
    void tapTab(int tab);
    // The tag of the middle area's front-most shown screen (1000, 1001, 1002).
    int frontMiddleTag() const;

    OrvantaViewController& mainScreen() const;
    PlayerViewController& player() const;
    uitest::UiDriver& ui() const { return *driver; }

    // A small MIDI file outside Documents (the user's own file); its path.
    std::string writeSongOutside(const std::string& name, int notes = 2) const;
    std::string outside() const { return mOutside; }

    fndtest::TemporarySandbox sandbox;
    fndtest::VirtualTime time;
    synthkit_test::RecordingSynth synth;
    std::shared_ptr<OrvantaAppDelegate> delegate;
    std::unique_ptr<uitest::UiDriver> driver;

private:
    synthkit_test::RecordingSynth::Installed mInstalled{synth};
    std::vector<fnd::Value> mSettings;
    std::string mOutside;
};

} // namespace shelltest
