#pragma once
// The real program with songs and folders in the Documents folder of its
// temporary home, and the Files tab as a person uses it: rows found by the
// text they show and tapped, bar buttons pressed, alerts answered.

#include "support/shell/ShellFixture.h"

#include "platform/ui/IndexPath.h"

#include <string>
#include <vector>

class FilesViewController;
class MySynthEngine;
namespace ui {
class BarButtonItem;
class TableViewCell;
}

namespace browsertest {

// Each test runs on the iPad in landscape and on the iPhone in portrait.
class BrowserFixture : public shelltest::ShellFixture, public ::testing::WithParamInterface<std::string> {
protected:
    BrowserFixture();

    void launchOnDevice() { launch(GetParam(), isPhone()); }
    void launchOnDeviceToStartupScreen() { launchToStartupScreen(GetParam(), isPhone()); }
    bool isPhone() const { return GetParam() != "ipad"; }

    // A song at a path below Documents (folders made as needed); its full path.
    std::string song(const std::string& relative, const std::string& sequenceName = "", int notes = 2) const;
    std::string folder(const std::string& relative) const;
    std::string docs(const std::string& relative = "") const;

    MySynthEngine& engine() const;
    FilesViewController& root() const;
    // The browser on top of the Files tab's navigation stack.
    FilesViewController& top() const;
    // Every row of the top browser's own table, as "section:text" in list order.
    std::vector<std::string> rows() const;

    // The rows of the top browser's search results as their cells show them; none while they do not show.
    std::vector<std::string> searchResults() const;
    // The visible cell that shows `text` in the top browser's table.
    ui::TableViewCell* cell(const std::string& text) const;
    // Taps that row (scrolled into view first); false when the list has no such row.
    bool tapRow(const std::string& text);
    // A button of the top browser's bar by its title or system word.
    ui::BarButtonItem* barItem(const std::string& title) const;
    bool pressBarItem(const std::string& title);
    // The alert shown on top, "title|message"; empty when none.
    std::string alert() const;
    // Replaces the text of the front alert's field, then presses `button`.
    bool answerAlert(const std::string& text, const std::string& button);
    // The current row of the top browser's table, selected rows included.
    std::vector<ui::IndexPath> selectedRows() const;
    // The playing song reaches its end, as the sequencer reports it to the engine's update timer.
    void endSong();
    // In Edit mode: the move picker with the rows of `names` ticked, then the
    // row of `folder` in the list shown and "Move Here"; false when a step fails.
    bool moveWithPicker(const std::vector<std::string>& names, const std::string& folder);
};

// The devices every browser test runs on.
#define ORV_BROWSER_DEVICES(Suite) \
    INSTANTIATE_TEST_SUITE_P(Devices, Suite, ::testing::Values(std::string("ipad"), std::string("iphone")), \
                             [](const ::testing::TestParamInfo<std::string>& info) { return info.param; })

} // namespace browsertest
