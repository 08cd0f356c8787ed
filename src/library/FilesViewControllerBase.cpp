/*
 * Serves one folder's entries to a table screen as sections and rows, and lets a second table of
 * search results use the same data source. Callbacks tell the two apart by comparing the table
 * with mTable: the own list reads the model, while another table reads the filtered map once
 * results are displayed. The same distinction decides which folder an entry's path is built from,
 * so an entry must be resolved for the table it came from. Cells are reused, so the cell builders
 * set the row's texts and colours anew on each call. In add mode, a tapped button leads back
 * through its cell to the entry, which is marked and handed to the owner.
 */
#include "library/FilesViewControllerBase.h"

#include "engine/EngineSettings.h"
#include "library/FilesAddModeOwner.h"
#include "library/LibraryPaths.h"
#include "library/ListRowMetrics.h"
#include "library/ORVFilesTableViewCell.h"
#include "platform/foundation/ErrnoMessage.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Utf8.h"
#include "platform/graphics/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/MidiFileProbe.h"
#include "util/SandboxPaths.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <exception>

namespace {

constexpr float kHeaderFactor = 0.7f;
// Add mode has a fixed row height, so its folder names and headers use this fixed size rather than
// the list's font size.
constexpr float kAddModeFolderFontSize = 17;
constexpr float kSmallFontSize = 13;
const gfx::Color kAddedGrey = gfx::Color::rgba(0.5f, 0.5f, 0.5f, 1);
const gfx::Color kNotMidiRed = gfx::Color::rgba(1, 0, 0, 1);
const gfx::Color kHeaderBackground = gfx::Color::rgb255(247, 247, 247);
// Section arrays are returned by reference, so "no entries" needs an object that outlives each
// call. This one lasts as long as the program.
const FilesViewControllerBase::Section kNoEntries;

// The platform's line-break mode numbers, as "SearchLineBreakMode" stores them.
gfx::LineBreak LineBreakForMode(int mode)
{
    // Mode 4, tail truncation, has no case of its own: it shares the default with numbers outside
    // the known range.
    switch (mode) {
    case 0: return gfx::LineBreak::WordWrap;
    case 1: return gfx::LineBreak::CharWrap;
    case 2: return gfx::LineBreak::Clip;
    case 3: return gfx::LineBreak::TruncateHead;
    case 5: return gfx::LineBreak::TruncateMiddle;
    default: return gfx::LineBreak::TruncateTail;
    }
}

bool HasSongExtension(const std::string& name)
{
    // Case does not matter, so "Song.MID" and "song.Kar" both count, while a name without an
    // extension does not.
    const std::string extension = fnd::PathExtension(name);
    return EqualsIgnoringCase(extension, "mid") || EqualsIgnoringCase(extension, "kar");
}

// The header of a section of a plain list: its title on the light grey of such headers.
class FileListSectionHeader : public ui::View {
public:
    FileListSectionHeader()
    {
        setBackgroundColor(kHeaderBackground);
        // The header only displays a title, so it takes no touches itself.
        setUserInteractionEnabled(false);
        mLabel = ui::View::make<ui::Label>();
        mLabel->setBackgroundColor(gfx::Color::clear());
        addSubview(mLabel);
    }
    std::string className() const override { return "FileListSectionHeader"; }
    ui::Label& textLabel() const { return *mLabel; }
    void layoutSubviews() override
    {
        const gfx::Rect b = bounds();
        // Leaves 15 points on each side: a header 320 wide gives a label 290 wide. Below 30 the
        // width is held at 0 instead of going negative.
        mLabel->setFrame({15, 0, std::max(0.0f, b.width() - 30), b.height()});
    }

private:
    std::shared_ptr<ui::Label> mLabel;
};

} // namespace

// Members are initialised in the order the class declares them, and two of these read an earlier
// one: the view controller needs mAppDelegate, and the root test needs mCurrentPath after the
// argument has been moved into it. Keep the declarations in that order. The root test compares
// whole strings, so a path spelled differently from the Documents path, say with a trailing slash,
// does not count as the root.
FilesViewControllerBase::FilesViewControllerBase(std::string currentPath)
    : mAppDelegate(OrvantaAppDelegate::shared()),
      mOrvantaViewController(mAppDelegate ? mAppDelegate->viewController().get() : nullptr),
      mCurrentPath(std::move(currentPath)),
      mbIsRootFolder(mCurrentPath == DocumentsDirectoryPath())
{
}

