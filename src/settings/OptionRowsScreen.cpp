/*
 * Turns lists of row descriptions into grouped table screens. Rows flow from buildSections() into
 * mSections, which the table callbacks read to give counts, heights and cells. Touches flow back:
 * the handler looks up the row, runs the function stored in it and notes that settings changed,
 * and a tap or a deletion also builds the rows again. A rebuild replaces mSections, so a pointer
 * to a row is good only until the next one. A screen must be owned by a shared_ptr, because its
 * handlers are made from weak_from_this() and shared_from_this(). PlannedOptionScreen runs the
 * same machinery from a plan of functions instead of a subclass per screen.
 */
#include "settings/OptionRowsScreen.h"

#include "engine/EngineSettings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"
#include "util/TextFormat.h"
#include "widgets/MyTableViewSwitchCell.h"
#include "widgets/WebViewController.h"

#include <algorithm>
#include <utility>

namespace {

// The margin on all four sides of a help page. heightForRowAtIndexPath() and configureCell() must
// use the same value, or the row's height and the page inside it no longer match.
constexpr float kHelpInset = 10;
// The table's own footer label: 15 points in from either side, 13-point text.
constexpr float kFooterSideInset = 15;
constexpr float kMinFooterHeight = 36;

// Keeps cells that can't stand in for each other in separate reuse pools. configureCell() casts
// the cell by the row's kind without checking, so a switch row must never be handed a slider cell.
// Plain cells are split further by style, because the style is given when the cell is made and
// isn't changed afterwards.
const char* ReuseIdentifier(const OptionRow& row)
{
    switch (row.kind) {
    case OptionRow::Kind::Switch: return "OptionSwitch";
    case OptionRow::Kind::Slider: return "OptionSlider";
    case OptionRow::Kind::Embedded: return "OptionEmbedded";
    case OptionRow::Kind::Help: return "OptionHelp";
    case OptionRow::Kind::Cell: break;
    }
    switch (row.style) {
    case ui::TableViewCellStyle::Value1: return "OptionValue1";
    case ui::TableViewCellStyle::Value2: return "OptionValue2";
    case ui::TableViewCellStyle::Subtitle: return "OptionSubtitle";
    case ui::TableViewCellStyle::Default: break;
    }
    return "OptionDefault";
}

// An option screen whose rows and hooks come from an OptionScreenPlan. The hooks are optional and
// are tested before use, but `build` is called without a test and has to be set.
class PlannedOptionScreen final : public OptionRowsScreen {
public:
    // The base takes copies of the class name and title before mPlan is initialised, so moving the
    // plan afterwards doesn't empty them.
    explicit PlannedOptionScreen(OptionScreenPlan plan) : OptionRowsScreen(plan.className, plan.title), mPlan(std::move(plan)) {}
    ~PlannedOptionScreen() override { leave(); }
    void willMoveToParentViewController(ui::ViewController* parent) override
    {
        OptionRowsScreen::willMoveToParentViewController(parent);
        // A null parent means that the screen is being taken out of its container, as when it is
        // popped. A screen that goes away without this call still reaches leave() through the
        // destructor.
        if (!parent) leave();
    }
    void viewWillAppear(bool animated) override
    {
        // The base rebuilds the rows first, so the hook can look up and scroll to rows that match
        // the current settings.
        OptionRowsScreen::viewWillAppear(animated);
        if (mPlan.willAppear) mPlan.willAppear(*this);
    }
    void viewWillDisappear(bool animated) override
    {
        OptionRowsScreen::viewWillDisappear(animated);
        if (mPlan.willDisappear) mPlan.willDisappear(*this);
    }

protected:
    std::vector<OptionSection> buildSections() override { return mPlan.build(*this); }
    void addBarButtons() override
    {
        if (mPlan.barButtons) mPlan.barButtons(*this);
        else OptionRowsScreen::addBarButtons();
    }

private:
    // Popped off the stack, or gone with the whole Settings screen.
    void leave()
    {
        // The hook is emptied before it runs. A pop followed by the destructor therefore calls it
        // once, and so does a hook that itself causes leave() to run again.
        if (auto gone = std::exchange(mPlan.gone, nullptr)) gone();
    }

