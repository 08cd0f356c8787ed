// Searching a list: the bar's events, the search display controller's life
// cycle around them, the dimming and the results table over the list.

#include "../UiFixture.h"

#include "platform/graphics/ImageContext.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "support/foundation/NotificationRecorder.h"

#include <algorithm>

namespace {

// A list screen that searches its names, as the library screens do: its own
// table shows every name, the results table the matching ones.
class NamesScreen : public ui::ViewController,
                    public ui::TableViewDataSource,
                    public ui::TableViewDelegate,
                    public ui::SearchBarDelegate,
                    public ui::SearchDisplayDelegate {
public:
    // Picked so that short searches tell rows apart: "mo" finds Blue Moon and Moon River, "blue"
    // finds Blue Moon and Bluegrass, "y" and "yes" find Yesterday alone.
    std::vector<std::string> names{"Blue Moon", "Bluegrass", "Autumn Leaves", "Moon River", "Yesterday"};
    // Rows of the results table, rebuilt on each text change and left as they are when a search
    // ends.
    std::vector<std::string> found;
    Log log;
    std::shared_ptr<ui::SearchDisplayController> sdc;
    // When set, the screen lets go of the bar and the controller from inside the did-end callback.
    bool dropControllerAtEnd = false;

    void loadView() override
    {
        auto t = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768});
        t->setDataSource(this);
        t->setDelegate(this);
        t->setBackgroundColor(gfx::Color::white());
        setView(t);
    }
    // The cast holds because loadView installs a TableView as the screen's view.
    ui::TableView& table() { return static_cast<ui::TableView&>(*view()); }

    void startSearch()
    {
        auto bar = ui::View::make<ui::SearchBar>();
        bar->sizeToFit();
        bar->setDelegate(this);
        bar->setPlaceholder("Search");
        table().setTableHeaderView(bar);
        sdc = ui::SearchDisplayController::make(bar, *this);
        sdc->setDelegate(this);
        sdc->setSearchResultsDataSource(this);
        sdc->setSearchResultsDelegate(this);
        table().setContentOffset({0, 0});
        // Taking focus is what sets the search going, so it comes last: with the delegates already
        // set, the first events reach the log.
        bar->becomeFirstResponder();
    }

    // Tells the tables apart by address. A table other than the screen's own counts as the results
    // table, so one set of data source methods serves both.
    const std::vector<std::string>& of(ui::TableView& tv) { return &tv == &table() ? names : found; }
    int numberOfRowsInSection(ui::TableView& tv, int) override { return static_cast<int>(of(tv).size()); }
    std::string titleForHeaderInSection(ui::TableView& tv, int) override { return &tv == &table() ? "Songs" : ""; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        auto cell = tv.dequeueReusableCell("name");
        if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "name");
        cell->textLabel().setText(of(tv)[ip.row]);
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        // The prefix records which table was hit, so a tap that falls through the results to the
        // list shows up as "own-select".
        log.add(std::string(&tv == &table() ? "own" : "result") + "-select:" + of(tv)[ip.row]);
    }

    // The comma expression logs first and then answers true; answering false would refuse the
    // editing.
    bool searchBarShouldBeginEditing(ui::SearchBar&) override { return log.add("should-begin"), true; }
    void searchBarTextDidBeginEditing(ui::SearchBar&) override { log.add("begin-editing"); }
    void searchBarTextDidEndEditing(ui::SearchBar&) override { log.add("end-editing"); }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override
    {
        log.add("text:" + text);
        // Cleared before the early return, so an emptied field leaves no matches from the previous
        // text behind.
        found.clear();
        if (text.empty()) return;
        auto lower = [](std::string s) {
            // Taking unsigned char matters: std::tolower is undefined for negative values, which a
            // plain char can hold for bytes above 127.
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s;
        };
        for (auto& n : names)
            if (lower(n).find(lower(text)) != std::string::npos) found.push_back(n);
    }
    void searchBarSearchButtonClicked(ui::SearchBar&) override { log.add("search-button"); }
    void searchBarCancelButtonClicked(ui::SearchBar&) override { log.add("cancel"); }

    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) override { log.add("will-begin"); }
    void searchDisplayControllerDidBeginSearch(ui::SearchDisplayController&) override { log.add("did-begin"); }
    void searchDisplayControllerWillEndSearch(ui::SearchDisplayController&) override { log.add("will-end"); }
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) override
    {
        log.add("did-end");
        // Runs while the controller is still calling its delegate, so the controller has to get
        // through losing the screen's reference to it. The header goes first, which makes the
        // table give up the bar too.
        if (dropControllerAtEnd) {
            table().setTableHeaderView(nullptr);
            sdc.reset();
        }
    }
    void searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override
    {
        log.add("will-show");
    }
    void searchDisplayControllerDidShowSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override
    {
        log.add("did-show");
    }
    void searchDisplayControllerWillHideSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override
    {
        log.add("will-hide");
    }
    void searchDisplayControllerDidHideSearchResultsTableView(ui::SearchDisplayController&, ui::TableView&) override
    {
        log.add("did-hide");
    }
    bool searchDisplayControllerShouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                 const std::string& text) override
    {
        // Logged after "text:" for the same keystroke, so `found` already matches the new text
        // when the results table reloads.
        log.add("reload?" + text);
        return true;
    }
};

