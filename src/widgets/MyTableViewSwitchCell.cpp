/*
 * Pairs a row label with a switch that is made in the constructor but attached in awakeFromLayout,
 * where the label is also first used.
 */
#include "widgets/MyTableViewSwitchCell.h"

MyTableViewSwitchCell::MyTableViewSwitchCell(std::string reuseIdentifier, ui::Control::Action onChange)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)),
      mSwitch(ui::View::make<ui::Switch>())
{
    if (onChange)
        mSwitch->addAction(std::move(onChange), ui::ControlEventValueChanged);
}

void MyTableViewSwitchCell::awakeFromLayout()
{
    ui::TableViewCell::awakeFromLayout();
    setAccessoryView(mSwitch);
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Gives label and switch a matching start; a setEnabled(false) made before this point is
    // overridden.
    setEnabled(true);
}

void MyTableViewSwitchCell::setEnabled(bool on)
{
    mEnabled = on;
    textLabel().setTextColor(on ? gfx::Color::black() : gfx::Color::white(0.5f));
    mSwitch->setEnabled(on);
}