FilesViewControllerBase::FilesViewControllerBase(std::string currentPath, std::shared_ptr<ORVFilesDataModel> model)
    : FilesViewControllerBase(std::move(currentPath))
{
    setFilesDataModel(std::move(model), false);
}

FilesViewControllerBase::~FilesViewControllerBase()
{
    // loadView gives the table plain pointers to this object, and the table is shared, so another
    // holder may keep it longer. Clearing both pointers stops it from calling a destroyed
    // controller. The table is null if the view was never loaded.
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void FilesViewControllerBase::setFilesDataModel(std::shared_ptr<ORVFilesDataModel> model, bool owned)
{
    // The shared pointer keeps the model alive whatever `owned` says; the flag is only recorded.
    // The table is not reloaded here.
    mFilesDataModel = std::move(model);
    bOwnsDataModel = owned;
}

// ------------------------------------------------------------------ entries

const FilesViewControllerBase::Section& FilesViewControllerBase::fileArrayForSection(int section) const
{
    // A missing model or a section out of range yields the empty array, so callers need no check
    // of their own before asking for its size.
    if (!mFilesDataModel || section < 0 || section >= mFilesDataModel->numSections()) return kNoEntries;
    const std::string& title = mFilesDataModel->keyForSection(section);
    if (mSearchTableIsDisplayed) {
        // The filtered map need not hold each title of the model. A section without hits is simply
        // empty, which keeps section numbers the same in both tables.
        auto found = mFilteredDictOfFiles.find(title);
        return found == mFilteredDictOfFiles.end() ? kNoEntries : found->second;
    }
    const Section* entries = mFilesDataModel->objectForKey(title);
    return entries ? *entries : kNoEntries;
}

const FilesViewControllerBase::Section& FilesViewControllerBase::fileArrayForTableView(const ui::TableView& table,
                                                                                       int section) const
{
    // The list under the results goes on showing the model even while results are displayed, so
    // this path must not consult the filtered map for it.
    if (&table != mTable.get()) return fileArrayForSection(section);
    if (!mFilesDataModel || section < 0 || section >= mFilesDataModel->numSections()) return kNoEntries;
    const Section* entries = mFilesDataModel->objectForKey(mFilesDataModel->keyForSection(section));
    return entries ? *entries : kNoEntries;
}

std::string FilesViewControllerBase::prependSubfoldersToFilename(const NamePlusAdd& entry) const
{
    return prependSubfoldersToFilename(entry, resolvesInSearchResults());
}

std::string FilesViewControllerBase::completeFileNameFromNamePlusAdd(const NamePlusAdd& entry) const
{
    return completeFileNameFromNamePlusAdd(entry, resolvesInSearchResults());
}

std::string FilesViewControllerBase::prependSubfoldersToFilename(const NamePlusAdd& entry, bool fromSearchResults) const
{
    // A search over every folder gives parent folders relative to Documents, so the current folder
    // plays no part: parent "Pop" and file "a.mid" give "Pop/a.mid".
    if (fromSearchResults && gSearchInEveryFolder)
        return entry.parentFolder().empty() ? entry.fileName() : entry.parentFolder() + "/" + entry.fileName();
    if (mbIsRootFolder) return entry.fileName();
    const std::string documents = DocumentsDirectoryPath();
    // The extra 1 skips the slash after the Documents path: with Documents at "/D" and the current
    // folder "/D/Pop/Rock", the result is "Pop/Rock". The length test keeps substr from starting
    // past the end when the two paths are equally long.
    std::string relativeFolder = mCurrentPath.size() > documents.size() ? mCurrentPath.substr(documents.size() + 1) : "";
    return relativeFolder.empty() ? entry.fileName() : relativeFolder + "/" + entry.fileName();
}

std::string FilesViewControllerBase::completeFileNameFromNamePlusAdd(const NamePlusAdd& entry, bool fromSearchResults) const
{
    // Only the starting folder depends on the search. With Documents at "/D" and this screen at
    // "/D/Pop", an entry with parent "Rock" and file "a.mid" becomes "/D/Rock/a.mid" from a search
    // over every folder, but "/D/Pop/Rock/a.mid" otherwise.
    std::string path = fromSearchResults && gSearchInEveryFolder ? DocumentsDirectoryPath() : mCurrentPath;
    if (!entry.parentFolder().empty()) path = fnd::AppendingPathComponent(path, entry.parentFolder());
    return fnd::AppendingPathComponent(path, entry.fileName());
}

std::optional<ui::IndexPath> FilesViewControllerBase::rowOfFile(const ui::TableView& table, const std::string& fullPath) const
{
    if (!mFilesDataModel || fullPath.empty()) return std::nullopt;
    const std::string name = fnd::LastPathComponent(fullPath);
    // Paths must be built by the rule of the table being searched, or an entry from the results
    // would be compared under the wrong folder.
    const bool fromResults = !isOwnTable(table);
    for (int s = 0; s < mFilesDataModel->numSections(); ++s) {
        const Section& entries = fileArrayForTableView(table, s);
        for (size_t r = 0; r < entries.size(); ++r) {
            const NamePlusAdd& entry = *entries[r];
            // The short name is compared first, so the full path is built only for entries that
            // could match. The name alone is not enough, since results from several folders may
            // hold equal names.
            if (entry.fileName() == name && completeFileNameFromNamePlusAdd(entry, fromResults) == fullPath)
                return ui::IndexPath{s, static_cast<int32_t>(r)};
        }
    }
    return std::nullopt;
}

std::string FilesViewControllerBase::keyForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const Section& entries = fileArrayForTableView(tv, ip.section);
    // The negative test comes before the cast, which would turn -1 into a huge index. The empty
    // key returned here matches no row, because rowOfFile rejects an empty path.
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= entries.size()) return {};
    return completeFileNameFromNamePlusAdd(*entries[static_cast<size_t>(ip.row)], !isOwnTable(tv));
}

