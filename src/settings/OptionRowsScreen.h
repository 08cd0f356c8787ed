#pragma once
// The template of every screen on the Settings navigation stack: a grouped
// table with a title and a Done button that closes the whole Settings screen
// (the user is finished with settings, not only with this screen). A screen
// describes its sections and rows from the settings as they stand; the rows
// are built again each time the table reloads (when the screen appears and
// after each tap), so what it shows is never older than the settings.
//
// A chosen row carries the checkmark and the chosen-row colour; a row that
// does not apply right now is grey and takes no touches. A tap takes effect
// at once: there is no Cancel and no Save.

#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"
#include "widgets/MyTableViewSliderCell.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class HelpPageView;
namespace ui {
class BarButtonItem;
}

// The colour of the chosen row's text.
inline const gfx::Color kChosenOptionColor{0.22f, 0.33f, 0.53f, 1.0f};
// The text of a row that does not apply right now.
inline const gfx::Color kDisabledOptionColor = gfx::Color::white(0.5f);
// The tint of an editing mode's and a list's own Done button.
inline const gfx::Color kDoneButtonTint = gfx::Color::rgba(11 / 255.0f, 152 / 255.0f, 245 / 255.0f, 1);
// Rows of lists with a help page below them.
inline constexpr float kHelpListRowHeight = 49;

struct OptionRow {
    enum class Kind {
        Cell,      // text (and detail) with a checkmark or a disclosure chevron
        Switch,    // a MyTableViewSwitchCell
        Slider,    // a MyTableViewSliderCell in the value style
        Embedded,  // a view of the screen's own filling the row (a picker)
        Help,      // a help page of the resources, as high as its text
    };
    Kind kind = Kind::Cell;
    ui::TableViewCellStyle style = ui::TableViewCellStyle::Default;
    std::string text;
    std::string detail;
    bool checked = false;
    bool disclosure = false;
    // False: grey and inert.
    bool enabled = true;
    // False: the row shows no selection highlight and is not deselected.
    bool highlights = true;
    float height = -1;  // negative: the table's
    int tag = 0;        // of the switch, or of the slider cell
    // Taps (Cell rows); empty: the row does nothing. The table reloads after it.
    std::function<void()> tap;
    bool switchOn = false;
    std::function<void(bool on)> switched;
    // Slider rows: set up when the cell is shown, then each movement and the lift.
    std::function<void(MyTableViewSliderCell&)> setUpSlider, slid, released;
    std::shared_ptr<ui::View> embedded;
    std::string helpPage;
    // Rows that can be deleted (the delete control in editing mode, a swipe).
    std::function<void()> remove;
};

struct OptionSection {
    std::string header;
    std::string footer;
    std::vector<OptionRow> rows;
};

class OptionRowsScreen : public ORVTableViewControllerWithBlockedActivityView,
                         public ui::TableViewDataSource,
                         public ui::TableViewDelegate,
                         public MyTableViewSliderCellDelegate {
public:
    // `titleKey`: the localisation key of the title.
    OptionRowsScreen(std::string className, std::string titleKey);
    ~OptionRowsScreen() override;
    std::string className() const override { return mClassName; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Builds the rows again from the settings and redraws them, after the
    // screen changed some (they are saved soon after).
    void reload();
    void doneButtonClicked();
    ui::TableView* tableView() const { return mTable.get(); }
    const std::vector<OptionSection>& sections() const { return mSections; }
    const OptionRow* rowAt(ui::IndexPath ip) const;
    // The first row (in any section) whose text is `text`.
    std::optional<ui::IndexPath> indexPathOfRow(const std::string& text) const;
    // Without animation.
    void scrollRowToMiddle(ui::IndexPath ip);
    // Pushes a screen on the Settings navigation stack, animated.
    void push(std::shared_ptr<ui::ViewController> screen);
    // A system Done item that closes the Settings screen; `doneStyle`: in the
    // done style with the editing tint.
    std::shared_ptr<ui::BarButtonItem> makeDoneItem(bool doneStyle = false);
    // A plain item with a localised title whose action runs while this screen lives.
    std::shared_ptr<ui::BarButtonItem> makeTitledItem(const std::string& title, std::function<void(OptionRowsScreen&)> action);

    // --- Table ---
    int numberOfSectionsInTableView(ui::TableView& tv) override;
    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::string titleForHeaderInSection(ui::TableView& tv, int section) override;
    std::string titleForFooterInSection(ui::TableView& tv, int section) override;
    bool canEditRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    bool supportsSwipeToDelete(ui::TableView& tv) override;
    void commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle style, ui::IndexPath ip) override;
    float heightForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    float heightForFooterInSection(ui::TableView& tv, int section) override;
    ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    // --- Slider rows ---
    void myTableViewSliderCellEventValueChanged(MyTableViewSliderCell& cell) override;
    void myTableViewSliderCelllEventTouchUp(MyTableViewSliderCell& cell) override;

protected:
    // The rows as the settings stand now.
    virtual std::vector<OptionSection> buildSections() = 0;
    // The right bar items; the default is Done.
    virtual void addBarButtons();

    // The help page's view (made once per page) and what its links do: a web
    // or mail address opens outside, another help page takes its place.
    HelpPageView& helpView(const std::string& page);

private:
    void rebuild();
    void configureCell(ui::TableViewCell& cell, const OptionRow& row);
    const OptionRow* rowOfCell(const ui::TableViewCell& cell) const;
    void showHelpPage(const std::string& page, const std::string& shown);

    std::string mClassName;
    std::string mTitleKey;
    std::shared_ptr<ui::TableView> mTable;
    std::vector<OptionSection> mSections;
    std::map<std::string, std::shared_ptr<HelpPageView>> mHelpViews;
};

// Most option screens are a function from the settings to their rows, with a
// few optional hooks. State a screen keeps lives in what the functions capture.
struct OptionScreenPlan {
    std::string className;
    std::string title;  // localisation key
    std::function<std::vector<OptionSection>(OptionRowsScreen&)> build;
    // After the table has reloaded for the screen to appear (scrolling a row into view).
    std::function<void(OptionRowsScreen&)> willAppear;
    // When the screen is about to go off (another pushed above it, or back).
    std::function<void(OptionRowsScreen&)> willDisappear;
    // The right bar items; empty: Done.
    std::function<void(OptionRowsScreen&)> barButtons;
    // Once, when the user has left the screen for good: popped off the
    // stack, or gone with the whole Settings screen.
    std::function<void()> gone;
};
std::shared_ptr<OptionRowsScreen> MakeOptionScreen(OptionScreenPlan plan);

// A switch row; `switched` runs with the switch's new state.
OptionRow SwitchRow(std::string text, int tag, bool on, std::function<void(bool on)> switched);
// A value row with the disclosure chevron: text on the left, value on the right.
OptionRow DisclosureRow(std::string text, std::string detail, std::function<void()> tap);
// The row of a help page of the resources ("<page>.htm").
OptionRow HelpRow(std::string page);
// "<word> <n>", e.g. "MIDI Channel 10" from the localised word.
std::string WordAndNumber(const std::string& localisedWord, int n);