// Puts a NamesScreen up as the window's root and settles, so that each test starts with the list
// laid out and no search begun.
class SearchDisplayTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        screen = ui::ViewController::make<NamesScreen>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        driver->settle();
    }
    void TearDown() override
    {
        // Gives up the test's own reference while the window and driver of the base fixture still
        // stand.
        screen.reset();
        UiFixture::TearDown();
    }
    std::vector<std::string> shown(ui::TableView& tv)
    {
        std::vector<std::string> out;
        // Only rows on screen have a cell to ask for, which is why the walk goes over the visible
        // index paths and may dereference the result.
        for (auto& ip : tv.indexPathsForVisibleRows()) out.push_back(tv.cellForRowAtIndexPath(ip)->textLabel().text());
        return out;
    }
    // Returns the events since the last call and empties the log, so each expectation covers one
    // step of a test. Calling it without using the result just discards what came before.
    std::string take()
    {
        auto s = screen->log.joined();
        screen->log.lines.clear();
        return s;
    }
    std::shared_ptr<NamesScreen> screen;
};

// The first button anywhere in the bar's tree (what screens retitle).
ui::Button* FirstButton(ui::View& v)
{
    // Depth first, the view itself before its children and siblings in subview order; null when
    // the tree holds no button.
    if (auto* b = dynamic_cast<ui::Button*>(&v)) return b;
    for (auto& s : v.subviews())
        if (auto* b = FirstButton(*s)) return b;
    return nullptr;
}

