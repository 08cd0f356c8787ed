#pragma once
// A screen that offers one choice out of a fixed list, pushed on the Settings
// navigation stack (the template of OptionRowsScreen.h).
//
// Each list is described by an OptionList: its rows, the value each row
// stands for, where the value lives and what must follow a change. The
// chosen row is the one whose value the setting holds: a stored value that
// no row stands for (a hand-edited preferences file, an older program's
// value) marks no row, and tapping any row stores that row's value.

#include "settings/OptionRowsScreen.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct OptionList {
    std::string className;             // the screen's class name
    std::string title;                 // localisation key
    std::vector<std::string> rows;     // localised texts, display order
    std::function<int(int)> valueToRow;  // the row shown for a value (scrolling to it)
    std::function<int(int)> rowToValue;
    std::function<int()> read;         // the setting as it stands
    std::function<void(int)> write;
    std::function<void()> afterChange; // may be empty
    std::function<std::string(int)> footer;  // from the stored value; may be empty
    std::optional<OptionRow> help;     // a help section below the list (HelpRow)
    bool reorganisesFiles = false;     // the file lists must be rebuilt after a change
    bool deselectsRow = true;
    bool scrollsChosenRowToMiddle = false;  // long lists open on the chosen row
};

// Row = value for the lists numbered in display order; anything else shows on row 0.
std::function<int(int)> IdentityRowMapping(int rowCount);
// The same table in both directions (value at row i, row of value v).
std::function<int(int)> TableValueToRow(std::vector<int> valuesByRow);
std::function<int(int)> TableRowToValue(std::vector<int> valuesByRow);

class OptionScreen : public OptionRowsScreen {
public:
    explicit OptionScreen(OptionList list);

    void viewWillAppear(bool animated) override;
    const OptionList& list() const { return mList; }
    // The row whose value the setting holds; none for a value no row stands for.
    std::optional<int> chosenRow() const;
    // What a tap on a row of the list does.
    void choose(int row);

protected:
    std::vector<OptionSection> buildSections() override;

private:
    OptionList mList;
};
