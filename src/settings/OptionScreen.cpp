/*
 * Turns an OptionList into a list with one checked row and stores the value of the row that is
 * tapped. The setting itself stays behind the list's callbacks: each build asks read() for the
 * value and checks the row that stands for it, and each tap goes through choose(), which writes
 * only when the value differs. The mapping helpers supply both directions between rows and values.
 */
#include "settings/OptionScreen.h"

#include "platform/foundation/Localized.h"

#include <algorithm>

std::function<int(int)> IdentityRowMapping(int rowCount)
{
    return [rowCount](int v) { return v >= 0 && v < rowCount ? v : 0; };
}

std::function<int(int)> TableValueToRow(std::vector<int> valuesByRow)
{
    // The first match wins: with {10, 20, 20} the value 20 gives row 1, and a value the table
    // lacks gives row 0.
    return [t = std::move(valuesByRow)](int v) {
        auto it = std::find(t.begin(), t.end(), v);
        return it == t.end() ? 0 : static_cast<int>(it - t.begin());
    };
}

std::function<int(int)> TableRowToValue(std::vector<int> valuesByRow)
{
    return [t = std::move(valuesByRow)](int row) {
        // A row out of range answers the first entry, so the table must not be empty.
        return row >= 0 && row < static_cast<int>(t.size()) ? t[row] : t.front();
    };
}

// The base is initialised before mList, so it reads the name and title before the list is moved
// away.
OptionScreen::OptionScreen(OptionList list) : OptionRowsScreen(list.className, list.title), mList(std::move(list)) {}

void OptionScreen::viewWillAppear(bool animated)
{
    OptionRowsScreen::viewWillAppear(animated);
    if (mList.scrollsChosenRowToMiddle) scrollRowToMiddle({0, mList.valueToRow(mList.read())});
}

std::optional<int> OptionScreen::chosenRow() const
{
    const int value = mList.read();
    for (int row = 0; row < static_cast<int>(mList.rows.size()); ++row)
        if (mList.rowToValue(row) == value) return row;
    return std::nullopt;
}

void OptionScreen::choose(int row)
{
    if (row < 0 || row >= static_cast<int>(mList.rows.size())) return;
    // Compared by value: a stored value that only maps near this row still lets the row store its own.
    const int value = mList.rowToValue(row);
    if (value == mList.read()) return;
    // Written before afterChange runs, so that the callback finds the new value in place.
    mList.write(value);
    if (mList.afterChange) mList.afterChange();
    if (mList.reorganisesFiles && view()) displayBlockedActivityAndReorganizeFiles(*view(), nullptr);
}

std::vector<OptionSection> OptionScreen::buildSections()
{
    const auto chosen = chosenRow();
    OptionSection choices;
    if (mList.footer) choices.footer = mList.footer(mList.read());
    for (int row = 0; row < static_cast<int>(mList.rows.size()); ++row) {
        OptionRow r;
        r.text = mList.rows[row];
        r.checked = chosen == row;
        r.highlights = mList.deselectsRow;
        if (mList.help) r.height = kHelpListRowHeight;
        r.tap = [this, row] { choose(row); };
        choices.rows.push_back(std::move(r));
    }
    std::vector<OptionSection> sections{std::move(choices)};
    if (mList.help) sections.push_back({fnd::Localized("Explanation"), {}, {*mList.help}});
    return sections;
}
