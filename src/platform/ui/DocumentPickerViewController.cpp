/*
 * Lets the person browse folders in a table and ends by handing the delegate one file, one
 * exported copy or a cancellation. Rows, the location field and typed letters all belong to the
 * inner list, whose show() starts a listing on a worker and whose listed() takes the result back
 * on the main queue. Choices go from the list to pick(), exportHere() or cancel() on the picker,
 * and these end in finish(), which acts only once. The picker owns the list, and the list points
 * back with a raw pointer that the picker's destructor clears, so list code checks it before use.
 */
#include "platform/ui/DocumentPickerViewController.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/DocumentTypes.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace ui {

namespace {

// The section numbers are fixed: at the root the parent section stays but has no rows, so entries
// keep their index paths in section 1.
constexpr int kParentSection = 0;
constexpr int kEntriesSection = 1;
// Letters typed within this time of each other make one name to look for.
constexpr int64_t kTypeAheadPauseNs = 1'000'000'000;
// The location field is 16 shorter than the bar, which leaves it 32 high with a gap of 8 above and
// below.
constexpr float kLocationBarHeight = 48;
// Where the last import was taken from, and where the last export went, for the next picker.
constexpr const char* kLastImportFolderKey = "DocumentPickerLastImportFolder";
constexpr const char* kLastExportFolderKey = "DocumentPickerLastExportFolder";

// For display only. A file name may hold bytes that are not UTF-8, and the repaired text might no
// longer name the file, so paths are built from the raw name instead.
std::string ShownName(const std::string& path)
{
    if (path == "/") return "/";
    return fnd::MakeValidUtf8(fnd::LastPathComponent(path));
}

// Units are decimal, in steps of 1000: 999 gives "999 bytes", 45,300 gives "45 KB" and 1,234,567
// gives "1.2 MB".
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
    // Given a null buffer, realpath allocates the result, which must be freed here. When it fails,
    // for example because the folder is gone, the path comes back unchanged, so listing it can
    // still report the error.
    char* real = realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

// stat follows links, so a link to a folder counts as one. An empty path, which XdgMusicFolder()
// returns when it finds nothing, does not.
bool IsFolder(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The desktop's music folder as the person's user-dirs.dirs names it
// (XDG_MUSIC_DIR="$HOME/Music"); empty when it names none.
std::string XdgMusicFolder(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME counts only when it is an absolute path; otherwise the file is looked for
    // under .config in the home folder. If it cannot be opened, the loop ends at once and the
    // result is empty.
    std::ifstream in((config && *config == '/' ? std::string(config) : home + "/.config") + "/user-dirs.dirs");
    const std::string key = "XDG_MUSIC_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        // The length test makes sure that the closing quote is not the opening one: a line that
        // stops right after XDG_MUSIC_DIR=" also ends in a quote, but has no value to cut out.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With the home folder /home/me, "$HOME/Music" becomes "/home/me/Music": the five
        // characters of $HOME are replaced and the rest is kept.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        // Naming the home folder itself is how the file turns a folder off.
        return value.size() > 1 && value[0] == '/' && Resolved(value) != Resolved(home) ? value : std::string();
    }
    return {};
}

// The list takes the keyboard: typed letters look for a name, Return opens the chosen row.
// The keys that type (their text arrives apart) and the arrows across are
// the list's too: no command for the screens behind the picker.
class FolderTable : public TableView {
public:
    using TableView::TableView;
    std::string className() const override { return "DocumentPickerFolderTable"; }
    // Both callbacks are set by the folder list and capture it by raw pointer, so it resets them
    // when it is destroyed.
    std::function<void(const std::string&)> typed;
    std::function<void()> returned;
    bool canBecomeFirstResponder() const override { return true; }
    bool acceptsTypedText() const override { return true; }
    void insertText(const std::string& text) override
    {
        if (typed) typed(text);
    }
    bool keyDown(const KeyEvent& key) override
    {
        // Only a plain Return opens the row; with a modifier held it goes on to the test below.
        if (key.key == Key::Return && key.modifiers == 0 && returned) {
            returned();
            return true;
        }
        return key.types() || ((key.key == Key::Left || key.key == Key::Right) && key.modifiers == 0);
    }
};

} // namespace