    OptionScreenPlan mPlan;
};

} // namespace

std::shared_ptr<OptionRowsScreen> MakeOptionScreen(OptionScreenPlan plan)
{
    return ui::ViewController::make<PlannedOptionScreen>(std::move(plan));
}

// The tag ends up on both the cell and its switch. `on` is only the state at the time the row is
// built; the switch's later states arrive through `switched`.
OptionRow SwitchRow(std::string text, int tag, bool on, std::function<void(bool on)> switched)
{
    OptionRow row;
    row.kind = OptionRow::Kind::Switch;
    row.text = std::move(text);
    row.tag = tag;
    row.switchOn = on;
    row.switched = std::move(switched);
    return row;
}

// The row uses the Value1 style, for which configureCell() draws the detail in grey while the row
// is enabled.
OptionRow DisclosureRow(std::string text, std::string detail, std::function<void()> tap)
{
    OptionRow row;
    row.style = ui::TableViewCellStyle::Value1;
    row.text = std::move(text);
    row.detail = std::move(detail);
    row.disclosure = true;
    row.tap = std::move(tap);
    return row;
}

// The page name is also the key under which helpView() keeps the view, so two help rows of one
// screen with the same page would share a single view.
OptionRow HelpRow(std::string page)
{
    OptionRow help;
    help.kind = OptionRow::Kind::Help;
    help.helpPage = std::move(page);
    return help;
}

std::string WordAndNumber(const std::string& localisedWord, int n)
{
    return FillPlaceholders("%@ %d", {localisedWord, std::to_string(n)});
}

OptionRowsScreen::OptionRowsScreen(std::string className, std::string titleKey)
    : mClassName(std::move(className)), mTitleKey(std::move(titleKey))
{
}

OptionRowsScreen::~OptionRowsScreen()
{
    // The table may outlive this screen (a superview or an animation still holds it).
    if (mTable) {
        mTable->setDataSource(nullptr);
        mTable->setDelegate(nullptr);
    }
}

void OptionRowsScreen::loadView()
{
    mTable = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480}, ui::TableViewStyle::Grouped);
    // The table calls back into this object for its contents and touches; the destructor undoes
    // both links.
    mTable->setDataSource(this);
    mTable->setDelegate(this);
    setView(mTable);
}

void OptionRowsScreen::viewDidLoad()
{
    ORVTableViewControllerWithBlockedActivityView::viewDidLoad();
    navigationItem().setTitle(fnd::Localized(mTitleKey));
    // Called from here and not from the constructor, so that a subclass's override is reached and
    // its members (such as mPlan) already exist.
    addBarButtons();
}

void OptionRowsScreen::addBarButtons() { navigationItem().setRightBarButtonItem(makeDoneItem()); }

std::shared_ptr<ui::BarButtonItem> OptionRowsScreen::makeDoneItem(bool doneStyle)
{
    // The item belongs to this screen's navigation item, so its action holds the screen weakly; a
    // strong pointer would make the two keep each other alive. Once the screen is gone the action
    // does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto item = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [weak](ui::BarButtonItem&) {
        if (auto self = weak.lock()) static_cast<OptionRowsScreen&>(*self).doneButtonClicked();
    });
    if (doneStyle) {
        item->setStyle(ui::BarButtonItemStyle::Done);
        item->setTintColor(kDoneButtonTint);
    }
    return item;
}

std::shared_ptr<ui::BarButtonItem> OptionRowsScreen::makeTitledItem(const std::string& title,
                                                                    std::function<void(OptionRowsScreen&)> action)
{
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    return ui::BarButtonItem::titled(title, ui::BarButtonItemStyle::Plain, [weak, action = std::move(action)](ui::BarButtonItem&) {
        if (auto self = weak.lock()) action(static_cast<OptionRowsScreen&>(*self));
    });
}

