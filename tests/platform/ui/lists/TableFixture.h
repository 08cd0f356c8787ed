/*
 * Supplies table tests with an in-memory model and a table showing it. Rows answers the table's
 * questions from `sections` and logs selections, moves and deletions, so a test can compare the
 * order of calls as one string. TableFixture fills that model, puts a full-window table over it
 * and settles, after which tests act through the driver or the table. The table doesn't watch the
 * model: a test that changes `data` afterwards has to reload the table or the rows concerned.
 */
#pragma once
// A table over sections of named rows, with a data source and delegate that
// log what the table asks and tells them.

#include "../UiFixture.h"

#include "platform/ui/TableView.h"

#include <functional>
#include <string>
#include <vector>

struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
    struct Section {
        std::string title;
        std::vector<std::string> rows;
    };
    std::vector<Section> sections;
    std::vector<std::string> indexTitles;
    bool movable = false;
    bool swipe = false;
    int cellsMade = 0;  // cells built fresh, not taken from the pool
    int cellsAsked = 0;
    Log log;
    // A tap on this row is refused in willSelect. While unset it equals no index path, so nothing
    // is refused.
    std::optional<ui::IndexPath> veto;
    // A tap on the first path selects the second one instead.
    std::optional<std::pair<ui::IndexPath, ui::IndexPath>> redirect;
    std::function<std::string(ui::IndexPath)> detail;  // the cells' detail texts, when set

    int numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(ui::TableView&, int s) override { return static_cast<int>(sections[s].rows.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        ++cellsAsked;
        // Only when the pool has no cell to give is a new one built, so `cellsMade` against
        // `cellsAsked` shows how much is reused.
        auto cell = tv.dequeueReusableCell("row");
        if (!cell) {
            ++cellsMade;
            cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "row");
        }
        // Set on fresh and reused cells alike, since a reused one still carries the text of its
        // former row.
        cell->textLabel().setText(sections[ip.section].rows[ip.row]);
        if (detail) cell->detailTextLabel()->setText(detail(ip));
        return cell;
    }
    std::string titleForHeaderInSection(ui::TableView&, int s) override { return sections[s].title; }
    bool canMoveRowAtIndexPath(ui::TableView&, ui::IndexPath) override { return movable; }
    void commitEditingStyle(ui::TableView& tv, ui::TableViewCellEditingStyle, ui::IndexPath ip) override
    {
        // Logged before the erase; afterwards the same path would name the row that moved up.
        log.add("commit " + name(ip));
        sections[ip.section].rows.erase(sections[ip.section].rows.begin() + ip.row);
        // The model shrinks first, so that the table finds the new row count when it asks during
        // the deletion.
        tv.deleteRowsAtIndexPaths({ip});
    }
    void moveRowAtIndexPath(ui::TableView&, ui::IndexPath from, ui::IndexPath to) override
    {
        log.add("move " + name(from) + ">" + std::to_string(to.section) + "." + std::to_string(to.row));
        auto text = sections[from.section].rows[from.row];
        sections[from.section].rows.erase(sections[from.section].rows.begin() + from.row);
        // `to` counts with the row already taken out. Moving {0, 0} to {0, 2} in a, b, c, d leaves
        // b, c, d after the erase and gives b, c, a, d.
        sections[to.section].rows.insert(sections[to.section].rows.begin() + to.row, text);
    }
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView&) override { return indexTitles; }
    bool supportsSwipeToDelete(ui::TableView&) override { return swipe; }

    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override
    {
        log.add("will-select " + name(ip));
        if (veto == ip) return std::nullopt;
        if (redirect && redirect->first == ip) return redirect->second;
        return ip;
    }
    void didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override { log.add("did-select " + name(ip)); }
    std::optional<ui::IndexPath> willDeselectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override
    {
        log.add("will-deselect " + name(ip));
        return ip;
    }
    void didDeselectRowAtIndexPath(ui::TableView&, ui::IndexPath ip) override { log.add("did-deselect " + name(ip)); }

    // Gives "?" for a path past the end of the sections or rows, so logging such a path does not
    // index out of range.
    std::string name(ui::IndexPath ip) const
    {
        return ip.section < static_cast<int>(sections.size()) && ip.row < static_cast<int>(sections[ip.section].rows.size())
                   ? sections[ip.section].rows[ip.row]
                   : "?";
    }
};

class TableFixture : public UiFixture {
protected:
    // A full-window table; `counts` rows per section named "s.r".
    void makeTable(std::vector<int> counts, ui::TableViewStyle style = ui::TableViewStyle::Plain, bool titles = true)
    {
        for (size_t s = 0; s < counts.size(); ++s) {
            Rows::Section sec;
            if (titles) sec.title = "Section " + std::to_string(s);
            for (int r = 0; r < counts[s]; ++r) sec.rows.push_back(std::to_string(s) + "." + std::to_string(r));
            // Appends, so sections a test has put in `data` beforehand stay in front.
            data.sections.push_back(sec);
        }
        table = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768}, style);
        table->setDataSource(&data);
        table->setDelegate(&data);
        window->addSubview(table);
        driver->settle();
    }
    // The middle of a row on screen, in window coordinates.
    gfx::Point rowPoint(ui::IndexPath ip)
    {
        // Taken from the table's current offset, so a point fetched before scrolling no longer
        // fits the row afterwards.
        auto r = table->convertRectToView(table->rectForRowAtIndexPath(ip), nullptr);
        return {300, r.midY()};
    }
    std::vector<std::string> shownRows() const
    {
        std::vector<std::string> out;
        for (auto& c : table->visibleCells()) out.push_back(c->textLabel().text());
        return out;
    }

    // Declared before `table` and therefore destroyed after it: the table is handed plain pointers
    // to this object.
    Rows data;
    std::shared_ptr<ui::TableView> table;
};
