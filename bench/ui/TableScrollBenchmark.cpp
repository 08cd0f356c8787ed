// A full-window table of 10 000 song rows: one frame of scrolling (cells
// taken from the pool, filled, drawn and composed) and a reload of the data.

#include "platform/graphics/Font.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

namespace {

// The rows are split evenly over ten sections, so 10000 gives 1000 in each. A count that is not a
// multiple of ten loses its remainder to the integer division.
struct Songs : ui::TableViewDataSource {
    int rows = 10000;
    int numberOfSectionsInTableView(ui::TableView&) override { return 10; }
    int numberOfRowsInSection(ui::TableView&, int) override { return rows / 10; }
    std::string titleForHeaderInSection(ui::TableView&, int s) override { return std::string(1, char('A' + s)); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv, ui::IndexPath ip) override
    {
        // The name asked for here must match the one given to new cells, or none would be found
        // for reuse. A reused cell still holds its former row's content, so both texts are set on
        // every call.
        auto cell = tv.dequeueReusableCell("song");
        if (!cell) cell = ui::View::make<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "song");
        // Section 3, row 42 becomes 3042; the factor 1000 is the section size and has to follow
        // `rows`.
        cell->textLabel().setText("Song number " + std::to_string(ip.section * 1000 + ip.row));
        cell->detailTextLabel()->setText("3:2" + std::to_string(ip.row % 10));
        cell->setAccessoryType(ui::TableViewCellAccessory::DisclosureIndicator);
        return cell;
    }
};

// `songs` is declared first and so destroyed last, after the table that was given its address.
struct Screen {
    Songs songs;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::TableView> table;
    Screen()
    {
        static const bool fonts = gfx::UseFontConfiguration(ORV_SOURCE_DIR "/resources/fonts/fonts.conf");
        (void)fonts;
        window = ui::Window::make({0, 0, 1024, 768});
        table = ui::View::make<ui::TableView>(gfx::Rect{0, 0, 1024, 768});
        table->setDataSource(&songs);
        window->addSubview(table);
        // The first full display happens here, outside the timed loops.
        window->displayIfNeeded();
    }
};

void BM_TableScrollFrame(benchmark::State& state)
{
    Screen s;
    float y = 0, step = static_cast<float>(state.range(0));
    float end = s.table->maxContentOffset().y;
    for (auto _ : state) {
        y += step;
        // Past the end the table jumps back to the top, and that frame is timed with the others.
        if (y > end) y = 0;
        s.table->setContentOffset({0, y});
        s.window->displayIfNeeded();
    }
}
// A slow drag (a few points a frame) and a fast flick (three rows a frame).
BENCHMARK(BM_TableScrollFrame)->Arg(4)->Arg(132)->Unit(benchmark::kMillisecond);

void BM_TableReload(benchmark::State& state)
{
    Screen s;
    for (auto _ : state) {
        s.table->reloadData();
        s.window->displayIfNeeded();
    }
}
BENCHMARK(BM_TableReload)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
