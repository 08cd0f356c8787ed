#pragma once
// The document menu: an action sheet (beside its source on the iPad) that
// offers the local file system's document picker ("This Computer") among
// the caller's own options, and Cancel. Choosing the picker hands it, made
// for the menu's types or file and mode, to the delegate to present; an
// option runs its handler; both after the menu has gone.

#include "platform/foundation/Url.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/DocumentPickerViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gfx {
class Image;
}

namespace ui {

class DocumentMenuViewController;

// Every method is optional.
class DocumentMenuDelegate {
public:
    virtual ~DocumentMenuDelegate() = default;
    virtual void documentMenuDidPickDocumentPicker(DocumentMenuViewController&,
                                                   std::shared_ptr<DocumentPickerViewController> picker)
    {
        (void)picker;
    }
    virtual void documentMenuWasCancelled(DocumentMenuViewController&) {}
};

enum class DocumentMenuOrder { First, Last };

class DocumentMenuViewController : public AlertController {
public:
    // Import: the picker picks a file of one of the types.
    static std::shared_ptr<DocumentMenuViewController> make(std::vector<std::string> documentTypes,
                                                            DocumentPickerMode mode = DocumentPickerMode::Import);
    // Export to a service: the picker saves the file into a folder.
    static std::shared_ptr<DocumentMenuViewController> make(fnd::Url url,
                                                            DocumentPickerMode mode = DocumentPickerMode::ExportToService);
    DocumentMenuViewController(std::vector<std::string> documentTypes, std::optional<fnd::Url> url, DocumentPickerMode mode);
    std::string className() const override { return "DocumentMenuViewController"; }

    void setDelegate(std::weak_ptr<DocumentMenuDelegate> d) { mDelegate = std::move(d); }
    // An option of the caller's, before the picker (First) or after it (Last),
    // in the order added. The menu lists options by title (the image is kept
    // for callers that look, not drawn: the sheet is text, like every sheet).
    void addOption(std::string title, std::shared_ptr<const gfx::Image> image, DocumentMenuOrder order,
                   std::function<void()> handler);

    // The picker's entry in the menu.
    static constexpr const char* kPickerTitle = "This Computer";

    void loadView() override;

private:
    struct Option {
        std::string title;
        std::shared_ptr<const gfx::Image> image;
        DocumentMenuOrder order;
        std::function<void()> handler;
    };
    std::vector<std::string> mTypes;
    std::optional<fnd::Url> mURL;
    DocumentPickerMode mMode;
    std::weak_ptr<DocumentMenuDelegate> mDelegate;
    std::vector<Option> mOptions;
};

} // namespace ui
