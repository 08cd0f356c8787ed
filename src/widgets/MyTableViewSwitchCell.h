#pragma once
// A settings row with an on/off switch in its accessory place. Disabling the
// row greys its label and freezes the switch, so a setting that does not
// apply right now still shows its value.

#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class MyTableViewSwitchCell : public ui::TableViewCell {
public:
    // Make with ui::View::make, which builds the row's labels. `onChange` runs on each value change of the switch (may be empty).
    explicit MyTableViewSwitchCell(std::string reuseIdentifier = {}, ui::Control::Action onChange = {});
    std::string className() const override { return "MyTableViewSwitchCell"; }

    void awakeFromLayout() override;
    void setEnabled(bool on);
    bool isEnabled() const { return mEnabled; }
    ui::Switch& theSwitch() const { return *mSwitch; }

private:
    std::shared_ptr<ui::Switch> mSwitch;
    bool mEnabled = true;
};
