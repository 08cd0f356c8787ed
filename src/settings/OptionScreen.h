#pragma once
// A screen that offers one choice out of a fixed list, pushed on the Settings
// navigation stack. A tap takes effect at once (no Cancel, no Save); Done
// closes the whole Settings screen, since the user is finished with settings,
// not only with this list.
//
// Each list is described by an OptionList: its rows, how a stored value maps
// to a row and back, where the value lives and what must follow a change.

#include "platform/graphics/Color.h"
#include "platform/ui/TableView.h"
#include "widgets/ORVTableViewControllerWithBlockedActivityView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The colour of the chosen row's text.
inline const gfx::Color kChosenOptionColor{0.22f, 0.33f, 0.53f, 1.0f};

struct OptionList {
    std::string title;                 // localisation key
    std::string reuseIdentifier;
    std::vector<std::string> rows;     // localised texts, display order
    std::function<int(int)> valueToRow;
    std::function<int(int)> rowToValue;
    std::function<int()> read;         // the setting as it stands
    std::function<void(int)> write;
    std::function<void()> afterChange; // may be empty
    std::function<std::string(int)> footer;  // from the stored value; may be empty
    bool reorganisesFiles = false;     // the file lists must be rebuilt after a change
    bool reloadsAfterChange = false;   // the footer depends on the value
    bool deselectsRow = true;
    bool scrollsChosenRowToMiddle = false;  // long lists open on the chosen row
};

// Row = value for the lists numbered in display order; anything else shows on row 0.
std::function<int(int)> IdentityRowMapping(int rowCount);
// The same table in both directions (value at row i, row of value v).
std::function<int(int)> TableValueToRow(std::vector<int> valuesByRow);
std::function<int(int)> TableRowToValue(std::vector<int> valuesByRow);

class OptionScreen : public ORVTableViewControllerWithBlockedActivityView,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate {
public:
    explicit OptionScreen(OptionList list);
    ~OptionScreen() override;
    std::string className() const override { return "OptionScreen"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    int numberOfRowsInSection(ui::TableView& tv, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;
    std::string titleForFooterInSection(ui::TableView& tv, int section) override;
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override;

    void doneButtonClicked();
    ui::TableView* tableView() const { return mTable.get(); }
    const OptionList& list() const { return mList; }

private:
    static void showChosen(ui::TableViewCell& cell, bool chosen);

    OptionList mList;
    std::shared_ptr<ui::TableView> mTable;
};
