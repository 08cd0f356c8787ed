/*
 * Turns the answers of a data source and a delegate into stacked sections of rows, and gives cells
 * to the rows that cross the visible bounds. computeGeometry asks for counts and heights and
 * stores the row tops; layoutSubviews compares those with the bounds, keeps, recycles or makes
 * cells, then places headers, footers, a dragged row and the index strip. Setters that affect
 * heights clear mLoaded, which makes the next layout reload. Cells that leave the view go into a
 * pool by reuse identifier. Taps, edits and drags arrive from cells, are turned into index paths
 * and end in delegate or data source calls.
 */
#include "platform/ui/TableView.h"

#include "platform/graphics/Context.h"
#include "platform/ui/Animation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ui {

namespace {

const gfx::Color kGroupedBackground = gfx::Color::rgb255(239, 239, 244);
const gfx::Color kPlainHeader = gfx::Color::rgb255(247, 247, 247);
const gfx::Color kGrayText = gfx::Color::rgb255(109, 109, 114);

// Zero passes as a real height, so a delegate can do away with a header; negative, infinite and
// NaN values select the fallback. computeGeometry relies on this when it uses -1 for no answer.
float Usable(float h, float fallback) { return std::isfinite(h) && h >= 0 ? h : fallback; }

// Only ASCII letters change. The bytes of multi-byte UTF-8 characters lie outside a to z and pass
// through whole, so accented letters keep their case.
std::string Upper(std::string s)
{
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// A section's title above (or below) its rows.
std::shared_ptr<View> MakeTitleView(const std::string& title, TableViewStyle style, bool footer)
{
    // This is just a starting size: the label's 290 points leave 15 on either side of 320, and its
    // flexible mask lets it follow when layoutHeaders sets the real frame.
    auto box = View::make<View>(gfx::Rect{0, 0, 320, 28});
    box->setUserInteractionEnabled(false);
    bool grouped = style == TableViewStyle::Grouped;
    box->setBackgroundColor(grouped ? gfx::Color::clear() : kPlainHeader);
    box->setOpaque(!grouped);
    auto label = View::make<Label>(gfx::Rect{15, 0, 290, 28});
    label->setText(grouped && !footer ? Upper(title) : title);
    label->setFont(grouped ? gfx::Font::systemFont(13) : gfx::Font::boldSystemFont(15));
    label->setTextColor(grouped ? kGrayText : gfx::Color::black());
    label->setBackgroundColor(gfx::Color::clear());
    label->setOpaque(false);
    label->setNumberOfLines(footer ? 0 : 1);
    label->setAutoresizingMask(FlexibleSize);
    box->addSubview(label);
    return box;
}

} // namespace

namespace {

using IndexEntry = TableView::SectionIndexEntry;

// What the strip shows in `height`: every title where they fit one below the
// other; else, as the platform's index does, titles left out evenly (the
// first and the last kept) with a dot standing in for each gap.
std::vector<IndexEntry> IndexEntries(const std::vector<std::string>& titles, float height, float minStep)
{
    const int n = static_cast<int>(titles.size());
    int slots = static_cast<int>(std::floor(height / minStep));
    std::vector<IndexEntry> out;
    if (slots >= n) {
        for (int i = 0; i < n; ++i) out.push_back({titles[i], i, {}});
        return out;
    }
    // There is no room for a dot between two titles here: two slots take the first and the last
    // title, one slot the first alone, and none leaves the list empty.
    if (slots < 3) {
        for (int j = 0; j < slots; ++j) out.push_back({titles[j * (n - 1)], j * (n - 1), {}});
        return out;
    }
    // Titles and dots alternate and both ends are titles, so the count must be odd. With 26 titles
    // and 10 slots, 9 are used and 5 titles kept: indexes 0, 6, 13, 19 and 25, with four dots
    // between them.
    if (slots % 2 == 0) --slots;
    const int kept = (slots + 1) / 2;
    int previous = -1;
    for (int j = 0; j < kept; ++j) {
        const int i = static_cast<int>(std::lround(double(j) * (n - 1) / (kept - 1)));
        // A dot carries the index midway through its gap, so a touch on it still leads somewhere:
        // between titles 6 and 13 it stands for 9.
        if (previous >= 0) out.push_back({"\u2022", (previous + i) / 2, {}});
        out.push_back({titles[i], i, {}});
        previous = i;
    }
    return out;
}

} // namespace

// The strip of section index titles down the right edge.
class TableSectionIndex : public View {
public:
    // The strip draws and hit-tests from the same entries() result, so what is touched is what is
    // shown. It keeps a reference to its table and hands touches back through indexTouched, so it
    // must not outlive the table.
    explicit TableSectionIndex(TableView& table) : mTable(table) { setOpaque(false); }
    std::string className() const override { return "TableSectionIndex"; }
    void setTitles(std::vector<std::string> t) { setDrawn(mTitles, std::move(t)); }
    // What is shown, top to bottom, at the strip's present height (frames in its bounds).
    std::vector<IndexEntry> entries() const
    {
        if (mTitles.empty()) return {};
        auto shown = IndexEntries(mTitles, bounds().height(), minStep());
        // A slot is at most 16 points high, and what is left over is split above and below. Five
        // titles in 400 points take 80, so the first starts at 160.
        const float step = std::min(16.0f, bounds().height() / static_cast<float>(shown.size()));
        const float y0 = (bounds().height() - step * static_cast<float>(shown.size())) / 2;
        for (size_t i = 0; i < shown.size(); ++i) shown[i].frame = {0, y0 + i * step, bounds().width(), step};
        return shown;
    }
    void drawRect(gfx::Context& cx, gfx::Rect) override
    {
        gfx::TextBoxStyle st;
        st.alignment = gfx::TextAlignment::Center;
        st.maxLines = 1;
        for (const IndexEntry& e : entries()) gfx::DrawTextBox(cx, font(), e.text, e.frame, tintColor(), st);
    }
    // The index of the title under `y` (bounds coordinates).
    int titleAt(float y) const
    {
        // Entries are tested by their lower edge from the top, so a y above the list gives the
        // first title and one below it the last. A finger that slides past either end therefore
        // keeps a title; -1 means that nothing is shown.
        const auto shown = entries();
        if (shown.empty()) return -1;
        auto it = std::find_if(shown.begin(), shown.end(), [y](const IndexEntry& e) { return y < e.frame.maxY(); });
        return it == shown.end() ? shown.back().title : it->title;
    }
    // The choice of titles and their frames depend on the height, so a resize has to redraw even
    // if the titles are unchanged.
    void layoutSubviews() override { setNeedsDisplay(); }
    void touchesBegan(const TouchSet& t, const Event*) override { touched(t); }
    void touchesMoved(const TouchSet& t, const Event*) override { touched(t); }
    // The began and moved events have already scrolled the table, so lifting the finger adds
    // nothing.
    void touchesEnded(const TouchSet&, const Event*) override {}
    void touchesCancelled(const TouchSet&, const Event*) override {}

private:
    static gfx::Font font() { return gfx::Font::boldSystemFont(11); }
    // Closer than a line of the font, letters would be drawn over each other.
    static float minStep() { return std::ceil(font().lineHeight()); }
    void touched(const TouchSet& t)
    {
        if (!t.empty()) mTable.indexTouched(t.front()->locationInView(this).y);
    }
    TableView& mTable;
    std::vector<std::string> mTitles;
};

TableView::TableView(gfx::Rect frame, TableViewStyle style) : ScrollView(frame), mStyle(style)
{
    setBackgroundColor(style == TableViewStyle::Grouped ? kGroupedBackground : gfx::Color::white());
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource* ds)
{
    mDataSource = ds;
    // Clearing mLoaded puts the rebuild off, normally to the next layout pass, so several setters
    // in a row cost one reload.
    mLoaded = false;
    setNeedsLayout();
}

void TableView::setDelegate(TableViewDelegate* d)
{
    mTableDelegate = d;
    // The scroll view gets the same object, so that scrolling callbacks reach it as well as the
    // table's own.
    ScrollView::setDelegate(d);
    mLoaded = false;
    setNeedsLayout();
}

void TableView::setRowHeight(float h)
{
    // A height that is not usable leaves the present one in place.
    mRowHeight = Usable(h, mRowHeight);
    mLoaded = false;
    setNeedsLayout();
}

float TableView::sectionHeaderHeight() const { return mStyle == TableViewStyle::Grouped ? 38 : 28; }

void TableView::setTableHeaderView(std::shared_ptr<View> v)
{
    if (mHeaderView) mHeaderView->removeFromSuperview();
    // computeGeometry takes the height to reserve from the view's own frame and sets only its
    // place and width, so the view should be sized before it is handed over. Null just removes the
    // old one.
    mHeaderView = std::move(v);
    if (mHeaderView) addSubview(mHeaderView);
    mLoaded = false;
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> v)
{
    if (mFooterView) mFooterView->removeFromSuperview();
    mFooterView = std::move(v);
    if (mFooterView) addSubview(mFooterView);
    mLoaded = false;
    setNeedsLayout();
}

float TableView::defaultHeaderHeight(int section, bool hasTitle) const
{
    // A grouped table leaves space even without titles: 35 above the first section, and between
    // two later ones the 18 of the footer plus the 17 of the header, again 35. A plain table puts
    // untitled sections directly against each other.
    if (mStyle == TableViewStyle::Plain) return hasTitle ? 28 : 0;
    if (hasTitle) return 38;
    return section == 0 ? 35 : 17;
}

float TableView::defaultFooterHeight(bool hasTitle) const
{
    if (mStyle == TableViewStyle::Plain) return hasTitle ? 28 : 0;
    return hasTitle ? 36 : 18;
}

// ------------------------------------------------------------------ data

void TableView::computeGeometry()
{
    // Rebuilds the sections from top to bottom, with y as the running content position. Cells are
    // left alone, so a change of rows must go through reload, which empties mVisible first.
    mSections.clear();
    mIndexTitles.clear();
    // This is set before the calls to the data source and delegate, so that a call back into
    // selecting or scrolling from there does not start a second computation inside this one.
    mLoaded = true;
    mGeometryWidth = bounds().width();
    float y = mHeaderView ? mHeaderView->frame().height() : 0;
    if (mHeaderView) mHeaderView->setFrame({0, 0, bounds().width(), y});
    int n = mDataSource ? std::max(0, mDataSource->numberOfSectionsInTableView(*this)) : 0;
    for (int s = 0; s < n; ++s) {
        Section sec;
        sec.top = y;
        sec.header = mDataSource->titleForHeaderInSection(*this, s);
        sec.footer = mDataSource->titleForFooterInSection(*this, s);
        bool headerView = false;
        float hh = -1, fh = -1;
        if (mTableDelegate) {
            hh = mTableDelegate->heightForHeaderInSection(*this, s);
            fh = mTableDelegate->heightForFooterInSection(*this, s);
            // A delegate's header view counts like a title when the default height is chosen. The
            // view itself is dropped here and asked for again by layoutHeaders; a height of 0
            // skips the question.
            headerView = hh != 0 && mTableDelegate->viewForHeaderInSection(*this, s) != nullptr;
        }
        sec.headerHeight = Usable(hh, defaultHeaderHeight(s, !sec.header.empty() || headerView));
        sec.footerHeight = Usable(fh, defaultFooterHeight(!sec.footer.empty()));
        y += sec.headerHeight;
        int rows = std::max(0, mDataSource->numberOfRowsInSection(*this, s));
        // One entry more than there are rows: the last is the lower edge of the last row. A header
        // of 28 at the top and two rows of 44 give 28, 72, 116. Row heights are differences of
        // neighbours, and front() and back() exist even for an empty section.
        sec.rowTops.reserve(rows + 1);
        for (int r = 0; r < rows; ++r) {
            sec.rowTops.push_back(y);
            float h = mTableDelegate ? mTableDelegate->heightForRowAtIndexPath(*this, {s, r}) : -1;
            y += Usable(h, mRowHeight);
        }
        sec.rowTops.push_back(y);
        y += sec.footerHeight;
        mSections.push_back(std::move(sec));
    }
    if (mFooterView) {
        mFooterView->setFrame({0, y, bounds().width(), mFooterView->frame().height()});
        y += mFooterView->frame().height();
    }
    if (mDataSource) mIndexTitles = mDataSource->sectionIndexTitlesForTableView(*this);
    // The strip is made the first time titles appear and then kept. If the titles become empty
    // later, layoutSubviews hides it.
    if (!mIndexTitles.empty() && !mIndexStrip) {
        mIndexStrip = View::make<TableSectionIndex>(*this);
        addSubview(mIndexStrip);
    }
    if (mIndexStrip) static_cast<TableSectionIndex&>(*mIndexStrip).setTitles(mIndexTitles);
    setContentSize({bounds().width(), y});
}

void TableView::reload(bool keepSelection)
{
    // The loop runs over a copy, so it holds even if removing a cell from its superview changes
    // mVisible.
    for (auto& [ip, cell] : std::map(mVisible)) enqueue(cell);
    mVisible.clear();
    // Header and footer views are thrown away rather than updated, because their texts were fixed
    // when they were made.
    for (auto* views : {&mHeaders, &mFooters}) {
        for (auto& [s, v] : *views) v->removeFromSuperview();
        views->clear();
    }
    // A drag cannot survive a reload, since its index paths refer to the old rows. The dragged
    // cell is in mReorder and not in mVisible, so the loop above did not remove it.
    if (mReorder) {
        mReorder->cell->removeFromSuperview();
        mReorder.reset();
    }
    computeGeometry();
    // valid() reads the counts just computed, so this has to follow computeGeometry. Selected rows
    // past the new end of a section drop out.
    if (keepSelection)
        std::erase_if(mSelected, [&](const IndexPath& ip) { return !valid(ip); });
    else
        mSelected.clear();
    setNeedsLayout();
}

void TableView::reloadData() { reload(false); }

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation)
{
    // A table not yet loaded makes its cells at the next layout anyway. Otherwise the listed cells
    // are recycled and layout asks for new ones, while stored heights and the selection stay as
    // they are. Rows out of view need nothing, as they have no cell.
    if (!mLoaded) return;
    for (auto& ip : rows) {
        auto it = mVisible.find(ip);
        if (it == mVisible.end()) continue;
        enqueue(it->second);
        mVisible.erase(it);
    }
    setNeedsLayout();
}

