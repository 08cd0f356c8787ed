// Next, previous and random through the file browser's list, as the engine
// asks for them at the end of a song, from the top bar, remote commands and
// MIDI input. Every walk ends: a budget of steps that a folder renews, and a
// stop once the walk has gone round the whole list without meeting a file.

#include "library/FilesViewController.h"

#include <chrono>
#include <random>

namespace {

// Seeded with the time at the first random request of the run.
std::mt19937& RandomGenerator()
{
    static std::mt19937 generator(static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    return generator;
}

int Uniform(int count) { return std::uniform_int_distribution<int>(0, count - 1)(RandomGenerator()); }

constexpr int kRandomDraws = 10000;

// A walk that has taken this many steps (one per row and per section end) has been everywhere.
template <typename Count> int Positions(int sections, Count count)
{
    int positions = sections;
    for (int s = 0; s < sections; ++s) positions += count(s);
    return positions;
}

} // namespace

bool FilesViewController::loadNextMidiFile()
{
    if (isEditing() || isAddMode()) return false;
    const auto row = nextFileRow();
    return row && loadAndSelect(*row);
}

bool FilesViewController::loadPrevioustMidiFile()
{
    if (isEditing() || isAddMode()) return false;
    const auto row = previousFileRow();
    return row && loadAndSelect(*row);
}

bool FilesViewController::loadAndSelect(ui::IndexPath row)
{
    ui::TableView* table = currentTableView();
    if (!table) return false;
    if (mCurrentIndexPath) table->deselectRowAtIndexPath(*mCurrentIndexPath, true);
    if (!selectNewMIDIFileAtIndexPath(ToEngineIndexPath(row))) return false;
    mySelectRowForTableView(*table, *mCurrentIndexPath, true, ui::TableViewScrollPosition::Middle);
    return true;
}

std::optional<ui::IndexPath> FilesViewController::nextFileRow() const
{
    const ui::TableView* table = currentTableView();
    if (!table || !mFilesDataModel) return std::nullopt;
    const int sections = mFilesDataModel->numSections();
    auto count = [&](int s) { return static_cast<int>(fileArrayForTableView(*table, s).size()); };
    const int positions = Positions(sections, count);
    // Without a current row the walk starts before the first row.
    int section = mCurrentIndexPath ? std::clamp(mCurrentIndexPath->section, 0, sections - 1) : 0;
    int row = mCurrentIndexPath ? mCurrentIndexPath->row : -1;
    int budget = sections;
    for (int steps = 1;; ++steps) {
        std::optional<ui::IndexPath> candidate;
        ++row;
        if (row >= 0 && row < count(section)) {
            if (isSectionAndRowAFolderForTableView(*table, section, row))
                budget = sections;
            else
                candidate = ui::IndexPath{section, row};
        } else {
            section = (section + 1) % sections;
            row = -1;
        }
        // The budget is checked before a candidate is taken: a list whose only
        // file is the current one does not replay it.
        if (budget < 1) return std::nullopt;
        --budget;
        if (candidate) return candidate;
        if (steps > positions) return std::nullopt;
    }
}

std::optional<ui::IndexPath> FilesViewController::previousFileRow() const
{
    const ui::TableView* table = currentTableView();
    if (!table || !mFilesDataModel) return std::nullopt;
    const int sections = mFilesDataModel->numSections();
    const int fullBudget = sections + 3;
    auto count = [&](int s) { return static_cast<int>(fileArrayForTableView(*table, s).size()); };
    const int positions = Positions(sections, count);
    // Without a current row the walk starts after the last row.
    int section = mCurrentIndexPath ? mCurrentIndexPath->section : 0;
    int row = mCurrentIndexPath ? mCurrentIndexPath->row : 0;
    int budget = fullBudget;
    for (int steps = 1;; ++steps) {
        std::optional<ui::IndexPath> candidate;
        if (row < 1) {
            section = (section <= 0 || section > sections ? sections : section) - 1;
            row = count(section);
        } else {
            --row;
            // Folders renew the budget, as for next: many of them do not end the walk.
            if (isSectionAndRowAFolderForTableView(*table, section, row))
                budget = fullBudget;
            else
                candidate = ui::IndexPath{section, row};
        }
        if (--budget < 1) return std::nullopt;
        if (candidate) return candidate;
        if (steps > positions) return std::nullopt;
    }
}

bool FilesViewController::randomlyLoadMidiFile()
{
    if (isEditing() || isAddMode()) return false;
    ui::TableView* table = currentTableView();
    if (!table || !mFilesDataModel) return false;
    const int sections = mFilesDataModel->numSections();
    int files = 0;
    for (int s = 0; s < sections; ++s)
        for (const auto& entry : fileArrayForTableView(*table, s))
            if (!entry->isFolder()) ++files;
    if (files <= 1) return false;

    ui::IndexPath chosen{0, 0};
    bool found = false;
    for (int draw = 0; draw < kRandomDraws && !found; ++draw) {
        int section = Uniform(sections);
        while (fileArrayForTableView(*table, section).empty()) section = Uniform(sections);
        const int row = Uniform(static_cast<int>(fileArrayForTableView(*table, section).size()));
        chosen = {section, row};
        found = !mRandomFilesSet.contains({section, row}) && !isSectionAndRowAFolderForTableView(*table, section, row);
    }
    if (!found) mRandomFilesSet.clear();
    if (isSectionAndRowAFolderForTableView(*table, chosen.section, chosen.row)) return false;
    // A round of distinct files is complete: the next round starts afresh.
    if (static_cast<int>(mRandomFilesSet.size()) == files - 1) mRandomFilesSet.clear();
    mRandomFilesSet.insert({chosen.section, chosen.row});

    return loadAndSelect(chosen);
}