std::optional<ui::IndexPath> FilesViewControllerBase::indexPathForRowKey(ui::TableView& tv, const std::string& key, ui::IndexPath)
{
    // The row's former position is ignored: the path is searched for afresh, so a row is found
    // again after entries before it were added or removed.
    return rowOfFile(tv, key);
}

bool FilesViewControllerBase::isCurrentPathWriteProtected() const
{
    // access returns 0 only when writing is permitted. Any failure counts as protected, including
    // a folder that no longer exists.
    return access(mCurrentPath.c_str(), W_OK) != 0;
}

std::string FilesViewControllerBase::displayedName(const NamePlusAdd& entry) const
{
    const std::string file = fnd::MakeValidUtf8(entry.fileName());
    // Without a sequence name the file name is shown whatever the display type, which avoids an
    // empty row or empty parentheses.
    if (entry.sequenceName().empty()) return file;
    // For "a.mid" with the sequence name "Blue", type 1 shows "Blue", type 2 "(Blue) - a.mid" and
    // type 3 "(a.mid) - Blue".
    switch (gFileDisplayType) {
    case 1: return entry.sequenceName();
    case 2: return "(" + entry.sequenceName() + ") - " + file;
    case 3: return "(" + file + ") - " + entry.sequenceName();
    default: return file;
    }
}

// ------------------------------------------------------------------ heights

float FilesViewControllerBase::myComputeHeightForRowOrHeader(bool header) const
{
    float height = kAddModeRowHeight;
    if (!isAddMode()) {
        // Asked for every row of a list of thousands: measured once per font size.
        static int32_t measuredSize = -1;
        static float measuredHeight = 0;
        // The cache is shared by all screens of this class and keyed by font size alone. The
        // initial -1 forces a measurement on the first call. If the row height came to depend on
        // anything else, the key would have to include it.
        if (gTableViewFontSize != measuredSize) {
            measuredHeight = ListRowHeight();
            measuredSize = gTableViewFontSize;
        }
        height = measuredHeight;
    }
    // Rounded up to a whole number: a row of 44 gives 44 * 0.7 = 30.8 and so a header of 31, and
    // the add mode row of 40 gives 28.
    return header ? std::ceil(height * kHeaderFactor) : height;
}

