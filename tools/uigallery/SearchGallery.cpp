// The gallery's search screen: a list of songs with a Search button that
// puts a search bar over the list, dims it, and shows the matching songs in
// a results table as the person types.

#include "Gallery.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace gallery {

namespace {

// Serves two tables, the full list and the search results. A set mSearch means that a search is
// open: startSearch creates it and the end-of-search callback drops it.
class SearchController : public ui::ViewController,
                         ui::TableViewDataSource,
                         ui::TableViewDelegate,
                         ui::SearchBarDelegate,
                         ui::SearchDisplayDelegate {
public:
    std::string className() const override { return "SearchController"; }
    void loadView() override
    {
        // The table is itself the controller's view, not a subview, and the cast in table()
        // depends on that.
        auto t = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 320, 480});
        t->setDataSource(this);
        t->setDelegate(this);
        t->setBackgroundColor(gfx::Color::white());
        setView(t);
    }
    void viewDidLoad() override
    {
        setTitle("Search");
        for (const char* n : {"Alley Cat", "Amazing Grace", "Autumn Leaves", "Blue Moon", "Bluegrass Breakdown",
                              "Blues in the Night", "Danny Boy", "Fly Me to the Moon", "Moon River", "Moonlight Sonata",
                              "Over the Rainbow", "Yesterday"})
            mSongs.push_back(n);
        std::weak_ptr<ViewController> weak = weak_from_this();
        navigationItem().setRightBarButtonItem(
            ui::BarButtonItem::system(ui::BarButtonSystemItem::Search, [weak](ui::BarButtonItem&) {
                // The downcast holds because the weak pointer was taken from this same
                // SearchController.
                if (auto self = weak.lock()) static_cast<SearchController&>(*self).startSearch();
            }));
    }

    void startSearch()
    {
        // A second call while a search is open does nothing, so StartSearch can be called again
        // just to type.
        if (mSearch) return;
        auto bar = ui::View::make<ui::SearchBar>();
        bar->setPlaceholder("Search songs");
        bar->setBarTintColor(gfx::Color::white(200.0f / 255));
        bar->setDelegate(this);
        // The bar lives in the table as its header view, which is also where StartSearch looks for
        // it.
        table().setTableHeaderView(bar);
        mSearch = ui::SearchDisplayController::make(bar, *this);
        mSearch->setDelegate(this);
        // The results table uses this same object as its source; of() then gives it the matches
        // instead of all the songs.
        mSearch->setSearchResultsDataSource(this);
        mSearch->setSearchResultsDelegate(this);
        // Scrolls to the top, where the header is, so the bar is in sight when it takes the focus.
        table().setContentOffset({0, 0});
        bar->becomeFirstResponder();
    }

private:
    ui::TableView& table() { return static_cast<ui::TableView&>(*view()); }
    const std::vector<std::string>& of(ui::TableView& tv) { return &tv == &table() ? mSongs : mFound; }
    int numberOfRowsInSection(ui::TableView& tv, int) override { return static_cast<int>(of(tv).size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        auto cell = tv.dequeueReusableCell("song");
        if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Default, "song");
        cell->textLabel().setText(of(tv)[ip.row]);
        return cell;
    }
    void searchBarTextDidChange(ui::SearchBar&, const std::string& text) override
    {
        // Goes through unsigned char because std::tolower is undefined for negative values, which
        // a plain char can hold for bytes outside ASCII.
        auto lower = [](std::string s) {
            std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
            return s;
        };
        // Rebuilds the matches from the full list on each change, ignoring case and keeping the
        // list's order. Typing "moon" finds "Blue Moon", "Fly Me to the Moon", "Moon River" and
        // "Moonlight Sonata"; empty text finds nothing.
        mFound.clear();
        for (auto& s : mSongs)
            if (!text.empty() && lower(s).find(lower(text)) != std::string::npos) mFound.push_back(s);
    }
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) override
    {
        // Undoes startSearch: the bar leaves the list, and clearing mSearch lets the next search
        // start anew.
        table().setTableHeaderView(nullptr);
        mSearch.reset();
    }

    std::vector<std::string> mSongs, mFound;
    std::shared_ptr<ui::SearchDisplayController> mSearch;
};

} // namespace

std::shared_ptr<ui::ViewController> MakeSearch() { return ui::ViewController::make<SearchController>(); }

void StartSearch(ui::ViewController& search, const std::string& typed)
{
    // The cast is unchecked, so the controller passed in must be one from MakeSearch.
    static_cast<SearchController&>(search).startSearch();
    if (typed.empty()) return;
    auto* bar = dynamic_cast<ui::SearchBar*>(
        static_cast<ui::TableView&>(*search.view()).tableHeaderView().get());
    // Types only if the header is a search bar that holds the focus; a missing or different header
    // makes the cast give null.
    if (bar && bar->isFirstResponder()) bar->textField().insertText(typed);
}

} // namespace gallery
