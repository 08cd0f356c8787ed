// The file browser over a folder of 10,000 songs: showing the folder (its
// model read from the disk with names, tempo and key, the list laid out and
// the first frame drawn), showing it again from a model already read, and
// one keystroke of a search over it (the results filtered, laid out, drawn).

#include <benchmark/benchmark.h>

#include "engine/EngineSettings.h"
#include "library/FilesViewController.h"
#include "library/MoveFilesViewController.h"
#include "platform/graphics/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/SmfBuilder.h"

#include <memory>
#include <string>

namespace {

constexpr int kFiles = 10000;

struct Folder {
    Folder()
    {
        static const bool fonts = gfx::UseFontConfiguration(ORV_SOURCE_DIR "/resources/fonts/fonts.conf");
        (void)fonts;
        for (int i = 0; i < kFiles; ++i) {
            smf::TrackBuilder track;
            track.TrackName(0, "Song number " + std::to_string(i))
                .Tempo(0, 400000 + static_cast<uint32_t>(i) * 37)
                .KeySignature(0, i % 15 - 7, i % 2);
            for (int n = 0; n < 100; ++n) track.NoteOn(0, 0, 40 + n % 40, 100).NoteOff(48, 0, 40 + n % 40);
            track.EndOfTrack();
            const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
            sandbox.writeFile("Documents/Big/" + std::to_string(i * 7919 % kFiles) + " song.mid",
                              std::string(bytes.begin(), bytes.end()));
        }
        // As a desktop user sees it: sequence and file names, tempo and key.
        gFileDisplayType = 2;
        gDisplayBPMKeySignature = 3;
        window = ui::Window::make({0, 0, 1024, 768});
        window->makeKeyAndVisible();
    }
    std::string path() const { return sandbox.documents() + "/Big"; }
    fndtest::TemporarySandbox sandbox;
    std::shared_ptr<ui::Window> window;
};

Folder& SharedFolder()
{
    static Folder folder;
    return folder;
}

void Show(Folder& folder, const std::shared_ptr<ui::ViewController>& screen)
{
    folder.window->setRootViewController(ui::ViewController::make<ui::NavigationController>(screen));
    folder.window->displayIfNeeded();
}

void BM_ShowFolderOf10000Songs(benchmark::State& state)
{
    Folder& folder = SharedFolder();
    for (auto _ : state) Show(folder, ui::ViewController::make<FilesViewController>(folder.path()));
    folder.window->setRootViewController(nullptr);
}
BENCHMARK(BM_ShowFolderOf10000Songs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowScannedFolderOf10000Songs(benchmark::State& state)
{
    Folder& folder = SharedFolder();
    auto model = ORVFilesDataModel::initWithPath(folder.path());
    for (auto _ : state) {
        auto screen = ui::ViewController::make<MoveFilesViewController>(folder.path(), model);
        Show(folder, screen);
    }
    folder.window->setRootViewController(nullptr);
}
BENCHMARK(BM_ShowScannedFolderOf10000Songs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchKeystrokeOver10000Songs(benchmark::State& state)
{
    Folder& folder = SharedFolder();
    auto screen = ui::ViewController::make<FilesViewController>(folder.path());
    Show(folder, screen);
    screen->searchBarAction();
    folder.window->displayIfNeeded();
    ui::SearchBar& bar = *screen->sdc()->searchBar();
    // Typing "s" finds every song, its second letter fewer: each keystroke
    // filters all 10,000 names and shows what it found.
    const std::string texts[] = {"s", "so", "son", "song 9"};
    size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ % std::size(texts)];
        bar.setText(text);
        screen->searchBarTextDidChange(bar, text);
        folder.window->displayIfNeeded();
    }
    int found = 0;
    ui::TableView& results = *screen->sdc()->searchResultsTableView();
    for (int section = 0; section < results.numberOfSections(); ++section) found += results.numberOfRowsInSection(section);
    state.counters["found"] = found;
    screen->sdc()->setActive(false, false);
    folder.window->setRootViewController(nullptr);
}
BENCHMARK(BM_SearchKeystrokeOver10000Songs)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