// -------------------------------------------------------- table data source

int FilesViewControllerBase::numberOfSectionsInTableView(ui::TableView&)
{
    return mFilesDataModel ? mFilesDataModel->numSections() : 0;
}

std::vector<std::string> FilesViewControllerBase::sectionIndexTitlesForTableView(ui::TableView&)
{
    return mFilesDataModel ? mFilesDataModel->sectionIndexTitles() : std::vector<std::string>{};
}

std::string FilesViewControllerBase::titleForHeaderInSection(ui::TableView& tv, int section)
{
    // During a search the own list loses its headers. The empty title makes viewForHeaderInSection
    // return no view, and heightForHeaderInSection returns 0 under the same condition; the two
    // tests must stay in step.
    if ((&tv == mTable.get() && mbIsSearching) || !mFilesDataModel) return {};
    return mFilesDataModel->keyForSection(section);
}

int FilesViewControllerBase::numberOfRowsInSection(ui::TableView& tv, int section)
{
    return static_cast<int>(fileArrayForTableView(tv, section).size());
}

std::shared_ptr<ui::View> FilesViewControllerBase::viewForHeaderInSection(ui::TableView& tv, int section)
{
    const std::string title = titleForHeaderInSection(tv, section);
    if (title.empty()) return nullptr;
    auto header = ui::View::make<FileListSectionHeader>();
    header->textLabel().setText(title);
    const float size = isAddMode() ? kAddModeFolderFontSize : static_cast<float>(gTableViewFontSize);
    header->textLabel().setFont(gfx::Font::boldSystemFont(size));
    return header;
}

float FilesViewControllerBase::heightForHeaderInSection(ui::TableView& tv, int section)
{
    if (&tv == mTable.get() && mbIsSearching) return 0;
    // The model's sections are all reported to the table, even empty ones. Zero height keeps those
    // without rows from showing a bare header.
    if (fileArrayForTableView(tv, section).empty()) return 0;
    return myComputeHeightForRowOrHeader(true);
}

float FilesViewControllerBase::heightForRowAtIndexPath(ui::TableView&, ui::IndexPath)
{
    return myComputeHeightForRowOrHeader(false);
}

std::shared_ptr<ui::TableViewCell> FilesViewControllerBase::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    try {
        const Section& entries = fileArrayForTableView(tv, ip.section);
        // at() throws for a row outside the array, and a negative row becomes a huge index that
        // throws too. The handler below then supplies an error row, as it does for standard
        // exceptions thrown while a cell is being built.
        const NamePlusAdd& entry = *entries.at(static_cast<size_t>(ip.row));
        return entry.isFolder() ? folderCell(tv, entry) : fileCell(tv, entry);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FilesViewControllerBase: row %d of section %d: %s\n", ip.row, ip.section, e.what());
        auto cell = tv.dequeueReusableCell(kErrorCellIdentifier);
        if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, kErrorCellIdentifier);
        cell->textLabel().setText("This is an error - please report to Halmira.");
        if (cell->detailTextLabel())
            cell->detailTextLabel()->setText("Please provide a step by step description about how this error appears!");
        return cell;
    }
}

std::shared_ptr<ui::TableViewCell> FilesViewControllerBase::folderCell(ui::TableView& tv, const NamePlusAdd& entry)
{
    auto cell = tv.dequeueReusableCell(kFolderCellIdentifier);
    if (!cell) {
        cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kFolderCellIdentifier);
        cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
    }
    // The colour is applied on each call, not just when the cell is made, so a reused cell takes
    // on the current one. Blue stands in when there is no main view controller.
    const gfx::Color color = mOrvantaViewController ? mOrvantaViewController->folderColor() : gfx::Color::rgba(0, 0, 1, 1);
    cell->imageView().setImage(ListFolderImageTinted(color, myComputeHeightForRowOrHeader(false)));
    cell->textLabel().setTextColor(color);
    const float size = isAddMode() ? kAddModeFolderFontSize : static_cast<float>(gTableViewFontSize);
    cell->textLabel().setFont(gfx::Font::boldSystemFont(size));
    cell->textLabel().setText(fnd::MakeValidUtf8(entry.fileName()));
    return cell;
}

