#pragma once
// The toolkit's document picker over the local file system: a list of one
// folder at a time (the enclosing folder first, then its folders, then its
// files) under a location field. An import opens where the last import was
// taken from, else in the desktop's music folder, else at the person's home
// folder; an export at the home folder. Hidden items, pipes, sockets,
// devices and broken links are not listed; a folder that cannot be read
// says why. Folders are listed off the main thread, so a slow or huge one
// does not stop the program.
//
// The keyboard: a path typed into the location field and Return shows that
// folder, or picks that file at once ("~" is the home folder, a relative
// path starts at the folder shown); while the list has the keyboard (from
// the start, and after a row or a path is opened), typed letters choose the
// first entry whose name starts with them, and Return opens it.
//
// Import: a file of one of the document types is picked; the delegate gets
// its own path and the file is never changed, moved or deleted (copying it
// in is the caller's business). Export to a service: a folder is picked
// with "Save Here", the file is copied into it (never over an existing
// item) and the delegate gets the copy.
//
// The picker goes away before the delegate hears of the outcome, so the
// delegate may present what it likes in its place.

#include "platform/foundation/Url.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/NavigationController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class DocumentPickerViewController;
class TableView;
class TextField;

enum class DocumentPickerMode { Import, ExportToService };

// Every method is optional.
class DocumentPickerDelegate {
public:
    virtual ~DocumentPickerDelegate() = default;
    virtual void documentPickerDidPickDocumentAtURL(DocumentPickerViewController&, const fnd::Url& url) { (void)url; }
    virtual void documentPickerWasCancelled(DocumentPickerViewController&) {}
};

class DocumentPickerViewController : public NavigationController {
public:
    static std::shared_ptr<DocumentPickerViewController> make(std::vector<std::string> documentTypes,
                                                              DocumentPickerMode mode = DocumentPickerMode::Import);
    static std::shared_ptr<DocumentPickerViewController> make(fnd::Url url,
                                                              DocumentPickerMode mode = DocumentPickerMode::ExportToService);
    DocumentPickerViewController(std::vector<std::string> documentTypes, std::optional<fnd::Url> url, DocumentPickerMode mode);
    ~DocumentPickerViewController() override;
    std::string className() const override { return "DocumentPickerViewController"; }
    void awakeFromLayout() override;

    DocumentPickerMode documentPickerMode() const { return mMode; }
    const std::vector<std::string>& documentTypes() const { return mTypes; }
    // The file to export (export mode).
    const std::optional<fnd::Url>& url() const { return mURL; }
    void setDelegate(std::weak_ptr<DocumentPickerDelegate> d) { mDelegate = std::move(d); }

    // The folder shown; setting it shows another (before or while shown).
    const std::string& directory() const;
    void setDirectory(const std::string& path);
    // The person's home folder.
    static std::string homeDirectory();
    // Where a picker of that mode opens.
    static std::string initialDirectory(DocumentPickerMode mode);

    // --- What the list shows (for the test driver) ---
    bool isLoading() const;
    // Why the folder could not be read; empty when it could.
    const std::string& folderError() const;
    TableView& tableView() const;
    TextField& locationField() const;
    // The row of the folder's entry of that name, nullopt when it is not listed.
    std::optional<IndexPath> indexPathForEntry(const std::string& name) const;

    // What the list's rows and buttons do.
    void pick(const std::string& path);
    void exportHere();
    void cancel();

private:
    class FolderList;
    void finish(std::function<void(DocumentPickerDelegate&)> tell);

    std::vector<std::string> mTypes;
    std::optional<fnd::Url> mURL;
    DocumentPickerMode mMode;
    std::weak_ptr<DocumentPickerDelegate> mDelegate;
    std::shared_ptr<FolderList> mList;
    bool mFinished = false;
};

} // namespace ui
