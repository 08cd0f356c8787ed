#include "SettingsFixture.h"

#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "settings/SettingsViewController.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/LyricSettings.h"
#include "widgets/MyTableViewSwitchCell.h"

namespace settingstest {

namespace {

// The player screen's chord options are kept in globals no settings key restores.
uint8_t* const kLyricBools[] = {&gShowMIDIMarkerEvents,  &gCollectChordEvents,         &gDetectChordsWithinBrackets,
                                &gDetectChordsNoBrackets, &gUseGermanHChordCharacter,  &gEnharmonicChordSimplifications,
                                &gPreferFlatChords,       &gUseDoReMiChords,           &gAutoDetectChords,
                                &gAutoDetectUseSimpleChords, &gAutoDetectPreferEmbeddedChords,
                                &gAutoDetectUseAutomaticChordResolution};

} // namespace

SettingsFixture::SettingsFixture()
{
    for (uint8_t* b : kLyricBools) mLyricBools.push_back(*b);
    mChordsPerLine = gNumChordsPerLine;
    mResolution = gAutoDetectChordResolution;
}

SettingsFixture::~SettingsFixture()
{
    quit();
    for (size_t i = 0; i < mLyricBools.size(); ++i) *kLyricBools[i] = mLyricBools[i];
    gNumChordsPerLine = mChordsPerLine;
    gAutoDetectChordResolution = mResolution;
}

void SettingsFixture::openSettings(const std::string& device, bool portrait)
{
    if (!delegate) launch(device, portrait);
    // Phones hide the Settings button in portrait; the button's action is the same.
    mainScreen().settingsButtonAction();
    ui().settle();
}

ui::NavigationController& SettingsFixture::settingsStack() const
{
    return static_cast<ui::NavigationController&>(*mainScreen().presentedViewController());
}

SettingsViewController& SettingsFixture::settings() const
{
    return static_cast<SettingsViewController&>(*settingsStack().viewControllers().front());
}

OptionRowsScreen& SettingsFixture::top() const { return static_cast<OptionRowsScreen&>(*settingsStack().topViewController()); }

std::string SettingsFixture::topClass() const { return settingsStack().topViewController()->className(); }

bool SettingsFixture::tapRow(ui::IndexPath ip)
{
    ui::TableView& table = *top().tableView();
    if (!top().rowAt(ip)) return false;
    table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
    ui().settle();
    auto cell = table.cellForRowAtIndexPath(ip);
    if (!cell) return false;
    // Left of the middle: clear of a switch or a value on the right.
    const gfx::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
    ui().tap({r.x() + r.width() / 4, r.midY()});
    ui().settle();
    return true;
}

bool SettingsFixture::tapRow(const std::string& title)
{
    auto ip = top().indexPathOfRow(title);
    return ip && tapRow(*ip);
}

std::string SettingsFixture::detailOf(const std::string& title) const
{
    auto ip = top().indexPathOfRow(title);
    return ip ? top().rowAt(*ip)->detail : std::string();
}

std::vector<std::string> SettingsFixture::checkedRows(int section) const
{
    std::vector<std::string> out;
    for (int r = 0; const OptionRow* row = top().rowAt({section, r}); ++r)
        if (row->checked) out.push_back(row->text);
    return out;
}

bool SettingsFixture::toggleSwitch(const std::string& title)
{
    auto ip = top().indexPathOfRow(title);
    if (!ip) return false;
    ui::TableView& table = *top().tableView();
    table.scrollToRowAtIndexPath(*ip, ui::TableViewScrollPosition::Middle, false);
    ui().settle();
    auto* cell = dynamic_cast<MyTableViewSwitchCell*>(table.cellForRowAtIndexPath(*ip).get());
    if (!cell) return false;
    const bool ok = ui().tapView(cell->theSwitch());
    ui().settle();
    return ok;
}

void SettingsFixture::back()
{
    settingsStack().popViewController(false);
    ui().settle();
}

bool SettingsFixture::tapDone()
{
    for (const auto& item : top().navigationItem().rightBarButtonItems())
        if (item->systemItem() == ui::BarButtonSystemItem::Done) {
            item->trigger();
            ui().settle();
            return true;
        }
    return false;
}

fnd::UserDefaults SettingsFixture::savedPreferences()
{
    auto& app = ui::Application::shared();
    app.becomeActive();  // a launch in a test leaves the program inactive
    app.resignActive();
    app.becomeActive();
    ui().settle();
    return fnd::UserDefaults(fnd::UserDefaults::standard().path());
}

} // namespace settingstest
