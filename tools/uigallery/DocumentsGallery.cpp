// The gallery's documents: the import menu, which offers the picker over the
// local file system beside an option of its own, and what was picked.

#include "Gallery.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentTypes.h"

namespace gallery {

namespace {

// Presents the picker the menu hands over and tells what it picked.
class ImportFlow : public ui::DocumentMenuDelegate, public ui::DocumentPickerDelegate {
public:
    std::weak_ptr<ui::ViewController> presenter;
    std::string startFolder;

    void documentMenuDidPickDocumentPicker(ui::DocumentMenuViewController&,
                                           std::shared_ptr<ui::DocumentPickerViewController> picker) override
    {
        auto p = presenter.lock();
        if (!p) return;
        picker->setDelegate(shared());
        if (!startFolder.empty()) picker->setDirectory(startFolder);
        p->presentViewController(picker, true);
    }
    void documentPickerDidPickDocumentAtURL(ui::DocumentPickerViewController&, const fnd::Url& url) override
    {
        auto p = presenter.lock();
        if (!p) return;
        auto a = ui::AlertController::make("Picked", url.path(), ui::AlertControllerStyle::Alert);
        a->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::Cancel));
        p->presentViewController(a, true);
    }
    static std::shared_ptr<ImportFlow> shared()
    {
        static auto flow = std::make_shared<ImportFlow>();
        return flow;
    }
};

} // namespace

std::shared_ptr<ui::AlertController> MakeImportMenu(ui::ViewController& presenter, const std::string& startFolder)
{
    auto flow = ImportFlow::shared();
    flow->presenter = presenter.weak_from_this();
    flow->startFolder = startFolder;
    auto menu = ui::DocumentMenuViewController::make({ui::kDocumentTypeMIDIAudio, ui::kDocumentTypeData});
    menu->setDelegate(flow);
    menu->addOption("WebDAV Server", nullptr, ui::DocumentMenuOrder::Last, [] {});
    return menu;
}

} // namespace gallery