// Uses rebuild() and not reload(), so merely showing a screen doesn't count as a change of
// settings.
void OptionRowsScreen::viewWillAppear(bool animated)
{
    ORVTableViewControllerWithBlockedActivityView::viewWillAppear(animated);
    // A value changed elsewhere, or on a screen pushed above, shows at once.
    rebuild();
}

void OptionRowsScreen::reload()
{
    // A screen reloads after it changed settings: the store saves them soon.
    NoteSettingsChanged();
    rebuild();
}

void OptionRowsScreen::rebuild()
{
    // The new rows must be in place before the table reloads, since it asks this object for them.
    // The assignment destroys the old rows along with their functions, which is why handlers that
    // may lead here copy a function out of its row before calling it. Before loadView() there is
    // no table and only the rows are renewed.
    mSections = buildSections();
    if (mTable) mTable->reloadData();
}

void OptionRowsScreen::doneButtonClicked()
{
    // Dismisses the modal Settings navigation controller this screen sits in.
    dismissViewController(true);
}

// Returns null for a path outside the current rows, such as a stale one after a deletion: in a
// section of 3 rows, row 2 is found and row 3 gives null. The pointer leads into mSections, so
// don't keep it across a rebuild.
const OptionRow* OptionRowsScreen::rowAt(ui::IndexPath ip) const
{
    if (ip.section < 0 || ip.section >= static_cast<int>(mSections.size())) return nullptr;
    const auto& rows = mSections[ip.section].rows;
    return ip.row >= 0 && ip.row < static_cast<int>(rows.size()) ? &rows[ip.row] : nullptr;
}

// Compares the whole text exactly, section by section from the top, so of several rows with equal
// text the uppermost is returned.
std::optional<ui::IndexPath> OptionRowsScreen::indexPathOfRow(const std::string& text) const
{
    for (int s = 0; s < static_cast<int>(mSections.size()); ++s)
        for (int r = 0; r < static_cast<int>(mSections[s].rows.size()); ++r)
            if (mSections[s].rows[r].text == text) return ui::IndexPath{s, r};
    return std::nullopt;
}

// A path that no longer names a row is ignored instead of being passed to the table.
void OptionRowsScreen::scrollRowToMiddle(ui::IndexPath ip)
{
    if (mTable && rowAt(ip)) mTable->scrollToRowAtIndexPath(ip, ui::TableViewScrollPosition::Middle, false);
}

void OptionRowsScreen::push(std::shared_ptr<ui::ViewController> screen)
{
    if (auto* nav = navigationController(); nav && screen) nav->pushViewController(std::move(screen), true);
}

// Goes by where the cell sits now, since a reused cell may show a different row from the one it
// was made for. Null if the table has no position for the cell.
const OptionRow* OptionRowsScreen::rowOfCell(const ui::TableViewCell& cell) const
{
    auto ip = mTable ? mTable->indexPathForCell(cell) : std::nullopt;
    return ip ? rowAt(*ip) : nullptr;
}

// The view is made at first use and then kept in mHelpViews for the life of the screen, so
// measuring and showing a row work on the same view. The key stays the row's own page even after a
// link has replaced the contents: if the row of page A follows a link to B, the view under A shows
// B, and B's links again act on the view under A.
HelpPageView& OptionRowsScreen::helpView(const std::string& page)
{
    auto& view = mHelpViews[page];
    if (!view) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        view = ui::View::make<HelpPageView>(gfx::Rect{0, 0, 300, 1}, [weak, page](const std::string& href) {
            // Links that open outside are dealt with first. Of the rest only links to another help
            // page have an effect. The screen is held weakly here because it owns this view
            // through mHelpViews.
            if (OpenLinkOutside(href)) return;
            auto self = std::static_pointer_cast<OptionRowsScreen>(weak.lock());
            if (auto other = HelpPageOfLink(href); self && other) self->showHelpPage(page, *other);
        });
        // The row is made as high as the page, so the table does the scrolling.
        view->setScrollEnabled(false);
        view->setBlocks(LoadHelpPage(fnd::Bundle::main(), page));
    }
    return *view;
}