TEST_F(SearchDisplayTest, TypingFiltersIntoResultsOverTheListAndCancelEndsTheSearch)
{
    // Made before the search starts, since it has to be listening when the keyboard comes up.
    fndtest::NotificationRecorder keyboard(ui::kKeyboardWillShowNotification);
    screen->startSearch();
    driver->settle();
    auto& bar = *screen->sdc->searchBar();
    // The controller's begin callbacks fall between the bar's question and its begin-editing
    // event.
    EXPECT_EQ(take(), "should-begin will-begin did-begin begin-editing");
    EXPECT_TRUE(screen->sdc->isActive());
    EXPECT_TRUE(bar.isFirstResponder());
    EXPECT_EQ(keyboard.count(), 1u);
    EXPECT_TRUE(bar.showsCancelButton());
    // Screens that look for the first button in order to retitle it must get Cancel, so no other
    // button may come before it in the tree.
    EXPECT_EQ(FirstButton(bar), &bar.cancelButton());
    EXPECT_EQ(bar.cancelButton().currentTitle(), "Cancel");
    // The empty search dims the list below the bar, and the list stops scrolling.
    auto* dim = screen->sdc->dimmingView();
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->convertRectToView(dim->bounds(), nullptr), (gfx::Rect{0, ui::SearchBar::kHeight, 1024, 768 - 44}));
    EXPECT_FALSE(screen->table().isScrollEnabled());
    EXPECT_FALSE(screen->sdc->isShowingResults());

    ASSERT_TRUE(driver->typeInSearchBar("mo"));
    // Two keystrokes. The first brings the results table up after its reload question; the second
    // only reloads the table already showing.
    EXPECT_EQ(take(), "text:m reload?m will-show did-show text:mo reload?mo");
    auto& results = *screen->sdc->searchResultsTableView();
    EXPECT_EQ(shown(results), (std::vector<std::string>{"Blue Moon", "Moon River"}));
    // The results lie over the list: a tap there chooses a result, not a row of the list.
    auto row = results.convertRectToView(results.rectForRowAtIndexPath({0, 1}), nullptr);
    driver->tap(row.center());
    EXPECT_EQ(take(), "result-select:Moon River");

    driver->pressKey({ui::Key::Backspace});
    driver->pressKey({ui::Key::Backspace});
    // Deleting the last character asks for no reload: with no text left the results table is
    // hidden, while the search itself goes on.
    EXPECT_EQ(take(), "text:m reload?m text: will-hide did-hide");
    EXPECT_FALSE(screen->sdc->isShowingResults());

    // Screens turn the Cancel button into "Done" while searching; it still ends the search.
    bar.cancelButton().setTitle("Done");
    ASSERT_TRUE(driver->typeInSearchBar("y"));
    // Drops the events of typing "y", so that the next expectation begins with the cancel.
    take();
    ASSERT_TRUE(driver->pressSearchCancel());
    // The bar reports the cancel before the controller begins to end, and did-end comes last, once
    // editing is over and the results are hidden.
    EXPECT_EQ(take(), "cancel will-end end-editing will-hide did-hide did-end");
    EXPECT_FALSE(screen->sdc->isActive());
    EXPECT_FALSE(bar.isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::isVisible());
    // The text is cleared without a "text:" event in the log above, so a delegate can't count on a
    // text change to learn that the search is over.
    EXPECT_EQ(bar.text(), "");
    EXPECT_FALSE(bar.showsCancelButton());
    EXPECT_EQ(screen->sdc->dimmingView(), nullptr);
    EXPECT_TRUE(screen->table().isScrollEnabled());
    // The middle of the list's first row: 44 for the bar, 28 for the section header and half of a
    // 44-point row make y = 94. The tap reaching it shows that neither cover nor results remain.
    driver->tap({300, 44 + 28 + 22});
    EXPECT_EQ(take(), "own-select:Blue Moon");
}

TEST_F(SearchDisplayTest, EscapeEndsTheSearchAsCancelDoes)
{
    screen->startSearch();
    driver->settle();
    ASSERT_TRUE(driver->typeInSearchBar("moon"));
    take();
    EXPECT_TRUE(driver->pressKey({ui::Key::Escape}));
    // The same sequence as a press on Cancel, including the bar's own cancel event.
    EXPECT_EQ(take(), "cancel will-end end-editing will-hide did-hide did-end");
    EXPECT_FALSE(screen->sdc->isActive());
    EXPECT_EQ(screen->sdc->searchBar()->text(), "");
    EXPECT_FALSE(driver->pressKey({ui::Key::Escape})) << "no search under way: the key is not the bar's";
}

TEST_F(SearchDisplayTest, ATapOnTheDimmingEndsTheSearchAndTheScreenMayDropTheControllerThen)
{
    screen->dropControllerAtEnd = true;
    screen->startSearch();
    driver->settle();
    take();
    // Held weakly, so the test can see the bar destroyed without keeping it alive itself.
    std::weak_ptr<ui::SearchBar> bar = screen->sdc->searchBar();
    driver->tap({500, 400});
    // No "cancel", because the bar's button was not involved, and no hide events, because no text
    // was typed and no results were up.
    EXPECT_EQ(take(), "will-end end-editing did-end");
    EXPECT_EQ(screen->sdc, nullptr);
    driver->settle();
    EXPECT_TRUE(bar.expired());
    EXPECT_EQ(screen->table().pinnedOverlay(), nullptr);
    EXPECT_TRUE(screen->table().isScrollEnabled());
    // With the bar gone the first row starts right below the 28-point header, so its middle is at
    // y = 50 rather than 94.
    driver->tap({300, 28 + 22});
    EXPECT_EQ(take(), "own-select:Blue Moon");
}

