#pragma once
// The Settings screen: a grouped table of every setting with its current
// value, in seven sections. A row pushes an option screen, or carries a switch
// or a slider that changes its setting in place; the last section opens the
// help and about pages, a support e-mail and the project's home page. The
// main screen's Settings button presents it modally inside a
// MyORVUINavigationController (a form sheet on the iPad, full screen on the
// iPhone); the option screens are pushed on that navigation stack and Done
// closes the whole screen. Every change takes effect at once; the settings
// are saved when the program resigns active or terminates.

#include "platform/mail/MailComposeViewController.h"
#include "settings/CLinearSliderConverter.h"
#include "settings/OptionRowsScreen.h"

#include <memory>
#include <string>

class MySynthEngine;
class OptionPlayerScreen;
class OrvantaAppDelegate;

// Tags of the switches and sliders.
enum SettingsControlTag : int {
    kShowAllFilesSwitchTag = 1,
    kShowMidiMarkersSwitchTag = 2,
    kDismissFullScreenSwitchTag = 3,
    kAllowSleepSwitchTag = 4,
    kSyncPlaylistsSwitchTag = 5,
    // 6 was "Mix With Other Audio": the desktop's sound server always mixes.
    kOriginalTimeBaseSwitchTag = 7,
    kVolumeSliderTag = 8,
    kReverbSliderTag = 9,
    kTuningSliderTag = 10,
};

class SettingsViewController : public OptionRowsScreen, public mail::MailComposeViewControllerDelegate {
public:
    SettingsViewController();
    std::string className() const override { return "SettingsViewController"; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Closes the Settings screen.
    void doneButtonAction() { doneButtonClicked(); }

    // --- Switches (by tag) ---
    void switchValueChanged(int tag, bool on);

    // --- Sliders: positions 0..1 through the converter (-100..100, dead zone 0.05) ---
    int tuningSliderValueToCent(float position) const;
    float centToTuningSliderValue(int cents) const;
    double reverbSliderValueToLevel(float position) const;
    float levelToReverbSliderValue(double level) const;
    double volumeSliderValueToVolume(float position) const;
    float volumeToVolumeSliderValue(double volume) const;
    void tuningSliderValueChanged(MyTableViewSliderCell& cell);
    void performReverbSliderStuff(MyTableViewSliderCell& cell, bool isTouchUp);
    void volumeSliderValueChanged(MyTableViewSliderCell& cell);
    // The percentage labels, from the converter's whole value (never from a
    // float product, which would show 1.14 x 100 as 113).
    static int ReverbPercent(int converterValue);
    static int VolumePercent(int converterValue);

    // --- The last section ---
    void sendEmail();
    void mailComposeControllerDidFinish(mail::MailComposeViewController& controller, mail::MailComposeResult result) override;

    bool filesRootIsTopViewController() const { return mbFilesRootViewControllerIsTopViewController; }
    bool isInSearchMode() const { return mbIsInSearchMode; }

protected:
    std::vector<OptionSection> buildSections() override;

private:
    OptionSection filesSection();
    OptionSection lyricsSection();
    OptionSection variousSection();
    OptionSection playerSection();
    OptionSection soundSection();
    OptionSection otherSection();
    OptionSection infoSection();
    // Pushes the screen unless in search mode (the screens that reorganise
    // the file lists), and then says why it cannot be changed now.
    void pushUnlessSearching(const std::function<std::shared_ptr<ui::ViewController>()>& make);
    OptionRow switchRow(const char* title, int tag, bool on);
    OptionRow sliderRow(const char* title, int tag);
    void setUpSlider(MyTableViewSliderCell& cell);
    std::string midiInputDeviceText();
    std::string soundBankText();

    OrvantaAppDelegate* mAppDelegate = nullptr;
    MySynthEngine* mySynthEngine = nullptr;
    OptionPlayerScreen* mPlayerViewController = nullptr;
    const double mSliderConverterMinValue = -100;
    const double mSliderConverterMaxValue = 100;
    std::unique_ptr<CLinearSliderConverter> mpSliderConverter;
    bool mbFilesRootViewControllerIsTopViewController = false;
    bool mbIsInSearchMode = false;
};