std::shared_ptr<ui::TableViewCell> FilesViewControllerBase::fileCell(ui::TableView& tv, const NamePlusAdd& entry)
{
    // The cast gives null both when no cell is waiting for reuse and when the cell is of another
    // type; either way a new one is made.
    std::shared_ptr<ORVFilesTableViewCell> cell =
        std::dynamic_pointer_cast<ORVFilesTableViewCell>(tv.dequeueReusableCell(ORVFilesTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = ui::View::make<ORVFilesTableViewCell>();
        if (isAddMode()) {
            auto add = ui::Button::make(ui::ButtonType::ContactAdd);
            add->sizeToFit();
            // The table holds the cell, the cell its button and the button this action. A strong
            // pointer here would close a circle and keep the controller alive for good.
            std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
            add->addAction(
                [weakSelf](ui::Control& sender, const ui::Event*) {
                    if (auto self = weakSelf.lock())
                        static_cast<FilesViewControllerBase&>(*self).addButtonTapped(static_cast<ui::Button&>(sender));
                },
                ui::ControlEventTouchUpInside);
            cell->setAccessoryView(add);
        }
        // As a cell made from its layout: the columns are decided once, when it is made.
        cell->applyDisplayBPMKeySignature(gDisplayBPMKeySignature);
    }
    const bool columns = gDisplayBPMKeySignature != 0;
    ui::Label& name = columns ? cell->leftLabel() : cell->textLabel();
    std::string text = displayedName(entry);
    // Only the search's results follow the search's own line-break setting;
    // the list under them is cut at the end, as the file list always is.
    if (mbIsSearching && !isOwnTable(tv) && gSearchInEveryFolder && gPrependFolderNamesWhenSearching) {
        // Puts the folder before the name, so "a.mid" in "Pop" reads "/Pop/a.mid". Entries
        // directly in Documents have no parent folder and keep the bare name.
        if (!entry.parentFolder().empty()) text = "/" + fnd::MakeValidUtf8(entry.parentFolder()) + "/" + text;
        name.setLineBreakMode(LineBreakForMode(gSearchLineBreakMode));
    } else {
        name.setLineBreakMode(gfx::LineBreak::TruncateTail);
    }
    bool playable = true;
    // Only names without a song extension are probed, and only when all files are listed, so
    // ordinary song rows cost no file access here. A ".mid" file is taken as playable without a
    // look at its content.
    if (gShowAllFiles && !HasSongExtension(entry.fileName())) {
        int format = 0;
        playable = ProbeMidiFileFormat(completeFileNameFromNamePlusAdd(entry, &tv != mTable.get()).c_str(), format);
        if (!playable) text += " - (Not a MIDI file)";
    }
    name.setText(text);
    name.setTextColor(playable ? gfx::Color::black() : kNotMidiRed);
    if (columns) {
        // Both branches write all four labels, because a reused cell still carries the texts of
        // the row it showed before.
        cell->textLabel().setText("");
        cell->bpmLabel().setText(entry.bpm());
        cell->bpmLabel().setTextAlignment(entry.bpm() == "--" ? gfx::TextAlignment::Center : gfx::TextAlignment::Right);
        cell->keyLabel().setText(entry.key());
    } else {
        cell->leftLabel().setText("");
        cell->bpmLabel().setText("");
        cell->keyLabel().setText("");
    }
    if (isAddMode()) {
        // The button travels with the reused cell, so its state must be set for each row, in both
        // directions. A row stays disabled once its song was added or when its file is not
        // playable.
        if (auto* add = dynamic_cast<ui::Button*>(cell->accessoryView().get()))
            add->setEnabled(playable && !entry.isAdded());
        // Replaces the colour chosen above, but only for playable files, so that the red of a
        // non-MIDI file remains.
        if (playable) name.setTextColor(entry.isAdded() ? kAddedGrey : gfx::Color::black());
    } else {
        const float size = static_cast<float>(gTableViewFontSize);
        name.setFont(gfx::Font::boldSystemFont(size));
        // The name follows the list's font size throughout, the two side columns only at 13 or
        // below; larger sizes leave their fonts alone.
        if (size <= kSmallFontSize && columns) {
            cell->keyLabel().setFont(gfx::Font::systemFont(size));
            cell->bpmLabel().setFont(gfx::Font::systemFont(size));
        }
    }
    return cell;
}

// ------------------------------------------------------------------ add mode

void FilesViewControllerBase::addButtonTapped(ui::Button& button)
{
    // Disabled before anything else, so a second tap cannot add the song twice. When the row is
    // built again, fileCell keeps the button disabled through the entry's added mark.
    button.setEnabled(false);
    ui::TableViewCell* cell = nullptr;
    // Climbs the view tree instead of assuming a fixed depth, since there may be views between the
    // button and its cell, or between the cell and its table.
    for (ui::View* v = button.superview(); v && !cell; v = v->superview()) cell = dynamic_cast<ui::TableViewCell*>(v);
    ui::TableView* table = nullptr;
    for (ui::View* v = cell ? cell->superview() : nullptr; v && !table; v = v->superview())
        table = dynamic_cast<ui::TableView*>(v);
    if (!cell || !table) return;
    // The row is looked up at the time of the tap. It cannot be stored with the button, because a
    // reused cell moves to other rows.
    const auto row = table->indexPathForCell(*cell);
    if (!row) return;
    const Section& entries = fileArrayForSection(row->section);
    if (row->row < 0 || static_cast<size_t>(row->row) >= entries.size()) return;
    NamePlusAdd& entry = *entries[static_cast<size_t>(row->row)];
    // The mark is kept in the entry, not in the cell, so the row is still grey after it was
    // scrolled away and its cell reused.
    entry.setIsAdded(true);
    auto* files = dynamic_cast<ORVFilesTableViewCell*>(cell);
    // Must pick the same label as fileCell, which shows the name in the left column when the
    // columns are on. Recolouring it directly saves a reload of the row.
    ui::Label& name = files && gDisplayBPMKeySignature != 0 ? files->leftLabel() : cell->textLabel();
    name.setTextColor(kAddedGrey);
    if (auto owner = m_theOwner.lock()) owner->addCollectedFile(prependSubfoldersToFilename(entry));
}

// ------------------------------------------------------------------ view

void FilesViewControllerBase::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Plain);
    // The table gets plain pointers to this controller; the destructor clears them again.
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void FilesViewControllerBase::viewDidLoad()
{
    mTable->setBackgroundColor(gfx::Color::white());
    showWhetherTheFolderCouldBeRead();
}