// The listed sections are not looked at: the whole table loads again and keeps its selection.
void TableView::reloadSections(const std::vector<int>&, TableViewRowAnimation) { reload(true); }

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation)
{
    auto sorted = rows;
    // Ascending order matters, as each inserted row is compared with a selection already moved by
    // those before it. With row 2 selected and 2 and 3 inserted, it goes to 3 and then 4; in the
    // order 3, 2 it would stop at 3. The data source must already hold the new rows, because
    // reload asks it for the counts.
    std::sort(sorted.begin(), sorted.end());
    for (auto& sel : mSelected)
        for (auto& ip : sorted)
            if (ip.section == sel.section && ip.row <= sel.row) ++sel.row;
    reload(true);
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation)
{
    // Deleted rows leave the selection first; each one left then moves up by the number of deleted
    // rows above it. Both steps use the old numbering, so the order of the list is of no
    // importance, but each path must be listed once. Row 5 with 1 and 3 deleted becomes 3.
    std::erase_if(mSelected, [&](const IndexPath& s) { return std::find(rows.begin(), rows.end(), s) != rows.end(); });
    for (auto& sel : mSelected) {
        int before = static_cast<int>(std::count_if(rows.begin(), rows.end(), [&](const IndexPath& ip) {
            return ip.section == sel.section && ip.row < sel.row;
        }));
        sel.row -= before;
    }
    reload(true);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    // Null tells the caller to make a cell of its own. Otherwise the cell added last is taken out
    // of the pool, and it is reset before it is handed over.
    auto it = mPool.find(identifier);
    if (identifier.empty() || it == mPool.end() || it->second.empty()) return nullptr;
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
}