TEST_F(SearchDisplayTest, ReturnSearchesAndPutsTheKeyboardAwayWithTheResultsStaying)
{
    screen->startSearch();
    driver->settle();
    driver->pressKey({ui::Key::Return});  // nothing to search for yet
    EXPECT_TRUE(screen->sdc->searchBar()->isFirstResponder());
    ASSERT_TRUE(driver->typeInSearchBar("blue"));
    // Also discards whatever the Return on the empty field may have logged.
    take();
    driver->pressKey({ui::Key::Return});
    EXPECT_EQ(take(), "search-button end-editing");
    EXPECT_FALSE(screen->sdc->searchBar()->isFirstResponder());
    EXPECT_TRUE(screen->sdc->isActive());
    EXPECT_EQ(shown(*screen->sdc->searchResultsTableView()), (std::vector<std::string>{"Blue Moon", "Bluegrass"}));
    // Typing again goes on with the same search.
    ASSERT_TRUE(driver->typeInSearchBar("g"));
    // Editing begins again, but there is no will-begin or will-show: the controller stayed active
    // and its results stayed up.
    EXPECT_EQ(take(), "should-begin begin-editing text:blueg reload?blueg");
    EXPECT_EQ(shown(*screen->sdc->searchResultsTableView()), (std::vector<std::string>{"Bluegrass"}));
}

TEST_F(SearchDisplayTest, ASearchStartedBeforeTheScreenIsShownIsActiveOnceItIs)
{
    // A picker that opens with its search already active.
    auto picker = ui::ViewController::make<NamesScreen>();
    // The bar asks for focus while the picker is in no window yet, so the search has to wait until
    // the picker is presented.
    picker->startSearch();
    EXPECT_FALSE(picker->sdc->isActive());
    screen->presentViewController(picker, false);
    driver->settle();
    // Reads the log from the picker's creation on, so it also shows that the delayed start
    // reported each event once.
    EXPECT_EQ(picker->log.joined(), "should-begin will-begin did-begin begin-editing");
    EXPECT_TRUE(picker->sdc->isActive());
    EXPECT_EQ(driver->searchBar(), picker->sdc->searchBar().get());
    ASSERT_TRUE(driver->typeInSearchBar("yes"));
    EXPECT_EQ(shown(*picker->sdc->searchResultsTableView()), (std::vector<std::string>{"Yesterday"}));
    picker->dismissViewController(false);
    driver->settle();
}

TEST_F(SearchDisplayTest, TheCoverStaysOverTheVisibleListThroughReloadsAndScrolling)
{
    // 65 rows of 44 points with bar and header make 2932 points, enough for the offset of 600 used
    // below.
    for (int i = 0; i < 60; ++i) screen->names.push_back("Song " + std::to_string(i));
    screen->table().reloadData();
    screen->startSearch();
    driver->settle();
    auto& list = screen->table();
    auto* dim = screen->sdc->dimmingView();
    // New rows (and their section headers) come in below the cover, never above it.
    list.reloadData();
    list.setContentOffset({0, 600});
    driver->settle();
    // The same view that was fetched before the reload, so the cover was kept and not built anew.
    EXPECT_EQ(window->hitTest({500, 400}, nullptr).get(), dim);
    EXPECT_EQ(list.subviews().back(), list.pinnedOverlay());  // above the section's sticking header too
    // At offset 600 the 44-point bar has scrolled away, so the cover fills the whole window
    // instead of starting below the bar.
    EXPECT_EQ(dim->convertRectToView(dim->bounds(), nullptr), (gfx::Rect{0, 0, 1024, 768}));
    // The dimming shows: the list below it is darker than the bar above it would leave it.
    auto image = window->surface().makeImage();
    // Content y is 1300 here, and (1300 - 72) / 44 = 27.9 puts the point 40 points into row 27,
    // clear of its bottom edge.
    gfx::Color c = image->pixelColor(400, 700);
    // The list is white, so undimmed it would read 1.0; the lower bound keeps the cover from
    // hiding the list altogether.
    EXPECT_LT(c.red(), 0.7f);
    EXPECT_GT(c.red(), 0.4f);
}

} // namespace