void FilesViewControllerBase::showWhetherTheFolderCouldBeRead()
{
    // The table must exist before this runs. Both outcomes set a footer, so a later call replaces
    // an earlier message or blank footer. A missing model counts as no error.
    const int error = mFilesDataModel ? mFilesDataModel->readError() : 0;
    if (!error) {
        // An empty footer: no separator lines below the last row.
        mTable->setTableFooterView(ui::View::make<ui::View>(gfx::Rect{0, 0, 320, 0}));
        return;
    }
    auto label = ui::View::make<ui::Label>(gfx::Rect{0, 0, 320, 88});
    label->setText(fnd::ErrnoMessage("The folder \u201c" + fnd::MakeValidUtf8(fnd::LastPathComponent(mCurrentPath)) +
                                         "\u201d cannot be read",
                                     error) +
                   ".");
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setNumberOfLines(3);
    label->setTextColor(gfx::Color::white(0.45f));
    // The label starts 320 wide and then follows the table's width, which keeps the centred text
    // in the middle after a rotation.
    label->setAutoresizingMask(ui::FlexibleWidth);
    mTable->setTableFooterView(label);
}

void FilesViewControllerBase::didRotateFromInterfaceOrientation(ui::InterfaceOrientation)
{
    // Under a search the list keeps its place, and its field with it.
    if (mbIsSearching || !mTable) return;
    // A rotation changes the visible height, which can leave the selected row outside it, so it is
    // scrolled back into view. Without a selection the list stays where it is.
    if (auto selected = mTable->indexPathForSelectedRow())
        mTable->scrollToRowAtIndexPath(*selected, ui::TableViewScrollPosition::None, true);
}