void OptionRowsScreen::showHelpPage(const std::string& page, const std::string& shown)
{
    helpView(page).setBlocks(LoadHelpPage(fnd::Bundle::main(), shown));
    // Only the table is reloaded: the option rows themselves haven't changed, so they needn't be
    // built again.
    if (mTable) mTable->reloadData();  // the row takes the new page's height
}

// ---------------------------------------------------------------- table

int OptionRowsScreen::numberOfSectionsInTableView(ui::TableView&) { return static_cast<int>(mSections.size()); }

int OptionRowsScreen::numberOfRowsInSection(ui::TableView&, int section)
{
    return section >= 0 && section < static_cast<int>(mSections.size()) ? static_cast<int>(mSections[section].rows.size()) : 0;
}

std::string OptionRowsScreen::titleForHeaderInSection(ui::TableView&, int section)
{
    return section >= 0 && section < static_cast<int>(mSections.size()) ? mSections[section].header : std::string();
}

std::string OptionRowsScreen::titleForFooterInSection(ui::TableView&, int section)
{
    return section >= 0 && section < static_cast<int>(mSections.size()) ? mSections[section].footer : std::string();
}

// Measures the footer with a label of the same font and wrapping, at the table's width less the
// side insets: 320 points leave 290 for the text. 16 points are added to the text's height and the
// result is at least 36, so a text 16 high gives 32, raised to 36, and one 48 high gives 64.
float OptionRowsScreen::heightForFooterInSection(ui::TableView& tv, int section)
{
    const std::string footer = titleForFooterInSection(tv, section);
    if (footer.empty()) return -1;
    // The explanations run to several lines: the footer is as high as its text.
    ui::Label measure;
    measure.setFont(gfx::Font::systemFont(13));
    measure.setNumberOfLines(0);
    measure.setLineBreakMode(gfx::LineBreak::WordWrap);
    measure.setText(footer);
    const float width = std::max(0.0f, tv.bounds().width() - 2 * kFooterSideInset);
    return std::max(kMinFooterHeight, measure.sizeThatFits({width, 0}).height + 16);
}

// A help row is its text's height at the inset width plus both margins: in a table 320 wide the
// page is measured at 300, and a page 200 high makes a row of 220. An embedded view decides the
// height by its frame only if the row gives none; other rows return their own value, where
// negative leaves it to the table.
float OptionRowsScreen::heightForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    if (!row) return -1;
    if (row->kind == OptionRow::Kind::Help) {
        const float width = std::max(0.0f, tv.bounds().width() - 2 * kHelpInset);
        return helpView(row->helpPage).sizeThatFits({width, 0}).height + 2 * kHelpInset;
    }
    if (row->kind == OptionRow::Kind::Embedded && row->embedded && row->height < 0) return row->embedded->frame().height();
    return row->height;
}

