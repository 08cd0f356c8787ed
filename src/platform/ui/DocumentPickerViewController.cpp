#include "platform/ui/DocumentPickerViewController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DocumentTypes.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace ui {

namespace {

constexpr int kParentSection = 0;
constexpr int kEntriesSection = 1;

std::string ShownName(const std::string& path)
{
    if (path == "/") return "/";
    return fnd::MakeValidUtf8(fnd::LastPathComponent(path));
}

std::string SizeText(int64_t bytes)
{
    char buf[32];
    if (bytes < 1000) std::snprintf(buf, sizeof buf, "%lld bytes", static_cast<long long>(bytes));
    else if (bytes < 1000 * 1000) std::snprintf(buf, sizeof buf, "%.0f KB", static_cast<double>(bytes) / 1e3);
    else if (bytes < 1000LL * 1000 * 1000) std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1e6);
    else std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(bytes) / 1e9);
    return buf;
}

// Where a folder really is: a link to a folder, or one back to an ancestor,
// opens that folder rather than a path that grows with every step.
std::string Resolved(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

} // namespace

// The list of one folder.
class DocumentPickerViewController::FolderList : public ViewController,
                                                 public TableViewDataSource,
                                                 public TableViewDelegate {
public:
    explicit FolderList(DocumentPickerViewController& picker) : mPicker(&picker) {}
    ~FolderList() override
    {
        if (mTable) {
            mTable->setDataSource(nullptr);
            mTable->setDelegate(nullptr);
        }
    }
    std::string className() const override { return "DocumentPickerFolderList"; }
    void detach() { mPicker = nullptr; }

    void loadView() override
    {
        auto root = View::make(gfx::Rect{0, 0, 540, 620});
        root->setBackgroundColor(gfx::Color::white());
        mTable = View::make<TableView>(root->bounds());
        mTable->setAutoresizingMask(FlexibleSize);
        mTable->setDataSource(this);
        mTable->setDelegate(this);
        root->addSubview(mTable);
        mStatus = View::make<Label>(gfx::Rect{20, 120, 500, 60});
        mStatus->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
        mStatus->setTextAlignment(gfx::TextAlignment::Center);
        mStatus->setNumberOfLines(3);
        mStatus->setTextColor(gfx::Color::white(0.45f));
        mStatus->setUserInteractionEnabled(false);
        root->addSubview(mStatus);
        setView(root);
    }

    void viewDidLoad() override
    {
        std::weak_ptr<ViewController> weak = weak_from_this();
        auto withPicker = [weak](auto act) {
            return [weak, act](BarButtonItem&) {
                auto self = std::static_pointer_cast<FolderList>(weak.lock());
                if (self && self->mPicker) act(*self->mPicker);
            };
        };
        navigationItem().setLeftBarButtonItem(
            BarButtonItem::system(BarButtonSystemItem::Cancel, withPicker([](DocumentPickerViewController& p) { p.cancel(); })));
        if (mPicker && mPicker->mMode == DocumentPickerMode::ExportToService)
            navigationItem().setRightBarButtonItem(BarButtonItem::titled(
                "Save Here", BarButtonItemStyle::Done, withPicker([](DocumentPickerViewController& p) { p.exportHere(); })));
        show(mFolder.empty() ? homeDirectory() : mFolder);
    }

    // Lists the folder on a worker; a later folder's listing wins over an earlier one.
    void show(const std::string& folder)
    {
        mFolder = folder;
        mLoading = true;
        mListing = {};
        uint64_t generation = ++mGeneration;
        if (!isViewLoaded()) return;
        setTitle(ShownName(folder));
        mStatus->setText("Loading…");
        mTable->reloadData();
        std::vector<std::string> types = mPicker ? mPicker->mTypes : std::vector<std::string>{};
        std::weak_ptr<ViewController> weak = weak_from_this();
        fnd::DispatchQueue::global().async([weak, folder, types, generation] {
            auto listing = std::make_shared<FolderListing>(ListFolderForPicking(folder, types));
            fnd::DispatchQueue::main().async([weak, listing, generation] {
                auto self = std::static_pointer_cast<FolderList>(weak.lock());
                if (self && self->mGeneration == generation) self->listed(std::move(*listing));
            });
        });
    }

    void listed(FolderListing listing)
    {
        mListing = std::move(listing);
        mLoading = false;
        if (!mListing.error.empty())
            mStatus->setText("The folder “" + ShownName(mFolder) + "” cannot be read: " + mListing.error + ".");
        else if (mListing.entries.empty())
            mStatus->setText("No items");
        else
            mStatus->setText("");
        mTable->reloadData();
    }

    const std::string& folder() const { return mFolder; }
    bool loading() const { return mLoading; }
    const std::string& error() const { return mListing.error; }
    TableView& table() { return *mTable; }
    std::optional<IndexPath> rowOf(const std::string& name) const
    {
        if (mLoading) return std::nullopt;
        for (size_t i = 0; i < mListing.entries.size(); ++i)
            if (mListing.entries[i].name == name) return IndexPath{kEntriesSection, static_cast<int>(i)};
        return std::nullopt;
    }

private:
    bool atRoot() const { return mFolder == "/"; }
    bool exporting() const { return mPicker && mPicker->mMode == DocumentPickerMode::ExportToService; }
    std::string pathOf(const DocumentEntry& e) const { return fnd::AppendingPathComponent(mFolder, e.name); }
    bool choosable(const DocumentEntry& e) const { return e.isFolder || (e.pickable && !exporting()); }

    int numberOfSectionsInTableView(TableView&) override { return 2; }
    int numberOfRowsInSection(TableView&, int section) override
    {
        if (section == kParentSection) return atRoot() ? 0 : 1;
        return mLoading ? 0 : static_cast<int>(mListing.entries.size());
    }
    std::string titleForFooterInSection(TableView&, int section) override
    {
        if (section != kEntriesSection || mListing.omitted == 0) return {};
        return std::to_string(mListing.omitted) + " more items are not shown.";
    }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, IndexPath ip) override
    {
        auto cell = tv.dequeueReusableCell("entry");
        if (!cell) cell = View::make<TableViewCell>(TableViewCellStyle::Subtitle, "entry");
        auto* detail = cell->detailTextLabel();
        if (ip.section == kParentSection) {
            cell->textLabel().setText("Enclosing Folder");
            cell->textLabel().setTextColor(gfx::Color::black());
            detail->setText(fnd::MakeValidUtf8(fnd::DeletingLastPathComponent(mFolder)));
            cell->setAccessoryType(TableViewCellAccessory::None);
            cell->setSelectionStyle(TableViewCellSelectionStyle::Default);
            return cell;
        }
        auto& e = mListing.entries[static_cast<size_t>(ip.row)];
        bool can = choosable(e);
        cell->textLabel().setText(fnd::MakeValidUtf8(e.name));
        cell->textLabel().setTextColor(can ? gfx::Color::black() : gfx::Color::white(0.6f));
        detail->setText(e.isFolder ? "Folder" : SizeText(e.size));
        cell->setAccessoryType(e.isFolder ? TableViewCellAccessory::DisclosureIndicator : TableViewCellAccessory::None);
        cell->setSelectionStyle(can ? TableViewCellSelectionStyle::Default : TableViewCellSelectionStyle::None);
        return cell;
    }
    float heightForRowAtIndexPath(TableView&, IndexPath) override { return 52; }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath ip) override
    {
        if (ip.section == kEntriesSection && !choosable(mListing.entries[static_cast<size_t>(ip.row)])) return std::nullopt;
        return ip;
    }
    void didSelectRowAtIndexPath(TableView& tv, IndexPath ip) override
    {
        tv.deselectRowAtIndexPath(ip, false);
        if (ip.section == kParentSection) {
            show(fnd::DeletingLastPathComponent(mFolder).empty() ? "/" : fnd::DeletingLastPathComponent(mFolder));
            return;
        }
        auto& e = mListing.entries[static_cast<size_t>(ip.row)];
        if (e.isFolder) show(Resolved(pathOf(e)));
        else if (mPicker) mPicker->pick(pathOf(e));
    }

    DocumentPickerViewController* mPicker;  // the picker owns the list
    std::shared_ptr<TableView> mTable;
    std::shared_ptr<Label> mStatus;
    std::string mFolder;
    FolderListing mListing;
    bool mLoading = true;
    uint64_t mGeneration = 0;
};

