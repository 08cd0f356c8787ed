#pragma once
// A scrolling list of rows in sections, plain or grouped. The data source
// says how many sections and rows there are and makes the cells; the
// delegate may size rows and headers, steer selection and editing. Only the
// cells of visible rows exist: the others go back to a pool by reuse
// identifier and come out again through `dequeueReusableCell`.
//
// Data source and delegate are not owned: their owner outlives the table
// or clears them.

#include "platform/ui/IndexPath.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

#include <map>
#include <optional>
#include <vector>

namespace ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
// Rows change at once; the kinds are kept for callers that name one.
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic };

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView& tv) { (void)tv; return 1; }
    virtual int numberOfRowsInSection(TableView& tv, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& tv, IndexPath ip) = 0;
    virtual std::string titleForHeaderInSection(TableView& tv, int section) { (void)tv, (void)section; return {}; }
    virtual std::string titleForFooterInSection(TableView& tv, int section) { (void)tv, (void)section; return {}; }
    virtual bool canEditRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv, (void)ip; return true; }
    // Rows show the reorder grip only when this says so.
    virtual bool canMoveRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv, (void)ip; return false; }
    virtual void commitEditingStyle(TableView& tv, TableViewCellEditingStyle style, IndexPath ip)
    {
        (void)tv, (void)style, (void)ip;
    }
    virtual void moveRowAtIndexPath(TableView& tv, IndexPath from, IndexPath to) { (void)tv, (void)from, (void)to; }
    // Whether a finger swiping a row to the left shows its Delete button
    // outside editing mode (rows whose editing style is delete).
    virtual bool supportsSwipeToDelete(TableView& tv) { (void)tv; return false; }
    // The strip of titles down the right edge; empty for none.
    virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView& tv) { (void)tv; return {}; }
    virtual int sectionForSectionIndexTitle(TableView& tv, const std::string& title, int index)
    {
        (void)tv, (void)title;
        return index;
    }
    // What a row stands for (a file's path), by which it is found again once
    // the list has changed under it; empty where rows are known by their place.
    virtual std::string keyForRowAtIndexPath(TableView& tv, IndexPath ip)
    {
        (void)tv, (void)ip;
        return {};
    }
    // The row that stands for `key` now, the one nearest `was` where several
    // do; none when the list no longer holds it.
    virtual std::optional<IndexPath> indexPathForRowKey(TableView& tv, const std::string& key, IndexPath was)
    {
        (void)tv, (void)key, (void)was;
        return std::nullopt;
    }
};

// For a list of one section whose rows stand for `keys`: the row holding
// `key` nearest `was` (in `was`'s section), none when no row holds it.
std::optional<IndexPath> RowHoldingKey(const std::vector<std::string>& keys, const std::string& key, IndexPath was);

class TableViewDelegate : public ScrollViewDelegate {
public:
    // Negative: the table's own height.
    virtual float heightForRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv, (void)ip; return -1; }
    virtual float heightForHeaderInSection(TableView& tv, int section) { (void)tv, (void)section; return -1; }
    virtual float heightForFooterInSection(TableView& tv, int section) { (void)tv, (void)section; return -1; }
    // Shown in place of the header title when not null.
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView& tv, int section)
    {
        (void)tv, (void)section;
        return nullptr;
    }
    virtual void willDisplayCell(TableView& tv, TableViewCell& cell, IndexPath ip) { (void)tv, (void)cell, (void)ip; }
    // Return another row to select it instead, or nothing to refuse.
    virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv; return ip; }
    virtual void didSelectRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv, (void)ip; }
    virtual std::optional<IndexPath> willDeselectRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv; return ip; }
    virtual void didDeselectRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv, (void)ip; }
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView& tv, IndexPath ip)
    {
        (void)tv, (void)ip;
        return TableViewCellEditingStyle::Delete;
    }
    // After the Delete of a swiped row (outside the table's editing mode).
    virtual void didEndEditingRowAtIndexPath(TableView& tv, IndexPath ip) { (void)tv, (void)ip; }
};

class TableView : public ScrollView {
public:
    explicit TableView(gfx::Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    std::string className() const override { return "TableView"; }

    TableViewStyle style() const { return mStyle; }
    TableViewDataSource* dataSource() const { return mDataSource; }
    void setDataSource(TableViewDataSource* ds);
    TableViewDelegate* tableDelegate() const { return mTableDelegate; }
    void setDelegate(TableViewDelegate* d);

    float rowHeight() const { return mRowHeight; }
    void setRowHeight(float h);
    float sectionHeaderHeight() const;
    // Above the first section and below the last; scroll with the rows.
    const std::shared_ptr<View>& tableHeaderView() const { return mHeaderView; }
    void setTableHeaderView(std::shared_ptr<View> v);
    const std::shared_ptr<View>& tableFooterView() const { return mFooterView; }
    void setTableFooterView(std::shared_ptr<View> v);

    // --- Data ---
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation anim = TableViewRowAnimation::None);
    void reloadSections(const std::vector<int>& sections, TableViewRowAnimation anim = TableViewRowAnimation::None);
    // The data source has already changed; selected rows after them move along.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation anim = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& rows, TableViewRowAnimation anim = TableViewRowAnimation::None);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    int numberOfSections() const { return static_cast<int>(mSections.size()); }
    int numberOfRowsInSection(int section) const;

