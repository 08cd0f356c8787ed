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
    // Drawn as every alert of the program is: its OK, which Return presses,
    // bold in the program's colour (not tinted a colour of its own).
    controller.presentViewController(alert, true);
}