std::shared_ptr<DocumentPickerViewController> DocumentPickerViewController::make(std::vector<std::string> types,
                                                                                 DocumentPickerMode mode)
{
    return ViewController::make<DocumentPickerViewController>(std::move(types), std::nullopt, mode);
}

std::shared_ptr<DocumentPickerViewController> DocumentPickerViewController::make(fnd::Url url, DocumentPickerMode mode)
{
    return ViewController::make<DocumentPickerViewController>(std::vector<std::string>{}, std::move(url), mode);
}

DocumentPickerViewController::DocumentPickerViewController(std::vector<std::string> types, std::optional<fnd::Url> url,
                                                           DocumentPickerMode mode)
    : mTypes(std::move(types)), mURL(std::move(url)), mMode(mode)
{
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    setPreferredContentSize({540, 620});
}

DocumentPickerViewController::~DocumentPickerViewController()
{
    if (mList) mList->detach();
}

void DocumentPickerViewController::awakeFromLayout()
{
    mList = ViewController::make<FolderList>(*this);
    setViewControllers({mList});
}

std::string DocumentPickerViewController::homeDirectory()
{
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

const std::string& DocumentPickerViewController::directory() const { return mList->folder(); }
void DocumentPickerViewController::setDirectory(const std::string& path) { mList->show(Resolved(path)); }
bool DocumentPickerViewController::isLoading() const { return mList->loading(); }
const std::string& DocumentPickerViewController::folderError() const { return mList->error(); }
TableView& DocumentPickerViewController::tableView() const
{
    mList->view();
    return mList->table();
}
std::optional<IndexPath> DocumentPickerViewController::indexPathForEntry(const std::string& name) const
{
    return mList->rowOf(name);
}

void DocumentPickerViewController::finish(std::function<void(DocumentPickerDelegate&)> tell)
{
    if (mFinished) return;
    mFinished = true;
    auto keep = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
    dismissViewController(true, [keep, tell] {
        if (auto d = keep->mDelegate.lock()) tell(*d);
    });
}

void DocumentPickerViewController::pick(const std::string& path)
{
    if (mMode != DocumentPickerMode::Import) return;
    auto url = fnd::Url::fileUrl(path);
    finish([this, url](DocumentPickerDelegate& d) { d.documentPickerDidPickDocumentAtURL(*this, url); });
}

void DocumentPickerViewController::exportHere()
{
    if (mMode != DocumentPickerMode::ExportToService || !mURL || mFinished) return;
    std::string from = mURL->path();
    std::string to = fnd::AppendingPathComponent(directory(), fnd::LastPathComponent(from));
    fnd::FileError error;
    std::string problem;
    if (fnd::FileManager::fileExists(to))
        problem = "An item named “" + ShownName(to) + "” already exists in “" + ShownName(directory()) +
                  "”. Choose another folder.";
    else if (!fnd::FileManager::copyItem(from, to, &error))
        problem = error.message;
    if (!problem.empty()) {
        auto alert = AlertController::make("Cannot Save Here", problem, AlertControllerStyle::Alert);
        alert->addAction(AlertAction::make("OK", AlertActionStyle::Cancel));
        presentViewController(alert, true);
        return;
    }
    auto url = fnd::Url::fileUrl(to);
    finish([this, url](DocumentPickerDelegate& d) { d.documentPickerDidPickDocumentAtURL(*this, url); });
}

void DocumentPickerViewController::cancel()
{
    finish([this](DocumentPickerDelegate& d) { d.documentPickerWasCancelled(*this); });
}

} // namespace ui
