#pragma once
// Runs a search over a screen's list with a search bar: the search becomes
// active when the bar begins editing (or by setActive), the list below the
// bar is dimmed while the text is empty (a tap on the dimming ends the
// search), and a table of results with its own data source and delegate
// covers the list once there is text. Cancel ends the search: the bar gives
// up the keyboard, the results go and the text is cleared.
//
// The delegate hears, in order: will begin, did begin; will show, did show,
// will hide, did hide the results table; should reload for each new text;
// will end, did end. It may let go of the controller in any of these calls.
// The controller holds the bar; the contents controller is not held.

#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"

#include <memory>
#include <string>

namespace ui {

class SearchDisplayController;
class ViewController;

// Every method is optional.
class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController&) {}
    virtual void searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void searchDisplayControllerDidShowSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void searchDisplayControllerWillHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
    virtual void searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController&, TableView&) {}
    // True reloads the results table for the new text.
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(SearchDisplayController&,
                                                                         const std::string& text)
    {
        (void)text;
        return true;
    }
};

class SearchDisplayController : public std::enable_shared_from_this<SearchDisplayController> {
public:
    // The bar is the search's; `contents` is the screen whose list it covers.
    static std::shared_ptr<SearchDisplayController> make(std::shared_ptr<SearchBar> bar, ViewController& contents);
    ~SearchDisplayController();
    SearchDisplayController(const SearchDisplayController&) = delete;
    SearchDisplayController& operator=(const SearchDisplayController&) = delete;

    const std::shared_ptr<SearchBar>& searchBar() const { return mBar; }
    // Null once the screen is gone.
    std::shared_ptr<ViewController> searchContentsController() const { return mContents.lock(); }
    const std::shared_ptr<TableView>& searchResultsTableView() const { return mResults; }
    // Not owned, like a table's: the owner outlives the controller or clears them.
    void setDelegate(SearchDisplayDelegate* d) { mDelegate = d; }
    SearchDisplayDelegate* delegate() const { return mDelegate; }
    void setSearchResultsDataSource(TableViewDataSource* ds) { mResults->setDataSource(ds); }
    void setSearchResultsDelegate(TableViewDelegate* d) { mResults->setDelegate(d); }

    bool isActive() const { return mActive; }
    void setActive(bool active, bool animated);
    // Whether the results table is on screen now (there is text to search for).
    bool isShowingResults() const { return mShowingResults; }
    // The dimming over the list while the text is empty (null while inactive).
    View* dimmingView() const;

    static constexpr double kFadeSeconds = 0.25;

    explicit SearchDisplayController(std::shared_ptr<SearchBar> bar, ViewController& contents);

private:
    friend class SearchBar;
    class Overlay;
    void barDidBeginEditing();
    void barTextDidChange();
    void barSearchButton();
    void showOverlay(bool animated);
    void hideOverlay(bool animated);
    void showResults(bool show);

    std::shared_ptr<SearchBar> mBar;
    std::weak_ptr<ViewController> mContents;
    std::shared_ptr<TableView> mResults;
    std::shared_ptr<Overlay> mOverlay;
    SearchDisplayDelegate* mDelegate = nullptr;
    bool mActive = false;
    bool mShowingResults = false;
    // The list's own scrolling, off while the search covers it.
    bool mHostScrolled = false;
};

} // namespace ui
