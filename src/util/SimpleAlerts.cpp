#include "util/SimpleAlerts.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"

void ShowOKAlert(const std::string& title, const std::string& message)
{
    auto alert = ui::AlertView::make(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, fnd::Localized("OK"));
    alert->show();
}

void PresentOKAlert(ui::ViewController& controller, const std::string& title, const std::string& message,
                    std::function<void()> afterOK)
{
    if (!ui::Device::current().systemVersionAtLeast("8")) {
        ShowOKAlert(title, message);
        if (afterOK) afterOK();
        return;
    }
    auto alert = ui::AlertController::make(title, message, ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make(fnd::Localized("OK"), ui::AlertActionStyle::Default,
                                           [afterOK = std::move(afterOK)](ui::AlertAction&) {
                                               if (afterOK) afterOK();
                                           }));
    // After the action: the alert builds its buttons when its view loads.
    alert->view()->setTintColor(gfx::Color::rgba(0, 128 / 255.0f, 1, 1));
    controller.presentViewController(alert, true);
}
