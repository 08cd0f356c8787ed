#pragma once
// The search of a list screen (the file browser, an open playlist): a search
// bar as the header of the screen's table and the toolkit's search display
// controller on it. The screen serves as the bar's delegate and as the
// controller's delegate, results data source and results delegate.

#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/TableView.h"

#include <memory>

template <typename Screen>
std::shared_ptr<ui::SearchDisplayController> MakeListSearch(Screen& screen, ui::TableView& table, bool multipleSelection)
{
    auto bar = ui::View::make<ui::SearchBar>(gfx::Rect{0, 0, table.bounds().width(), ui::SearchBar::kHeight});
    bar->sizeToFit();
    bar->setDelegate(&screen);
    bar->setBarTintColor(gfx::Color::white(200 / 255.0f));
    table.setTableHeaderView(bar);
    auto sdc = ui::SearchDisplayController::make(bar, screen);
    sdc->setDelegate(&screen);
    sdc->setSearchResultsDataSource(&screen);
    sdc->setSearchResultsDelegate(&screen);
    ui::TableView& results = *sdc->searchResultsTableView();
    results.setAllowsMultipleSelection(multipleSelection);
    results.setBackgroundColor(gfx::Color::white());
    return sdc;
}

// Shows the bar at the top of the list and gives it the keyboard.
inline void BeginListSearch(ui::TableView& table, ui::SearchDisplayController& sdc)
{
    table.setContentOffset({0, 0}, false);
    sdc.searchBar()->becomeFirstResponder();
}

// The controller and its bar no longer call the screen (which may go before them).
inline void DetachListSearch(ui::SearchDisplayController& sdc)
{
    sdc.setDelegate(nullptr);
    sdc.setSearchResultsDataSource(nullptr);
    sdc.setSearchResultsDelegate(nullptr);
    sdc.searchBar()->setDelegate(nullptr);
}