// Handlers are attached only when a cell is first made, while the contents are set each time, for
// new and reused cells alike. A handler therefore must not capture the row; it finds it again
// through rowOfCell().
std::shared_ptr<ui::TableViewCell> OptionRowsScreen::cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    if (!row) return ui::View::make<ui::TableViewCell>();
    const std::string reuse = ReuseIdentifier(*row);
    auto cell = tv.dequeueReusableCell(reuse);
    if (!cell) {
        std::weak_ptr<ui::ViewController> weak = weak_from_this();
        switch (row->kind) {
        case OptionRow::Kind::Switch: {
            auto made = ui::View::make<MyTableViewSwitchCell>(reuse);
            // The action is stored in the cell's own switch, so it captures a plain pointer: a
            // shared one would keep the cell alive through itself.
            MyTableViewSwitchCell* raw = made.get();
            // The cell is reused for other rows: the row is looked up at each change.
            made->theSwitch().addAction(
                [weak, raw](ui::Control& control, const ui::Event*) {
                    auto self = std::static_pointer_cast<OptionRowsScreen>(weak.lock());
                    const OptionRow* r = self ? self->rowOfCell(*raw) : nullptr;
                    if (!r || !r->switched) return;
                    // A copy, because the function may reload the screen and so destroy the row
                    // that holds it.
                    auto switched = r->switched;
                    switched(static_cast<ui::Switch&>(control).isOn());
                    NoteSettingsChanged();
                },
                ui::ControlEventValueChanged);
            cell = made;
            break;
        }
        case OptionRow::Kind::Slider: {
            auto made = ui::View::make<MyTableViewSliderCell>(ui::TableViewCellStyle::Value1, reuse);
            // Movements and the lift of the finger come back to this screen, which passes them on
            // to the row's `slid` and `released`.
            made->setDelegate(std::static_pointer_cast<OptionRowsScreen>(shared_from_this()));
            made->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell = made;
            break;
        }
        case OptionRow::Kind::Embedded:
        case OptionRow::Kind::Help:
            cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, reuse);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            break;
        case OptionRow::Kind::Cell:
            cell = ui::View::make<ui::TableViewCell>(row->style, reuse);
            break;
        }
    }
    configureCell(*cell, *row);
    return cell;
}

// Brings a cell in line with its row. A reused cell still carries the look of its former row, so a
// property that depends on the row has to be set in both directions, not only when it differs from
// the default.
void OptionRowsScreen::configureCell(ui::TableViewCell& cell, const OptionRow& row)
{
    cell.setTag(row.tag);
    cell.setUserInteractionEnabled(row.enabled);
    switch (row.kind) {
    case OptionRow::Kind::Switch: {
        auto& sw = static_cast<MyTableViewSwitchCell&>(cell);
        sw.textLabel().setText(row.text);
        sw.theSwitch().setTag(row.tag);
        sw.theSwitch().setOn(row.switchOn, false);
        sw.setEnabled(row.enabled);
        return;
    }
    case OptionRow::Kind::Slider: {
        auto& slider = static_cast<MyTableViewSliderCell&>(cell);
        slider.textLabel().setText(row.text);
        slider.textLabel().setTextColor(row.enabled ? gfx::Color::black() : kDisabledOptionColor);
        slider.slider().setEnabled(row.enabled);
        // Runs last, so the row's own set-up can override the text, colour and enabled state set
        // above.
        if (row.setUpSlider) row.setUpSlider(slider);
        return;
    }
    case OptionRow::Kind::Embedded:
        // A view already in this cell is left alone, so a reload doesn't disturb it.
        if (row.embedded && row.embedded->superview() != &cell.contentView()) {
            // The view fills its row and follows the row's size.
            row.embedded->setFrame(cell.contentView().bounds());
            row.embedded->setAutoresizingMask(ui::FlexibleSize);
            cell.contentView().addSubview(row.embedded);
        }
        return;
    case OptionRow::Kind::Help: {
        HelpPageView& page = helpView(row.helpPage);
        const float width = std::max(0.0f, cell.bounds().width() - 2 * kHelpInset);
        // Sized with the same inset as the row: in a cell 320 wide the page starts at 10, 10 and
        // is 300 wide, which leaves 10 points free below it.
        page.setFrame({kHelpInset, kHelpInset, width, page.sizeThatFits({width, 0}).height});
        page.setAutoresizingMask(ui::FlexibleWidth);
        if (page.superview() != &cell.contentView()) {
            // A reused cell may still hold the page of another help row, which would lie under the
            // new one. The loop runs over a copy of the list because removing a view changes the
            // original.
            for (const auto& old : std::vector(cell.contentView().subviews()))
                if (old->className() == "HelpPageView") old->removeFromSuperview();
            cell.contentView().addSubview(page.shared_from_this());
        }
        return;
    }
    case OptionRow::Kind::Cell:
        break;
    }
    cell.textLabel().setText(row.text);
    // Cells of the Default style have no detail label, so the row's detail is not shown there.
    if (auto* detail = cell.detailTextLabel()) {
        detail->setText(row.detail);
        if (!row.enabled) detail->setTextColor(kDisabledOptionColor);
        else if (row.style == ui::TableViewCellStyle::Value1) detail->setTextColor(gfx::Color::rgb255(142, 142, 147));
        else detail->setTextColor(gfx::Color::black());
    }
    // The checkmark wins over the chevron if a row asks for both.
    cell.setAccessoryType(row.checked      ? ui::TableViewCellAccessory::Checkmark
                          : row.disclosure ? ui::TableViewCellAccessory::DisclosureIndicator
                                           : ui::TableViewCellAccessory::None);
    // Taken from the accessory just set, so the mark and the colour always agree.
    const bool marked = cell.accessoryType() == ui::TableViewCellAccessory::Checkmark;
    // Disabled is tested first: a chosen row that doesn't apply right now keeps its checkmark, but
    // its text is grey.
    cell.textLabel().setTextColor(!row.enabled ? kDisabledOptionColor : marked ? kChosenOptionColor : gfx::Color::black());
    cell.setSelectionStyle(row.highlights && row.tap ? ui::TableViewCellSelectionStyle::Default
                                                     : ui::TableViewCellSelectionStyle::None);
}