void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell)
{
    // A cell without an identifier could never be asked for again, so it is only removed from the
    // view and not pooled.
    cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) mPool[cell->reuseIdentifier()].push_back(cell);
}

int TableView::numberOfRowsInSection(int section) const
{
    // An unknown section has zero rows, which lets valid() reject any index path without a range
    // check on the section of its own.
    return section >= 0 && section < numberOfSections() ? mSections[section].rows() : 0;
}

bool TableView::valid(IndexPath ip) const { return ip.row >= 0 && ip.row < numberOfRowsInSection(ip.section); }

// -------------------------------------------------------------- geometry

gfx::Rect TableView::rectForRowAtIndexPath(IndexPath ip) const
{
    if (!valid(ip)) return {};
    auto& s = mSections[ip.section];
    return {0, s.rowTops[ip.row], bounds().width(), s.rowTops[ip.row + 1] - s.rowTops[ip.row]};
}

gfx::Rect TableView::rectForSection(int section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    auto& s = mSections[section];
    return {0, s.top, bounds().width(), s.rowTops.back() + s.footerHeight - s.top};
}

gfx::Rect TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections()) return {};
    return {0, mSections[section].top, bounds().width(), mSections[section].headerHeight};
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(gfx::Point p) const
{
    for (int s = 0; s < numberOfSections(); ++s) {
        // Headers and footers lie outside this range, so a point on them finds no row; x is not
        // looked at.
        auto& t = mSections[s].rowTops;
        if (p.y < t.front() || p.y >= t.back()) continue;
        // The last top at or above the point belongs to its row. With tops 28, 72, 116 a y of 72
        // gives row 1, and a row of zero height is passed over for the next one.
        auto it = std::upper_bound(t.begin(), t.end(), p.y);
        return IndexPath{s, static_cast<int>(it - t.begin()) - 1};
    }
    return std::nullopt;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const
{
    for (auto& [ip, c] : mVisible)
        if (c.get() == &cell) return ip;
    // A dragged cell has been taken out of mVisible, so it is found here and answers with the
    // place it started from.
    if (mReorder && mReorder->cell.get() == &cell) return mReorder->from;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath ip) const
{
    // Only rows laid out at present have an entry; a row out of view or being dragged gives null.
    auto it = mVisible.find(ip);
    return it == mVisible.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const
{
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, c] : mVisible) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const
{
    std::vector<IndexPath> out;
    for (auto& [ip, c] : mVisible) out.push_back(ip);
    return out;
}

void TableView::scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition pos, bool animated)
{
    if (!mLoaded) computeGeometry();
    if (!valid(ip)) return;
    auto r = rectForRowAtIndexPath(ip);
    float h = bounds().height();
    float x = contentOffset().x;
    auto scrollTo = [&](float y) {
        // The offset is clamped first, so that the snapping to whole rows starts from one the
        // table can really reach.
        y = std::clamp(y, minContentOffset().y, maxContentOffset().y);
        setContentOffset({x, offsetShowingWholeRows(y, r)}, animated);
    };
    switch (pos) {
    case TableViewScrollPosition::None: scrollRectToVisible(r, animated); break;
    case TableViewScrollPosition::Top: scrollTo(r.y()); break;
    case TableViewScrollPosition::Middle: scrollTo(r.midY() - h / 2); break;
    case TableViewScrollPosition::Bottom: scrollTo(r.maxY() - h); break;
    }
}

