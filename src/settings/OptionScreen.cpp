#include "settings/OptionScreen.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

#include <algorithm>

std::function<int(int)> IdentityRowMapping(int rowCount)
{
    return [rowCount](int v) { return v >= 0 && v < rowCount ? v : 0; };
}

std::function<int(int)> TableValueToRow(std::vector<int> valuesByRow)
{
    return [t = std::move(valuesByRow)](int v) {
        auto it = std::find(t.begin(), t.end(), v);
        return it == t.end() ? 0 : static_cast<int>(it - t.begin());
    };
}

std::function<int(int)> TableRowToValue(std::vector<int> valuesByRow)
{
    return [t = std::move(valuesByRow)](int row) {
        return row >= 0 && row < static_cast<int>(t.size()) ? t[row] : t.front();
    };
}

OptionScreen::OptionScreen(OptionList list) : mList(std::move(list)) {}

OptionScreen::~OptionScreen()
{
    // The table may outlive this screen (a superview or an animation still holds it).
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void OptionScreen::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Grouped);
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void OptionScreen::viewDidLoad()
{
    ORVTableViewControllerWithBlockedActivityView::viewDidLoad();
    navigationItem().setTitle(fnd::Localized(mList.title));
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { doneButtonClicked(); }));
}

void OptionScreen::viewWillAppear(bool animated)
{
    ORVTableViewControllerWithBlockedActivityView::viewWillAppear(animated);
    // A value changed elsewhere, or on a screen pushed above, shows at once.
    if (!mTable) return;
    mTable->reloadData();
    int row = mList.valueToRow(mList.read());
    if (mList.scrollsChosenRowToMiddle && row >= 0 && row < static_cast<int>(mList.rows.size()))
        mTable->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
}

int OptionScreen::numberOfRowsInSection(ui::TableView&, int section)
{
    return section == 0 ? static_cast<int>(mList.rows.size()) : 0;
}

void OptionScreen::showChosen(ui::TableViewCell& cell, bool chosen)
{
    cell.setAccessoryType(chosen ? ui::TableViewCellAccessory::Checkmark : ui::TableViewCellAccessory::None);
    // Taken from the accessory just set, so the mark and the colour always agree.
    bool marked = cell.accessoryType() == ui::TableViewCellAccessory::Checkmark;
    cell.textLabel().setTextColor(marked ? kChosenOptionColor : gfx::Color::black());
}

std::shared_ptr<ui::TableViewCell> OptionScreen::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    auto cell = tv.dequeueReusableCell(mList.reuseIdentifier);
    if (!cell) {
        cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, mList.reuseIdentifier);
        if (!mList.deselectsRow) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    cell->textLabel().setText(mList.rows[ip.row]);
    showChosen(*cell, ip.row == mList.valueToRow(mList.read()));
    return cell;
}

std::string OptionScreen::titleForFooterInSection(ui::TableView&, int section)
{
    if (section != 0 || !mList.footer) return {};
    return mList.footer(mList.read());
}

void OptionScreen::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    if (ip.section != 0) return;
    if (mList.deselectsRow) tv.deselectRowAtIndexPath(ip, true);
    int chosenRow = mList.valueToRow(mList.read());
    if (ip.row == chosenRow) return;

    if (auto cell = tv.cellForRowAtIndexPath(ip); cell && cell->accessoryType() == ui::TableViewCellAccessory::None)
        showChosen(*cell, true);
    // The previous row may be off screen; its cell is then built afresh when shown.
    if (auto old = chosenRow >= 0 && chosenRow < static_cast<int>(mList.rows.size())
                       ? tv.cellForRowAtIndexPath({0, chosenRow})
                       : nullptr;
        old && old->accessoryType() == ui::TableViewCellAccessory::Checkmark)
        showChosen(*old, false);

    mList.write(mList.rowToValue(ip.row));
    if (mList.afterChange) mList.afterChange();
    if (mList.reloadsAfterChange) tv.reloadData();
    if (mList.reorganisesFiles) displayBlockedActivityAndReorganizeFiles(*view(), nullptr);
}

void OptionScreen::doneButtonClicked()
{
    // Dismisses the modal Settings navigation controller this screen sits in.
    dismissViewController(true);
}