// The list of one folder.
class DocumentPickerViewController::FolderList : public ViewController,
                                                 public TableViewDataSource,
                                                 public TableViewDelegate,
                                                 public TextFieldDelegate {
public:
    explicit FolderList(DocumentPickerViewController& picker) : mPicker(&picker) {}
    ~FolderList() override
    {
        // The views are shared and may outlive the list, while their delegates and callbacks point
        // straight at it. Cutting them here keeps a late event from reaching a destroyed object.
        // Both pointers are null if the view was never loaded.
        if (mTable) {
            mTable->setDataSource(nullptr);
            mTable->setDelegate(nullptr);
            mTable->typed = nullptr;
            mTable->returned = nullptr;
        }
        if (mLocation) mLocation->setDelegate(nullptr);
    }
    std::string className() const override { return "DocumentPickerFolderList"; }
    // Called by the picker as it is destroyed. From then on the buttons and file rows do nothing,
    // though the list itself may live a little longer.
    void detach() { mPicker = nullptr; }

    void loadView() override
    {
        auto root = View::make(gfx::Rect{0, 0, 540, 620});
        root->setBackgroundColor(gfx::Color::white());
        // Where the list is, and where a typed path takes it.
        mLocation = View::make<TextField>(gfx::Rect{10, 8, 520, kLocationBarHeight - 16});
        mLocation->setAutoresizingMask(FlexibleWidth);
        mLocation->setBorderStyle(TextBorderStyle::RoundedRect);
        mLocation->setFont(gfx::Font::systemFont(15));
        mLocation->setPlaceholder("Folder or file");
        mLocation->setClearButtonMode(TextFieldViewMode::WhileEditing);
        mLocation->setDelegate(this);
        root->addSubview(mLocation);
        mTable = View::make<FolderTable>(gfx::Rect{0, kLocationBarHeight, 540, 620 - kLocationBarHeight});
        mTable->setAutoresizingMask(FlexibleSize);
        mTable->setDataSource(this);
        mTable->setDelegate(this);
        mTable->typed = [this](const std::string& text) { typeAhead(text); };
        mTable->returned = [this] {
            if (auto ip = mTable->indexPathForSelectedRow()) open(*ip);
        };
        root->addSubview(mTable);
        mStatus = View::make<Label>(gfx::Rect{20, kLocationBarHeight + 120, 500, 60});
        mStatus->setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
        mStatus->setTextAlignment(gfx::TextAlignment::Center);
        mStatus->setNumberOfLines(3);
        mStatus->setTextColor(gfx::Color::white(0.45f));
        // The label lies over the table, so it must let touches through to the rows beneath.
        mStatus->setUserInteractionEnabled(false);
        root->addSubview(mStatus);
        setView(root);
    }

    void viewDidLoad() override
    {
        std::weak_ptr<ViewController> weak = weak_from_this();
        // Wraps an action on the picker as a button handler. It looks up the list and then its
        // picker at the time of the tap, so a button that outlives either does nothing.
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
        // A folder given through setDirectory() before the view was loaded is already in mFolder
        // and wins over the default. Calling show() again starts the listing that had to wait for
        // the view.
        show(mFolder.empty() ? initialDirectory(mPicker ? mPicker->mMode : DocumentPickerMode::Import) : mFolder);
    }

    // The list has the keyboard from the start.
    void viewIsAppearing(bool) override { mTable->becomeFirstResponder(); }

    // Lists the folder on a worker; a later folder's listing wins over an earlier one.
    void show(const std::string& folder)
    {
        mFolder = folder;
        mLoading = true;
        mListing = {};
        // Each call gets a new number, and a result is used only if its number is still the
        // latest. If folder A starts as 5 and folder B as 6, A's listing is dropped even when it
        // arrives last.
        uint64_t generation = ++mGeneration;
        mTyped.clear();
        // Before the view exists there are no widgets to update, so the folder is only remembered;
        // viewDidLoad() shows it.
        if (!isViewLoaded()) return;
        setTitle(ShownName(folder));
        // Text that the person is still editing is left alone.
        if (!mLocation->isEditing()) mLocation->setText(fnd::MakeValidUtf8(folder));
        mStatus->setText("Loading…");
        // The entries are empty now, but the row for the enclosing folder remains, so a slow
        // folder can be left before its listing arrives.
        mTable->reloadData();
        // Copied here on the main thread, so the worker never touches the picker or the list.
        std::vector<std::string> types = mPicker ? mPicker->mTypes : std::vector<std::string>{};
        std::weak_ptr<ViewController> weak = weak_from_this();
        fnd::DispatchQueue::global().async([weak, folder, types, generation] {
            // Held by a shared pointer so that the main queue's lambda can move the listing out; a
            // listing captured by value would be const there and have to be copied.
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
        // The table must know the new rows before chooseTyped() selects one of them.
        mTable->reloadData();
        chooseTyped();
    }

    const std::string& folder() const { return mFolder; }
    bool loading() const { return mLoading; }
    // Valid only once the view is loaded, as is table(); the picker's accessors load it first.
    TextField& location() { return *mLocation; }
    const std::string& error() const { return mListing.error; }
    TableView& table() { return *mTable; }
    // Compares the raw name exactly, not the repaired text shown in the row. While a listing is
    // under way there are no rows, hence nullopt.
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
    // Folders can be chosen in both modes because choosing one only opens it. Files are choosable
    // for import when their type fits; during an export they are listed but greyed.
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
        // A reused cell may come from either section, so both branches set the text, colour,
        // accessory and selection style in full; otherwise a parent row could keep an entry's grey
        // text or arrow.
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
        // The row is in range because the section reports no rows while a listing is under way.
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
        // Greyed files cannot be selected by a tap. Type-ahead selects rows without this test in
        // view, so open() checks again.
        if (ip.section == kEntriesSection && !choosable(mListing.entries[static_cast<size_t>(ip.row)])) return std::nullopt;
        return ip;
    }
    void didSelectRowAtIndexPath(TableView& tv, IndexPath ip) override
    {
        tv.deselectRowAtIndexPath(ip, false);
        // The tap may have come while the location field had the keyboard; taking it back makes
        // typed letters search the list again.
        mTable->becomeFirstResponder();
        open(ip);
    }

    // A row's folder is shown, a row's file picked.
    void open(IndexPath ip)
    {
        if (ip.section == kParentSection) {
            // The parent of a top-level folder such as /home can come out as an empty path, which
            // stands for the root.
            show(fnd::DeletingLastPathComponent(mFolder).empty() ? "/" : fnd::DeletingLastPathComponent(mFolder));
            return;
        }
        // Return can arrive at a moment when the listing has been emptied, so the row is checked
        // against the entries before it is used.
        if (mLoading || ip.row < 0 || static_cast<size_t>(ip.row) >= mListing.entries.size()) return;
        auto& e = mListing.entries[static_cast<size_t>(ip.row)];
        // The full path is built before show() runs, which matters because show() empties the
        // listing that e refers to.
        if (e.isFolder) show(Resolved(pathOf(e)));
        else if (mPicker && choosable(e)) mPicker->pick(pathOf(e));
    }

    // The first entry whose name starts with what was typed is chosen and shown.
    void typeAhead(const std::string& text)
    {
        const int64_t now = fnd::Clock::nowNs();
        // The pause is counted from the previous letter, not the first. "m" and then "u" 0.4
        // seconds later look for "mu"; an "s" typed 1.5 seconds after that starts over with "s".
        if (now - mLastTypedNs > kTypeAheadPauseNs) mTyped.clear();
        mLastTypedNs = now;
        mTyped += text;
        chooseTyped();
    }

    // Letters typed while the folder is still being listed count once it is.
    void chooseTyped()
    {
        // Runs after each typed letter and again from listed(). show() clears the typed text when
        // it starts, so what is found here was typed for this folder.
        if (mLoading || mTyped.empty()) return;
        // Both sides are case-folded, so "mu" finds "Music". rfind() from position 0 matches only
        // at the start of the name. When nothing matches, the selection stays as it was.
        const std::string wanted = fnd::CaseFolded(mTyped);
        for (size_t i = 0; i < mListing.entries.size(); ++i)
            if (fnd::CaseFolded(mListing.entries[i].name).rfind(wanted, 0) == 0) {
                mTable->selectRowAtIndexPath(IndexPath{kEntriesSection, static_cast<int>(i)}, false,
                                             TableViewScrollPosition::Middle);
                return;
            }
    }

    // Return in the location field: a folder is shown, a file picked at once.
    bool textFieldShouldReturn(TextField& field) override
    {
        std::string typed = field.text();
        while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.pop_back();
        while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.erase(0, 1);
        if (typed.empty()) return false;
        // With the home folder /home/me, "~/Music" becomes "/home/me/Music" and "~" alone the home
        // folder. A form such as "~name" is not expanded; it is taken as an item in the folder
        // shown.
        if (typed == "~" || typed.rfind("~/", 0) == 0) typed = homeDirectory() + typed.substr(1);
        else if (typed[0] != '/') typed = fnd::AppendingPathComponent(mFolder, typed);
        struct stat st;
        // stat follows links, so a link whose target is gone counts as missing.
        const bool exists = stat(typed.c_str(), &st) == 0;
        std::string problem;
        if (exists && S_ISDIR(st.st_mode)) {
            // The list takes the keyboard before show(), since show() does not replace the field's
            // text while it is being edited.
            mTable->becomeFirstResponder();
            show(Resolved(typed));
        } else if (!exists) {
            problem = "There is no folder or file “" + fnd::MakeValidUtf8(typed) + "”.";
        } else if (!S_ISREG(st.st_mode) || exporting() ||
                   !FileConformsToAnyDocumentType(typed, mPicker ? mPicker->mTypes : std::vector<std::string>{})) {
            // Reached for something that is not a regular file, for a file whose type does not
            // fit, and for every file during an export, where only a folder makes sense.
            problem = "“" + ShownName(typed) + "” cannot be chosen here.";
        } else if (mPicker) {
            mPicker->pick(typed);
        }
        if (!problem.empty()) {
            auto alert = AlertController::make("Cannot Open", problem, AlertControllerStyle::Alert);
            alert->addAction(AlertAction::make("OK", AlertActionStyle::Cancel));
            presentViewController(alert, true);
        }
        return false;
    }

    DocumentPickerViewController* mPicker;  // the picker owns the list
    std::shared_ptr<TextField> mLocation;
    std::shared_ptr<FolderTable> mTable;
    std::string mTyped;        // the name looked for by typing
    int64_t mLastTypedNs = 0;
    std::shared_ptr<Label> mStatus;
    std::string mFolder;
    FolderListing mListing;
    // Starts out true so that the table has no entry rows before the first listing arrives.
    bool mLoading = true;
    // Read and changed only on the main thread; the worker just carries a copy back, so no lock is
    // needed.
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
    // The sheet has the same size as the root view that the list builds, 540 by 620.
    setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    setPreferredContentSize({540, 620});
}

DocumentPickerViewController::~DocumentPickerViewController()
{
    // A queued listing result or a view may still hold the list for a moment, so its pointer to
    // this picker is cleared first.
    if (mList) mList->detach();
}

void DocumentPickerViewController::awakeFromLayout()
{
    // mList is null until this has run, and the methods that forward to the list use it without a
    // check.
    mList = ViewController::make<FolderList>(*this);
    setViewControllers({mList});
}

std::string DocumentPickerViewController::homeDirectory()
{
    // HOME is used only when it is an absolute path; next comes the user's entry in the password
    // database, and last the root, so the result is never empty through a missing HOME.
    if (const char* h = std::getenv("HOME"); h && *h == '/') return h;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

std::string DocumentPickerViewController::initialDirectory(DocumentPickerMode mode)
{
    const std::string home = homeDirectory();
    // An export starts where the last one went if that is still a folder, else at home. The music
    // folder plays no part.
    if (mode != DocumentPickerMode::Import) {
        const std::string last = fnd::UserDefaults::standard().stringForKey(kLastExportFolderKey);
        return IsFolder(last) ? Resolved(last) : home;
    }
    // The remembered folder comes first, then the desktop's music folder. One that has since been
    // deleted or unmounted fails the test and the next is tried.
    for (const std::string& folder : {fnd::UserDefaults::standard().stringForKey(kLastImportFolderKey), XdgMusicFolder(home)})
        if (IsFolder(folder)) return Resolved(folder);
    return home;
}

TextField& DocumentPickerViewController::locationField() const
{
    // Asking for the view makes it load, which creates the field that is returned.
    mList->view();
    return mList->location();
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
    // Set before the dismissal starts, so a second tap during the animation cannot report another
    // outcome.
    mFinished = true;
    // Dismissing may drop the last other reference to the picker. The callers' callbacks capture a
    // plain this, which stays valid because the completion holds this pointer.
    auto keep = std::static_pointer_cast<DocumentPickerViewController>(shared_from_this());
    dismissViewController(true, [keep, tell] {
        if (auto d = keep->mDelegate.lock()) tell(*d);
    });
}

void DocumentPickerViewController::pick(const std::string& path)
{
    if (mMode != DocumentPickerMode::Import || mFinished) return;
    // Stores the folder, not the file: picking /home/me/Music/a.mp3 makes the next import open in
    // /home/me/Music.
    fnd::UserDefaults::standard().setObject(kLastImportFolderKey, fnd::Value(fnd::DeletingLastPathComponent(path)));
    auto url = fnd::Url::fileUrl(path);
    finish([this, url](DocumentPickerDelegate& d) { d.documentPickerDidPickDocumentAtURL(*this, url); });
}

void DocumentPickerViewController::exportHere()
{
    if (mMode != DocumentPickerMode::ExportToService || !mURL || mFinished) return;
    std::string from = mURL->path();
    // The copy keeps the source's file name: /tmp/a.mp3 saved in /home/me becomes /home/me/a.mp3.
    std::string to = fnd::AppendingPathComponent(directory(), fnd::LastPathComponent(from));
    fnd::FileError error;
    std::string problem;
    if (fnd::FileManager::fileExists(to))
        problem = "An item named “" + ShownName(to) + "” already exists in “" + ShownName(directory()) +
                  "”. Choose another folder.";
    else if (!fnd::FileManager::copyFileAsNewFile(from, to, &error))
        problem = error.message;
    // On a failure finish() is not called, so the picker stays open and the person can try another
    // folder.
    if (!problem.empty()) {
        auto alert = AlertController::make("Cannot Save Here", problem, AlertControllerStyle::Alert);
        alert->addAction(AlertAction::make("OK", AlertActionStyle::Cancel));
        presentViewController(alert, true);
        return;
    }
    // Remembered only after the copy has succeeded, so a folder that refused the file does not
    // become the next starting point.
    fnd::UserDefaults::standard().setObject(kLastExportFolderKey, fnd::Value(directory()));
    auto url = fnd::Url::fileUrl(to);
    finish([this, url](DocumentPickerDelegate& d) { d.documentPickerDidPickDocumentAtURL(*this, url); });
}

void DocumentPickerViewController::cancel()
{
    // Needs no check of its own: finish() ignores a cancel that comes after a pick or an export.
    finish([this](DocumentPickerDelegate& d) { d.documentPickerWasCancelled(*this); });
}

} // namespace ui
