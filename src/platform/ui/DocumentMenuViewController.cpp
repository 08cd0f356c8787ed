/*
 * Turns the caller's options, a document picker entry and Cancel into the actions of an action
 * sheet. Options are only stored as they are added; loadView() makes the actions from them in one
 * go and then lets the base class build the sheet. The picker itself is made when its entry is
 * chosen, from the stored types or file, and handed to the delegate, so nothing is presented from
 * here.
 */
#include "platform/ui/DocumentMenuViewController.h"

namespace ui {

std::shared_ptr<DocumentMenuViewController> DocumentMenuViewController::make(std::vector<std::string> types,
                                                                             DocumentPickerMode mode)
{
    return ViewController::make<DocumentMenuViewController>(std::move(types), std::nullopt, mode);
}

std::shared_ptr<DocumentMenuViewController> DocumentMenuViewController::make(fnd::Url url, DocumentPickerMode mode)
{
    return ViewController::make<DocumentMenuViewController>(std::vector<std::string>{}, std::move(url), mode);
}

DocumentMenuViewController::DocumentMenuViewController(std::vector<std::string> types, std::optional<fnd::Url> url,
                                                       DocumentPickerMode mode)
    : AlertController("", "", AlertControllerStyle::ActionSheet), mTypes(std::move(types)), mURL(std::move(url)),
      mMode(mode)
{
}

void DocumentMenuViewController::addOption(std::string title, std::shared_ptr<const gfx::Image> image,
                                           DocumentMenuOrder order, std::function<void()> handler)
{
    mOptions.push_back({std::move(title), std::move(image), order, std::move(handler)});
}

// The actions are made when the menu is about to show, from what was added by then.
void DocumentMenuViewController::loadView()
{
    // The menu keeps its actions and the actions keep these handlers, so they hold the menu
    // weakly; a strong pointer would make a cycle that never frees it.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<DocumentMenuViewController>(weak.lock()); };
    // With options A (Last), B (First) and C (Last), the two passes give B, the picker, A, C, and
    // Cancel is added after them.
    for (auto order : {DocumentMenuOrder::First, DocumentMenuOrder::Last}) {
        for (auto& o : mOptions) {
            if (o.order != order) continue;
            addAction(AlertAction::make(o.title, AlertActionStyle::Default, [handler = o.handler](AlertAction&) {
                if (handler) handler();
            }));
        }
        if (order != DocumentMenuOrder::First) continue;
        addAction(AlertAction::make(kPickerTitle, AlertActionStyle::Default, [self](AlertAction&) {
            auto menu = self();
            if (!menu) return;
            // A stored file decides the kind of picker; without one, the types do.
            auto picker = menu->mURL ? DocumentPickerViewController::make(*menu->mURL, menu->mMode)
                                     : DocumentPickerViewController::make(menu->mTypes, menu->mMode);
            if (auto d = menu->mDelegate.lock()) d->documentMenuDidPickDocumentPicker(*menu, picker);
        }));
    }
    addAction(AlertAction::make("Cancel", AlertActionStyle::Cancel, [self](AlertAction&) {
        auto menu = self();
        if (!menu) return;
        if (auto d = menu->mDelegate.lock()) d->documentMenuWasCancelled(*menu);
    }));
    AlertController::loadView();
}

} // namespace ui