float TableView::offsetShowingWholeRows(float y, gfx::Rect row) const
{
    // Only a plain table's header stays at the top and covers rows. The offset is moved to where
    // the header's lower edge meets a row boundary, provided the wanted row stays whole in view;
    // if no such offset is reachable, y comes back unchanged.
    if (mStyle != TableViewStyle::Plain) return y;
    for (const Section& sec : mSections) {
        if (y < sec.top || y >= sec.rowTops.back() || sec.headerHeight <= 0 || sec.rows() == 0) continue;
        const float below = y + sec.headerHeight;
        // The row the header's lower edge crosses, if it crosses one.
        auto after = std::upper_bound(sec.rowTops.begin(), sec.rowTops.end(), below);
        if (after == sec.rowTops.begin() || after == sec.rowTops.end() || *(after - 1) == below) return y;
        // That row whole below the header, or under it with the next one whole.
        const float candidates[] = {std::max(sec.top, *(after - 1) - sec.headerHeight), *after - sec.headerHeight};
        float best = y;
        // The nearest candidate that passes wins. With a header of 28 at the top and rows of 44,
        // scrolling row 2 (116 to 160) to the top starts at 116, where the header would cover it.
        // The candidates are 88 and 132: at 88 the row begins right under the header, at 132 it is
        // partly covered, so 88 is taken.
        for (float c : candidates) {
            const bool fits = c >= minContentOffset().y && c <= maxContentOffset().y;
            const bool showsRow = row.y() >= c + sec.headerHeight && row.maxY() <= c + bounds().height();
            if (fits && showsRow && (best == y || std::abs(c - y) < std::abs(best - y))) best = c;
        }
        return best;
    }
    return y;
}

