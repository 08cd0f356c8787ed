/*
 * Lets the user tick entries of one folder and keeps their names in variables outside the object,
 * so the choice outlives the screen. The constructor records the folder and empties the choice,
 * row taps and the select buttons change it, and leaving the screen turns a non-empty choice into
 * the pending move that the static getters report. A reload or rescan drops the choice and closes
 * the screen if it is on top.
 */
#include "library/MoveFilesViewController.h"

#include "library/CloudPlaylistMirror.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace {

const gfx::Color kEditingTint = gfx::Color::rgb255(11, 152, 245);
const gfx::Color kBarTint = gfx::Color::rgba(200 / 255.0f, 200 / 255.0f, 200 / 255.0f, 1);

// The names change with each tick, but the flag follows when the screen disappears, so names can
// be present while no move is pending yet.
bool gHaveFilesToMove = false;
std::vector<std::string> gSelectedFilesToMove;
std::string gMoveFromDirectory;

} // namespace

bool MoveFilesViewController::haveFilesToMove() { return gHaveFilesToMove; }

// Passing true leaves the names as they are. Passing false keeps the source folder, which the next
// picker overwrites.
void MoveFilesViewController::setHaveFilesToMove(bool pending)
{
    gHaveFilesToMove = pending;
    if (!pending) gSelectedFilesToMove.clear();
}

const std::string& MoveFilesViewController::moveFromDirectory() { return gMoveFromDirectory; }

// This refers to the live list: setHaveFilesToMove(false) empties it under a caller that still
// holds the reference, so finish with the names or copy them first.
const std::vector<std::string>& MoveFilesViewController::selectdFiles() { return gSelectedFilesToMove; }

// The base class gets a copy of the folder, which is why the body can still move the string.
// Opening a picker discards the names ticked in an earlier one.
MoveFilesViewController::MoveFilesViewController(std::string folder, std::shared_ptr<ORVFilesDataModel> model)
    : FilesViewControllerBase(folder, std::move(model))
{
    gMoveFromDirectory = std::move(folder);
    gSelectedFilesToMove.clear();
}

MoveFilesViewController::~MoveFilesViewController() { releaseDidLoadItems(); }

// The callbacks capture a bare this, so the destructor drops the tokens while the object is still
// whole.
void MoveFilesViewController::releaseDidLoadItems() { mObservations.clear(); }

// Gives null for a row outside its section. The pointer leads into the model's entry, so it is for
// immediate use; the callers copy or compare the name at once.
const std::string* MoveFilesViewController::nameAt(ui::IndexPath ip) const
{
    const Section& entries = fileArrayForSection(ip.section);
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= entries.size()) return nullptr;
    return &entries[static_cast<size_t>(ip.row)]->fileName();
}

void MoveFilesViewController::viewDidLoad()
{
    FilesViewControllerBase::viewDidLoad();
    setTitle(fnd::Localized("Select Items to Move"));
    // Summed over the sections, and 0 without a model. updateBarButtons compares the number of
    // ticks with this total.
    size_t total = 0;
    if (mFilesDataModel)
        for (const auto& [title, section] : mFilesDataModel->dictionaryOfFiles()) total += section.size();
    setTotalNumItems(total);
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->navigationBar().setBarTintColor(kBarTint);
        navigation->navigationBar().setTranslucent(false);
    }
    mTable->setAllowsMultipleSelection(true);
    auto& center = fnd::NotificationCenter::defaultCenter();
    for (const char* name : {kReloadTableViewNotification, kRescanFilesNotificationName})
        mObservations.push_back(center.addObserver(name, nullptr, [this](const fnd::Notification&) { reloadOrRescanNotification(); }));
}

void MoveFilesViewController::viewWillAppear(bool animated)
{
    FilesViewControllerBase::viewWillAppear(animated);
    addRightNavigationBarButtons();
    // The buttons must be installed first, since updateBarButtons finds them by tag among the
    // items of the navigation bar.
    updateBarButtons();
}