bool OptionRowsScreen::canEditRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    return row && row->remove;
}

// One deletable row in any section is enough. Which rows can really be deleted is then decided row
// by row in canEditRowAtIndexPath().
bool OptionRowsScreen::supportsSwipeToDelete(ui::TableView&)
{
    for (const auto& section : mSections)
        for (const auto& row : section.rows)
            if (row.remove) return true;
    return false;
}

ui::TableViewCellEditingStyle OptionRowsScreen::editingStyleForRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    return row && row->remove ? ui::TableViewCellEditingStyle::Delete : ui::TableViewCellEditingStyle::None;
}

// Runs the row's `remove` and then builds the rows again from the settings, so `remove` only has
// to change the data and not the table. After reload() neither `row` nor `ip` may be relied on.
void OptionRowsScreen::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    if (style != ui::TableViewCellEditingStyle::Delete || !row || !row->remove) return;
    auto remove = row->remove;  // the rows are built again below
    remove();
    reload();
}

// Returning nothing refuses the selection, so disabled rows and rows without a tap function never
// become selected.
std::optional<ui::IndexPath> OptionRowsScreen::willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    if (!row || !row->enabled || !row->tap) return std::nullopt;
    return ip;
}

// Deselects first, while `ip` still names the tapped row, then runs the tap and builds the rows
// again so that they show what it changed. reload() follows every tap that runs, so even one that
// only pushes a screen is noted as a change of settings.
void OptionRowsScreen::didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip)
{
    const OptionRow* row = rowAt(ip);
    if (!row || !row->enabled || !row->tap) return;
    if (row->highlights) tv.deselectRowAtIndexPath(ip, true);
    auto tap = row->tap;  // the rows are built again below
    // The screen may be let go by what the tap does (Done, a dismissal).
    auto keep = shared_from_this();
    tap();
    reload();
}

// Called for each movement of the slider. The change is noted but the rows are not built again, so
// the cell isn't set up afresh in the middle of a drag.
void OptionRowsScreen::myTableViewSliderCellEventValueChanged(MyTableViewSliderCell& cell)
{
    const OptionRow* row = rowOfCell(cell);
    if (!row || !row->slid) return;
    row->slid(cell);
    NoteSettingsChanged();
}

// The lift has its own function, so a row can leave costly work until the finger is up. A row
// without one is skipped, and nothing is noted for it here.
void OptionRowsScreen::myTableViewSliderCelllEventTouchUp(MyTableViewSliderCell& cell)
{
    const OptionRow* row = rowOfCell(cell);
    if (!row || !row->released) return;
    row->released(cell);
    NoteSettingsChanged();
}
