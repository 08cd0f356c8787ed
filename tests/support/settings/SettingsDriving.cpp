/*
 * Works the settings screens the way a user does, by row title, tap and switch, and reads back
 * what they show and what reaches the preferences file. The row helpers act on whichever screen is
 * on top of the settings stack, so presentSettings() comes first. They let the interface settle
 * after an action, so the next call sees its result. OtherSettingsKeeper puts shared globals back
 * after a test, and two free functions pick channel messages and unfinished notes out of MIDI
 * packets.
 */
#include "support/settings/SettingsDriving.h"

#include "engine/MidiLearnTable.h"
#include "platform/foundation/BackgroundFileWriter.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "settings/SettingsViewController.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/LyricSettings.h"
#include "support/ui/UiDriver.h"
#include "widgets/MyTableViewSwitchCell.h"

namespace settingstest {

namespace {

// The keeper saves and restores these by position, so the order is free, but the list must not
// change between the two. A flag missing here would carry over into the next test.
uint8_t* const kLyricBools[] = {&gShowMIDIMarkerEvents,  &gCollectChordEvents,         &gDetectChordsWithinBrackets,
                                &gDetectChordsNoBrackets, &gUseGermanHChordCharacter,  &gEnharmonicChordSimplifications,
                                &gPreferFlatChords,       &gUseDoReMiChords,           &gAutoDetectChords,
                                &gAutoDetectUseSimpleChords, &gAutoDetectPreferEmbeddedChords,
                                &gAutoDetectUseAutomaticChordResolution};

} // namespace

// Copies the values as they are at construction, so it must be made before the test changes any of
// them.
OtherSettingsKeeper::OtherSettingsKeeper()
    : mChordsPerLine(gNumChordsPerLine), mResolution(gAutoDetectChordResolution), mCheckSecondDataByte(MidiLearnCheckSecondDataByte())
{
    for (uint8_t* b : kLyricBools) mBools.push_back(*b);
    for (int entry = 0; entry < kMidiLearnActions; ++entry) {
        std::array<uint8_t, 3> m{};
        GetMidiLearnEntry(entry, m[0], m[1], m[2]);
        mLearned.push_back(m);
    }
}

OtherSettingsKeeper::~OtherSettingsKeeper()
{
    for (size_t i = 0; i < mBools.size(); ++i) *kLyricBools[i] = mBools[i];
    gNumChordsPerLine = mChordsPerLine;
    gAutoDetectChordResolution = mResolution;
    // Cleared first, so that an entry learned during the test goes even where there was none
    // before. Entries saved with a first byte of 0 count as empty and are not assigned again.
    ClearMidiLearnTable();
    for (int entry = 0; entry < kMidiLearnActions; ++entry)
        if (mLearned[static_cast<size_t>(entry)][0] != 0)
            AssignMidiLearnEntry(entry, mLearned[static_cast<size_t>(entry)][0], mLearned[static_cast<size_t>(entry)][1],
                                 mLearned[static_cast<size_t>(entry)][2]);
    SetMidiLearnCheckSecondDataByte(mCheckSecondDataByte);
}

void SettingsDriving::presentSettings()
{
    // Through the main screen's Settings button, as a user opens it; a phone
    // in portrait leaves the button off its toolbar, so there its action runs.
    if (!driving().tapTitle(fnd::Localized("Settings"))) program().viewController()->settingsButtonAction();
    driving().settle();
}

// Needs the settings to be presented: the presented controller is dereferenced and cast without a
// check.
ui::NavigationController& SettingsDriving::settingsStack() const
{
    return static_cast<ui::NavigationController&>(*program().viewController()->presentedViewController());
}

// The settings screen is the bottom of the stack, and stays reachable while other screens are
// pushed over it.
SettingsViewController& SettingsDriving::settings() const
{
    return static_cast<SettingsViewController&>(*settingsStack().viewControllers().front());
}

// The cast is unchecked, so the screen on top must be an OptionRowsScreen.
OptionRowsScreen& SettingsDriving::top() const { return static_cast<OptionRowsScreen&>(*settingsStack().topViewController()); }

std::string SettingsDriving::topClass() const { return settingsStack().topViewController()->className(); }

// False when the row does not exist or has no cell after scrolling. True says only that the tap
// was sent, not that the row reacted.
bool SettingsDriving::tapRow(ui::IndexPath ip)
{
    ui::TableView& table = *top().tableView();
    if (!top().rowAt(ip)) return false;
    // A row out of view may have no cell, so it is scrolled into view and laid out before its cell
    // is asked for.
    table.scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
    driving().settle();
    auto cell = table.cellForRowAtIndexPath(ip);
    if (!cell) return false;
    // Left of the middle: clear of a switch or a value on the right.
    const gfx::Rect r = cell->convertRectToView(cell->bounds(), nullptr);
    // A quarter of the way across: in a cell 320 wide that starts at 0, the tap lands at x = 80.
    driving().tap({r.x() + r.width() / 4, r.midY()});
    driving().settle();
    return true;
}

bool SettingsDriving::tapRow(const std::string& title)
{
    auto ip = top().indexPathOfRow(title);
    return ip && tapRow(*ip);
}

// An empty result can mean either a missing row or a row without a detail.
std::string SettingsDriving::detailOf(const std::string& title) const
{
    auto ip = top().indexPathOfRow(title);
    return ip ? top().rowAt(*ip)->detail : std::string();
}

std::vector<std::string> SettingsDriving::checkedRows(int section) const
{
    std::vector<std::string> out;
    // Rows are read until rowAt gives null, so a section that does not exist gives an empty list.
    for (int r = 0; const OptionRow* row = top().rowAt({section, r}); ++r)
        if (row->checked) out.push_back(row->text);
    return out;
}

// Taps the switch itself, since tapRow keeps clear of it. The tap flips whatever state the switch
// is in, so a caller who needs a certain state must know the current one.
bool SettingsDriving::toggleSwitch(const std::string& title)
{
    auto ip = top().indexPathOfRow(title);
    if (!ip) return false;
    ui::TableView& table = *top().tableView();
    table.scrollToRowAtIndexPath(*ip, ui::TableViewScrollPosition::Middle, false);
    driving().settle();
    // The cast gives null both for a missing cell and for a row of another kind, and either
    // returns false.
    auto* cell = dynamic_cast<MyTableViewSwitchCell*>(table.cellForRowAtIndexPath(*ip).get());
    if (!cell) return false;
    const bool ok = driving().tapView(cell->theSwitch());
    driving().settle();
    return ok;
}

// Pops without animation, directly on the stack and not through the back button.
void SettingsDriving::back()
{
    settingsStack().popViewController(false);
    driving().settle();
}

bool SettingsDriving::tapDone()
{
    for (const auto& item : top().navigationItem().rightBarButtonItems())
        if (item->systemItem() == ui::BarButtonSystemItem::Done) {
            // The item's action is triggered directly, so no tap has to hit it. Without a Done
            // item on the right the result is false.
            item->trigger();
            driving().settle();
            return true;
        }
    return false;
}

// Takes the program through losing and regaining the active state, then reads the preferences from
// their file.
fnd::UserDefaults SettingsDriving::savedPreferences()
{
    auto& app = ui::Application::shared();
    app.becomeActive();  // a launch in a test leaves the program inactive
    app.resignActive();
    app.becomeActive();
    driving().settle();
    // The file is read only after the queued writes are finished; the new object is built from the
    // path, not copied from the shared defaults.
    fnd::BackgroundFileWriter::shared().drain();
    return fnd::UserDefaults(fnd::UserDefaults::standard().path());
}

// Flattens packets into three-byte messages in their order; a two-byte message gets 0 as its third
// byte.
std::vector<std::array<uint8_t, 3>> ChannelMessages(const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<std::array<uint8_t, 3>> out;
    for (const auto& bytes : packets)
        for (size_t i = 0; i < bytes.size();) {
            const uint8_t status = bytes[i];
            // The mask catches 0xC0 to 0xDF, program change and channel pressure, which have one
            // data byte: 0xC5 & 0xE0 is 0xC0, so length 2, while 0x90 gives 0x80 and length 3. A
            // data byte where a status is expected gives 0, so running status is not followed.
            const int length = status >= 0x80 && status < 0xF0 ? ((status & 0xE0) == 0xC0 ? 2 : 3) : 0;
            if (length == 0 || i + length > bytes.size()) break;  // SysEx and system messages end the packet here
            out.push_back({status, bytes[i + 1], length == 3 ? bytes[i + 2] : uint8_t{0}});
            i += static_cast<size_t>(length);
        }
    return out;
}

// Looks ahead from each note on for something that ends it. One note off can end several earlier
// note ons: on, on, off of the same note leaves nothing hanging.
std::vector<std::array<uint8_t, 3>> HangingNotes(const std::vector<std::array<uint8_t, 3>>& messages)
{
    std::vector<std::array<uint8_t, 3>> hanging;
    for (size_t i = 0; i < messages.size(); ++i) {
        const auto& on = messages[i];
        // A note on with velocity 0 is a note off in MIDI, so it starts nothing here and counts as
        // an end below.
        if ((on[0] & 0xF0) != 0x90 || on[2] == 0) continue;
        bool ended = false;
        for (size_t j = i + 1; j < messages.size() && !ended; ++j) {
            const auto& m = messages[j];
            const bool sameChannel = (m[0] & 0x0F) == (on[0] & 0x0F);
            const bool off = ((m[0] & 0xF0) == 0x80 || ((m[0] & 0xF0) == 0x90 && m[2] == 0)) && m[1] == on[1];
            // Controller 123 is All Notes Off, which ends any note on its channel whatever its
            // number.
            const bool allOff = (m[0] & 0xF0) == 0xB0 && m[1] == 123;
            ended = sameChannel && (off || allOff);
        }
        if (!ended) hanging.push_back(on);
    }
    return hanging;
}

} // namespace settingstest