void MoveFilesViewController::viewWillDisappear(bool animated)
{
    FilesViewControllerBase::viewWillDisappear(animated);
    // The Done button only pops the screen; the move becomes pending here. With nothing ticked,
    // this cancels a move that was pending before.
    setHaveFilesToMove(!gSelectedFilesToMove.empty());
}

void MoveFilesViewController::addRightNavigationBarButtons()
{
    // From the right edge: Done (iPad only), "Deselect All", "Select All".
    std::vector<ui::BarButtonItemRef> fromRight;
    if (ui::Device::current().isPad()) {
        auto done = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { done_clicked(); });
        done->setStyle(ui::BarButtonItemStyle::Done);
        fromRight.push_back(done);
    }
    auto deselect = ui::BarButtonItem::titled(fnd::Localized("Deselect All"), ui::BarButtonItemStyle::Plain,
                                              [this](ui::BarButtonItem&) { deselect_all_clicked(); });
    deselect->setTag(kDeselectAllTag);
    fromRight.push_back(deselect);
    auto all = ui::BarButtonItem::titled(fnd::Localized("Select All"), ui::BarButtonItemStyle::Plain,
                                         [this](ui::BarButtonItem&) { select_all_clicked(); });
    all->setTag(kSelectAllTag);
    fromRight.push_back(all);
    for (const auto& item : fromRight) item->setTintColor(kEditingTint);
    navigationItem().setRightBarButtonItems(fromRight, true);
}

void MoveFilesViewController::updateBarButtons()
{
    for (const auto& item : navigationItem().rightBarButtonItems()) {
        // With 12 entries and 12 ticks "Select All" is off; in an empty folder 0 equals 0, so both
        // buttons are off.
        if (item->tag() == kSelectAllTag) item->setEnabled(gSelectedFilesToMove.size() != mTotalNumItems);
        if (item->tag() == kDeselectAllTag) item->setEnabled(!gSelectedFilesToMove.empty());
    }
}

void MoveFilesViewController::select_all_clicked()
{
    // Starting from an empty list keeps rows that were already ticked from being added twice,
    // which would push the count past the total.
    gSelectedFilesToMove.clear();
    for (int s = 0; mFilesDataModel && s < mFilesDataModel->numSections(); ++s) {
        const Section& entries = fileArrayForSection(s);
        for (size_t r = 0; r < entries.size(); ++r) {
            gSelectedFilesToMove.push_back(entries[r]->fileName());
            mTable->selectRowAtIndexPath(ui::IndexPath{s, static_cast<int32_t>(r)}, false, ui::TableViewScrollPosition::None);
        }
    }
    updateBarButtons();
}

void MoveFilesViewController::deselect_all_clicked()
{
    gSelectedFilesToMove.clear();
    mTable->reloadData();
    updateBarButtons();
}

void MoveFilesViewController::done_clicked()
{
    if (ui::NavigationController* navigation = navigationController()) navigation->popViewController(true);
}

void MoveFilesViewController::reloadOrRescanNotification()
{
    // With the names cleared before the pop, viewWillDisappear finds none and leaves the move off.
    // The move ends even when another screen is on top and this one stays.
    setHaveFilesToMove(false);
    if (ui::NavigationController* navigation = navigationController())
        if (navigation->topViewController().get() == this) navigation->popViewController(true);
}

void MoveFilesViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    if (const std::string* name = nameAt(ip)) gSelectedFilesToMove.push_back(*name);
    updateBarButtons();
}

void MoveFilesViewController::didDeselectRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    if (const std::string* name = nameAt(ip)) {
        // Ticks are stored by name in the order they were made, not by row, so the name has to be
        // searched for.
        auto found = std::find(gSelectedFilesToMove.begin(), gSelectedFilesToMove.end(), *name);
        if (found != gSelectedFilesToMove.end()) gSelectedFilesToMove.erase(found);
    }
    updateBarButtons();
}

bool MoveFilesViewController::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath) { return false; }