// ---------------------------------------------------------------- layout

void TableView::configure(TableViewCell& cell, IndexPath ip)
{
    // Writes the table's state for this row into the cell, since a reused cell may still carry
    // that of another row. It runs for each new cell, and for the visible ones when editing is
    // switched.
    cell.setEditing(mEditing);
    auto style = TableViewCellEditingStyle::None;
    if (mDataSource && mDataSource->canEditRowAtIndexPath(*this, ip))
        style = mTableDelegate ? mTableDelegate->editingStyleForRowAtIndexPath(*this, ip) : TableViewCellEditingStyle::Delete;
    cell.setEditingStyle(style);
    cell.setShowsReorderControl(mEditing && mDataSource && mDataSource->canMoveRowAtIndexPath(*this, ip));
    cell.setSelected(std::find(mSelected.begin(), mSelected.end(), ip) != mSelected.end());
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath ip)
{
    // The data source must be set: layoutSubviews asks for no rows without one. A null answer is
    // replaced by a blank cell, so callers can rely on getting one.
    auto cell = mDataSource->cellForRowAtIndexPath(*this, ip);
    if (!cell) cell = View::make<TableViewCell>();
    cell->setFrame(displayedRectForRow(ip));
    // A reused cell keeps its size, so its new texts would be laid out in the
    // frames measured for the row it showed before.
    cell->setNeedsLayout();
    configure(*cell, ip);
    // The delegate is called after configure, so its changes are the last to be applied before the
    // cell goes into the table.
    if (mTableDelegate) mTableDelegate->willDisplayCell(*this, *cell, ip);
    // Index 0 puts the cell behind its siblings, so a row that scrolls in does not cover the
    // headers or the index strip.
    insertSubview(cell, 0);
    return cell;
}

namespace {

// The view kept for section `s`: made when it comes into view, let go when it leaves.
template <typename Make>
View* KeepSectionView(View& table, std::map<int, std::shared_ptr<View>>& views, int s, bool shown, Make make)
{
    auto it = views.find(s);
    if (!shown) {
        if (it != views.end()) {
            it->second->removeFromSuperview();
            views.erase(it);
        }
        return nullptr;
    }
    if (it == views.end()) {
        std::shared_ptr<View> v = make();
        // A null result is not stored, so it is asked for again at each layout while the section
        // is in view.
        if (!v) return nullptr;
        table.addSubview(v);
        it = views.emplace(s, std::move(v)).first;
    }
    return it->second.get();
}

} // namespace

