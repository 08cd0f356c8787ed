#include "settings/SettingsViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/graphics/Color.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"

SettingsViewController::SettingsViewController() = default;

void SettingsViewController::viewDidLoad()
{
    view()->setBackgroundColor(gfx::Color::white());
    navigationItem().setTitle(fnd::Localized("Settings"));
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    navigationItem().setRightBarButtonItem(ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) static_cast<SettingsViewController&>(*self).doneButtonAction();
    }));
}

void SettingsViewController::doneButtonAction() { dismissViewController(true); }