    // --- Geometry (content coordinates) ---
    gfx::Rect rectForRowAtIndexPath(IndexPath ip) const;
    gfx::Rect rectForSection(int section) const;
    gfx::Rect rectForHeaderInSection(int section) const;
    std::optional<IndexPath> indexPathForRowAtPoint(gfx::Point p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
    // Null when the row is not visible.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath ip) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    void scrollToRowAtIndexPath(IndexPath ip, TableViewScrollPosition pos, bool animated);

    // --- Selection ---
    bool allowsSelection() const { return mAllowsSelection; }
    void setAllowsSelection(bool on) { mAllowsSelection = on; }
    bool allowsMultipleSelection() const { return mAllowsMultiple; }
    void setAllowsMultipleSelection(bool on) { mAllowsMultiple = on; }
    bool allowsSelectionDuringEditing() const { return mAllowsSelectionEditing; }
    void setAllowsSelectionDuringEditing(bool on) { mAllowsSelectionEditing = on; }
    std::optional<IndexPath> indexPathForSelectedRow() const;
    const std::vector<IndexPath>& indexPathsForSelectedRows() const { return mSelected; }
    // By code: no delegate calls, as on the platform.
    void selectRowAtIndexPath(std::optional<IndexPath> ip, bool animated, TableViewScrollPosition pos);
    void deselectRowAtIndexPath(IndexPath ip, bool animated);

    // --- Editing ---
    bool isEditing() const { return mEditing; }
    virtual void setEditing(bool on, bool animated = false);

    // --- Section index ---
    const std::vector<std::string>& sectionIndexTitles() const { return mIndexTitles; }
    static constexpr float kSectionIndexWidth = 16;
    // What the index strip shows, top to bottom: a title, or a dot standing
    // for titles left out where the strip is too short for all of them.
    struct SectionIndexEntry {
        std::string text;
        int title;         // the title a touch on it goes to
        gfx::Rect frame;   // in the table's coordinates
    };
    std::vector<SectionIndexEntry> shownSectionIndex() const;
    // The title a touch at `p` (the table's coordinates) on the strip goes
    // to; empty when `p` is not on the shown strip.
    std::string sectionIndexTitleAt(gfx::Point p) const;
    // Where on the strip a touch goes to `title` now (the table's coordinates);
    // none when the strip does not show it.
    std::optional<gfx::Rect> sectionIndexFrameOfTitle(const std::string& title) const;

    void layoutSubviews() override;
    bool touchesShouldCancelInContentView(const View& view) const override;
    bool dragShouldScroll(gfx::Point start, gfx::Point moved) override;

private:
    friend class TableViewCell;
    friend struct CellReorder;
    friend class TableSectionIndex;
    struct Section {
        float top = 0, headerHeight = 0, footerHeight = 0;
        std::string header, footer;
        std::vector<float> rowTops;  // one more than rows: the last is the rows' end
        int rows() const { return static_cast<int>(rowTops.size()) - 1; }
    };
    void computeGeometry();
    void reload(bool keepSelection);
    float defaultHeaderHeight(int section, bool hasTitle) const;
    float defaultFooterHeight(bool hasTitle) const;
    void enqueue(const std::shared_ptr<TableViewCell>& cell);
    void configure(TableViewCell& cell, IndexPath ip);
    std::shared_ptr<TableViewCell> makeCell(IndexPath ip);
    void layoutHeaders(gfx::Rect visible);
    // A plain table keeps the header of the section at its top in view over
    // the rows: an offset that would leave a row half under that header moves
    // to the nearer offset where the header's lower edge meets the top of a
    // row, if there is one within the content that still shows `row` whole.
    float offsetShowingWholeRows(float y, gfx::Rect row) const;
    bool valid(IndexPath ip) const;
    void setCellSelected(IndexPath ip, bool on);
    // From the cells.
    void cellTapped(TableViewCell& cell);
    void cellDeleteTapped(TableViewCell& cell);
    void cellCommitted(TableViewCell& cell, TableViewCellEditingStyle style);
    void reorderBegan(TableViewCell& cell, float y);
    void reorderMoved(float y);
    void reorderEnded(bool cancelled);
    // Where the dragged row would land if let go now.
    IndexPath reorderDestination() const;
    // A row's place, moved aside while another row is dragged past it.
    gfx::Rect displayedRectForRow(IndexPath ip) const;
    static constexpr double kReorderMakeRoomSeconds = 0.2;
    void indexTouched(float y);

    TableViewStyle mStyle;
    TableViewDataSource* mDataSource = nullptr;
    TableViewDelegate* mTableDelegate = nullptr;
    float mRowHeight = 44;
    std::shared_ptr<View> mHeaderView, mFooterView;
    std::vector<Section> mSections;
    bool mLoaded = false;
    float mGeometryWidth = 0;  // the width the sections were measured at
    std::map<IndexPath, std::shared_ptr<TableViewCell>> mVisible;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> mPool;
    std::map<int, std::shared_ptr<View>> mHeaders, mFooters;
    std::vector<IndexPath> mSelected;
    std::vector<std::string> mIndexTitles;
    std::shared_ptr<View> mIndexStrip;
    bool mAllowsSelection = true;
    bool mAllowsMultiple = false;
    bool mAllowsSelectionEditing = false;
    bool mEditing = false;
    struct Reorder {
        std::shared_ptr<TableViewCell> cell;
        IndexPath from;
        IndexPath to;  // where it would land now
        float grabDy = 0;
    };
    std::optional<Reorder> mReorder;
};

} // namespace ui