void TableView::layoutHeaders(gfx::Rect visible)
{
    for (int s = 0; s < numberOfSections(); ++s) {
        auto& sec = mSections[s];
        float end = sec.rowTops.back() + sec.footerHeight;
        // The whole section counts and not just the header's own place, because a plain header
        // stays in view as long as its rows do.
        bool shown = sec.headerHeight > 0 && sec.top < visible.maxY() && end > visible.y();
        auto* header = KeepSectionView(*this, mHeaders, s, shown, [&] {
            // The delegate's view comes first, then one made from the title; with neither, the
            // section has no header view.
            auto v = mTableDelegate ? mTableDelegate->viewForHeaderInSection(*this, s) : nullptr;
            return v || sec.header.empty() ? v : MakeTitleView(sec.header, mStyle, false);
        });
        if (!header) continue;
        // For a section at 0 with a header of 28 and rows ending at 160, a scroll offset of 50
        // puts the header at 50. At 140 it is held at 132, so it moves out together with the last
        // row.
        float y = sec.top;
        // Plain tables keep the header of the section at the top in view.
        if (mStyle == TableViewStyle::Plain)
            y = std::max(y, std::min(visible.y(), sec.rowTops.back() - sec.headerHeight));
        header->setFrame({0, y, bounds().width(), sec.headerHeight});
        bringSubviewToFront(header);
    }
    for (int s = 0; s < numberOfSections(); ++s) {
        auto& sec = mSections[s];
        gfx::Rect f{0, sec.rowTops.back(), bounds().width(), sec.footerHeight};
        bool shown = !sec.footer.empty() && f.height() > 0 && f.y() < visible.maxY() && f.maxY() > visible.y();
        if (auto* footer = KeepSectionView(*this, mFooters, s, shown,
                                           [&] { return MakeTitleView(sec.footer, mStyle, true); }))
            footer->setFrame(f);
    }
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    if (!mLoaded) reload(true);
    // Heights the delegate measured (texts that wrap) hold only at the width
    // they were measured at: a table shown at another width than it was
    // loaded at (a sheet's, after a rotation) asks for them again.
    else if (bounds().width() != mGeometryWidth) computeGeometry();
    if (contentSize().width != bounds().width()) setContentSize({bounds().width(), contentSize().height});
    // The table's own header and footer are as wide as the table, also after it was resized.
    for (View* v : {mHeaderView.get(), mFooterView.get()})
        if (v && v->frame().width() != bounds().width())
            v->setFrame({v->frame().x(), v->frame().y(), bounds().width(), v->frame().height()});
    // The origin of the bounds is the scroll offset, so they compare directly with the stored row
    // tops.
    auto visible = bounds();
    std::map<IndexPath, std::shared_ptr<TableViewCell>> keep;
    std::vector<IndexPath> wanted;
    for (int s = 0; s < numberOfSections() && mDataSource; ++s) {
        auto& t = mSections[s].rowTops;
        // The row before the first top past the upper edge is the one that edge cuts. With tops
        // 28, 72, 116 and an edge at 80 that is row 1. If the section starts below the edge, the
        // max makes it row 0.
        auto first = std::upper_bound(t.begin(), t.end(), visible.y());
        int r = std::max(0, static_cast<int>(first - t.begin()) - 1);
        for (; r < mSections[s].rows() && t[r] < visible.maxY(); ++r)
            if (t[r + 1] > visible.y()) wanted.push_back({s, r});
    }
    for (auto& ip : wanted) {
        auto it = mVisible.find(ip);
        if (it != mVisible.end()) {
            keep.emplace(ip, it->second);
            mVisible.erase(it);
        }
    }
    // Whatever is left in mVisible is no longer wanted. It has to reach the pool before the loop
    // below makes cells, so that the data source can reuse them in the same pass.
    for (auto& [ip, cell] : mVisible) enqueue(cell);
    mVisible = std::move(keep);
    for (auto& ip : wanted) {
        // The dragged row has its cell in mReorder; making one here would show the row twice.
        if (mReorder && mReorder->from == ip) continue;
        auto it = mVisible.find(ip);
        if (it == mVisible.end()) mVisible.emplace(ip, makeCell(ip));
        else it->second->setFrame(displayedRectForRow(ip));
    }
    layoutHeaders(visible);
    // The order of these calls decides what lies on top: the dragged cell over the headers, and
    // the index strip over both.
    if (mReorder) bringSubviewToFront(mReorder->cell.get());
    // Under a search's overlay the results show their own index, which this one would cross.
    const bool indexShown = mIndexStrip && !mIndexTitles.empty() && pinnedOverlay() == nullptr;
    if (mIndexStrip) {
        mIndexStrip->setHidden(!indexShown);
        // Below the table's own header while it shows (a search bar's field runs to the edge).
        const float top = std::clamp(mHeaderView ? mHeaderView->frame().maxY() : visible.y(), visible.y(), visible.maxY());
        // The frame is taken from the visible area at each layout, so the strip stays in place
        // while the rows scroll under it.
        mIndexStrip->setFrame({visible.maxX() - kSectionIndexWidth, top, kSectionIndexWidth, visible.maxY() - top});
        bringSubviewToFront(mIndexStrip.get());
    }
    // Rows keep their accessories, grips and Delete buttons clear of the index.
    for (auto& [ip, cell] : mVisible) cell->setIndexInset(indexShown ? kSectionIndexWidth : 0);
    if (mReorder) mReorder->cell->setIndexInset(indexShown ? kSectionIndexWidth : 0);
    placePinnedOverlay();
}

bool TableView::touchesShouldCancelInContentView(const View& view) const
{
    // The search goes from the touched view up to the table. A touch in the index strip or on a
    // row's reorder grip stays with that view, so dragging there does not turn into scrolling.
    for (const View* v = &view; v && v != this; v = v->superview()) {
        if (v == mIndexStrip.get()) return false;
        if (auto* cell = dynamic_cast<const TableViewCell*>(v))
            if (cell->mReorderGrip && view.isDescendantOf(cell->mReorderGrip.get())) return false;
    }
    return ScrollView::touchesShouldCancelInContentView(view);
}

bool TableView::dragShouldScroll(gfx::Point start, gfx::Point moved)
{
    if (mEditing || !mDataSource || !mDataSource->supportsSwipeToDelete(*this)) return true;
    // Only a leftward drag that is more sideways than vertical counts as a swipe: (-20, 5) does,
    // (-10, 12) scrolls.
    if (!(moved.x < 0 && std::fabs(moved.x) > std::fabs(moved.y))) return true;
    auto ip = indexPathForRowAtPoint(convertPointFromView(start, nullptr));
    auto cell = ip ? cellForRowAtIndexPath(*ip) : nullptr;
    if (!cell || cell->editingStyle() != TableViewCellEditingStyle::Delete) return true;
    // The swiped row gets its button and the other visible rows lose theirs, so at most one of
    // them shows it. Returning false keeps the drag from scrolling.
    for (auto& [p, c] : mVisible) c->showDeleteConfirmation(c == cell);
    return false;
}

// ------------------------------------------------------------- selection

std::optional<IndexPath> TableView::indexPathForSelectedRow() const
{
    if (mSelected.empty()) return std::nullopt;
    // mSelected is in the order of selection, so the topmost row has to be searched for.
    return *std::min_element(mSelected.begin(), mSelected.end());
}

void TableView::setCellSelected(IndexPath ip, bool on)
{
    // mSelected is the record and the cell only mirrors it. A row out of view is just noted and
    // gets its look from configure later. A row is not entered twice, and the delegate is not
    // told.
    auto has = std::find(mSelected.begin(), mSelected.end(), ip);
    if (on && has == mSelected.end()) mSelected.push_back(ip);
    if (!on && has != mSelected.end()) mSelected.erase(has);
    if (auto c = cellForRowAtIndexPath(ip)) c->setSelected(on);
}

void TableView::selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition pos)
{
    if (!mLoaded) computeGeometry();
    // Other rows are cleared for single selection or when there is no valid row to select. The
    // loop uses a copy because setCellSelected erases from mSelected. Unlike a tap, none of this
    // asks or tells the delegate.
    if (!ip || !valid(*ip) || !mAllowsMultiple)
        for (auto& s : std::vector(mSelected))
            if (!ip || s != *ip) setCellSelected(s, false);
    if (!ip || !valid(*ip)) return;
    setCellSelected(*ip, true);
    if (pos != TableViewScrollPosition::None) scrollToRowAtIndexPath(*ip, pos, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath ip, bool) { setCellSelected(ip, false); }

void TableView::cellTapped(TableViewCell& cell)
{
    auto ip = indexPathForCell(cell);
    if (!ip) return;
    // A tap anywhere while a Delete button shows only puts it away.
    bool confirming = false;
    for (auto& [p, c] : mVisible)
        if (c->showingDeleteConfirmation()) {
            c->showDeleteConfirmation(false);
            confirming = true;
        }
    if (confirming || !mAllowsSelection || (mEditing && !mAllowsSelectionEditing)) return;
    auto* d = mTableDelegate;
    bool selected = std::find(mSelected.begin(), mSelected.end(), *ip) != mSelected.end();
    if (mAllowsMultiple && selected) {
        // The delegate can refuse with an empty answer or name another row, so the result is
        // checked again before use. Without a delegate the tapped row itself is taken.
        auto target = d ? d->willDeselectRowAtIndexPath(*this, *ip) : ip;
        if (!target || !valid(*target)) return;
        setCellSelected(*target, false);
        if (d) d->didDeselectRowAtIndexPath(*this, *target);
        return;
    }
    auto target = d ? d->willSelectRowAtIndexPath(*this, *ip) : ip;
    if (!target || !valid(*target)) return;
    // The other rows are deselected before the new one is selected, each after asking the
    // delegate. If it refuses, that row stays selected beside the new one.
    if (!mAllowsMultiple)
        for (auto& s : std::vector(mSelected)) {
            if (s == *target) continue;
            auto off = d ? d->willDeselectRowAtIndexPath(*this, s) : std::optional(s);
            if (!off || !valid(*off)) continue;
            setCellSelected(*off, false);
            if (d) d->didDeselectRowAtIndexPath(*this, *off);
        }
    setCellSelected(*target, true);
    if (d) d->didSelectRowAtIndexPath(*this, *target);
}

// --------------------------------------------------------------- editing

void TableView::setEditing(bool on, bool)
{
    if (on == mEditing) return;
    mEditing = on;
    // Only cells in view need the change now, since later ones are configured when they are made.
    for (auto& [ip, cell] : mVisible) configure(*cell, ip);
    setNeedsLayout();
}

void TableView::cellCommitted(TableViewCell& cell, TableViewCellEditingStyle style)
{
    // The path is looked up before the commit, because the data source may delete the row there,
    // and the reload that follows takes the cell out of mVisible.
    auto ip = indexPathForCell(cell);
    cell.showDeleteConfirmation(false);
    if (!ip || !mDataSource) return;
    mDataSource->commitEditingStyle(*this, style, *ip);
    // Only a swiped row had an edit of its own; in the table's editing mode the edit goes on.
    if (mTableDelegate && !mEditing) mTableDelegate->didEndEditingRowAtIndexPath(*this, *ip);
}

void TableView::reorderBegan(TableViewCell& cell, float y)
{
    auto ip = indexPathForCell(cell);
    if (!ip || mReorder) return;
    auto it = mVisible.find(*ip);
    // The last value is the distance from the cell's top to the finger, so the cell does not jump:
    // a touch at 130 on a row at 116 keeps 14 throughout. No other drag is running, so the cell
    // was found in mVisible and the iterator is valid.
    mReorder = Reorder{it->second, *ip, *ip, y - cell.frame().y()};
    // Out of mVisible, the cell is neither recycled nor put back in its row by layoutSubviews
    // while it follows the finger.
    mVisible.erase(it);
    bringSubviewToFront(&cell);
}

IndexPath TableView::reorderDestination() const
{
    // A drag must be running. The answer counts rows as if the dragged one were already taken out,
    // which is the numbering displayedRectForRow and moveRowAtIndexPath get.
    const Reorder& r = *mReorder;
    if (numberOfSections() == 0) return r.from;
    // The section whose span holds the row's middle, and the number of its
    // other rows whose middle lies above it.
    const float mid = r.cell->frame().midY();
    int s = 0;
    while (s + 1 < numberOfSections() && mid >= mSections[s + 1].top) ++s;
    auto& t = mSections[s].rowTops;
    // With tops 28, 72, 116, 160, row 0 dragged and its middle at 100, the other middles are 94
    // and 138. One lies above, so the row would land at 1.
    int row = 0;
    for (int i = 0; i < mSections[s].rows(); ++i)
        if (!(s == r.from.section && i == r.from.row) && (t[i] + t[i + 1]) / 2 < mid) ++row;
    return {s, row};
}

gfx::Rect TableView::displayedRectForRow(IndexPath ip) const
{
    const gfx::Rect r = rectForRowAtIndexPath(ip);
    if (!mReorder) return r;
    // The rows after the dragged one's old place close its gap, and those
    // from where it would land on open one for it.
    const float h = mReorder->cell->frame().height();
    // Continuing with row 0 on its way to 1 and a height of 44: row 1 moves up from 72 to 28,
    // while row 2 goes up and down by 44 and stays at 116. The space from 72 to 116 is left open.
    const bool afterOldPlace = ip.section == mReorder->from.section && ip.row > mReorder->from.row;
    const int amongOthers = afterOldPlace ? ip.row - 1 : ip.row;
    float dy = afterOldPlace ? -h : 0;
    if (ip.section == mReorder->to.section && amongOthers >= mReorder->to.row) dy += h;
    return {r.x(), r.y() + dy, r.width(), r.height()};
}

void TableView::reorderMoved(float y)
{
    if (!mReorder) return;
    auto f = mReorder->cell->frame();
    // The cell stays within the content; the inner max keeps the upper limit from going below zero
    // when the content is shorter than the cell.
    float top = std::clamp(y - mReorder->grabDy, 0.0f, std::max(0.0f, contentSize().height - f.height()));
    mReorder->cell->setFrame({f.x(), top, f.width(), f.height()});
    const IndexPath to = reorderDestination();
    if (to == mReorder->to) return;
    // This is stored before the animation, since displayedRectForRow reads it to place the gap.
    // While the destination stays the same, nothing but the dragged cell moves.
    mReorder->to = to;
    // The other rows make room for the dragged one as it passes them.
    Animate(kReorderMakeRoomSeconds, [this] {
        for (auto& [ip, cell] : mVisible) cell->setFrame(displayedRectForRow(ip));
    });
}

void TableView::reorderEnded(bool cancelled)
{
    if (!mReorder) return;
    const IndexPath to = cancelled ? mReorder->from : reorderDestination();
    auto r = std::move(*mReorder);
    // The drag is cleared before anything else runs, so that layout and displayedRectForRow see
    // ordinary rows again. The cell goes to the pool, and layout fetches one for the row at its
    // final place.
    mReorder.reset();
    enqueue(r.cell);
    if (to != r.from && mDataSource) {
        // The data source moves its own data first, since the reload reads it. This reload also
        // clears the selection.
        mDataSource->moveRowAtIndexPath(*this, r.from, to);
        reload(false);
    } else {
        setNeedsLayout();
    }
}

std::vector<TableView::SectionIndexEntry> TableView::shownSectionIndex() const
{
    if (!mIndexStrip || mIndexStrip->isHidden()) return {};
    auto shown = static_cast<TableSectionIndex&>(*mIndexStrip).entries();
    // The strip gives frames in its own bounds, so they are converted to the table's coordinates.
    for (auto& e : shown) e.frame = mIndexStrip->convertRectToView(e.frame, this);
    return shown;
}

std::optional<IndexPath> RowHoldingKey(const std::vector<std::string>& keys, const std::string& key, IndexPath was)
{
    std::optional<IndexPath> nearest;
    for (size_t r = 0; r < keys.size(); ++r) {
        if (keys[r] != key) continue;
        const int row = static_cast<int>(r);
        // Of several rows with the same key the one closest to the old place wins, and on a tie
        // the upper one: matches at 1 and 5 with the old row at 3 give 1. No match gives an empty
        // result.
        if (!nearest || std::abs(row - was.row) < std::abs(nearest->row - was.row)) nearest = IndexPath{was.section, row};
    }
    return nearest;
}

std::string TableView::sectionIndexTitleAt(gfx::Point p) const
{
    if (!mIndexStrip || mIndexStrip->isHidden() || !mIndexStrip->frame().contains(p)) return {};
    const int i = static_cast<TableSectionIndex&>(*mIndexStrip).titleAt(mIndexStrip->convertPointFromView(p, this).y);
    // Over a dot this is the left-out title at the middle of the gap, not the dot's own text.
    return i >= 0 && size_t(i) < mIndexTitles.size() ? mIndexTitles[size_t(i)] : std::string();
}

std::optional<gfx::Rect> TableView::sectionIndexFrameOfTitle(const std::string& title) const
{
    // Comparing the text with the title it stands for skips the dots, so a title left out for lack
    // of room has no frame.
    for (const SectionIndexEntry& e : shownSectionIndex())
        if (e.text == title && size_t(e.title) < mIndexTitles.size() && mIndexTitles[size_t(e.title)] == title) return e.frame;
    return std::nullopt;
}

void TableView::indexTouched(float y)
{
    int i = static_cast<TableSectionIndex&>(*mIndexStrip).titleAt(y);
    if (i < 0 || !mDataSource) return;
    // The data source maps titles to sections, so the two lists need not match one to one. An
    // answer out of range leaves the table where it is.
    int s = mDataSource->sectionForSectionIndexTitle(*this, mIndexTitles[i], i);
    if (s < 0 || s >= numberOfSections()) return;
    setContentOffset({contentOffset().x, mSections[s].top});
}

} // namespace ui
