// One model scan of 2,000 small MIDI files, with and without the quick scan,
// the search model's background scan of the same files spread over 20
// folders, and the tree listing alone.

#include <benchmark/benchmark.h>

#include "library/FileListing.h"
#include "library/ORVFilesDataModel.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/ListSong.h"

#include <memory>
#include <string>

namespace {

// Measures how fast song files are found and scanned, reporting files per second. The benchmarks
// share one sandbox, filled on first use and then only read, which holds the songs twice: flat in
// the documents folder and spread over the folders of Tree. The flat scan runs inside the timed
// call, while the search scan is started there and waited for through the main run loop.
constexpr int kFiles = 2000;
constexpr int kFolders = 20;

class Documents {
public:
    Documents()
    {
        for (int i = 0; i < kFiles; ++i) {
            const smf::Bytes bytes = smf::ListSong(i);
            const std::string content(bytes.begin(), bytes.end());
            const std::string name = "song" + std::to_string(i) + ".mid";
            sandbox.writeFile("Documents/" + name, content);
            // Song 23 goes to Folder3; with 2,000 songs over 20 folders, each folder gets 100.
            sandbox.writeFile("Documents/Tree/Folder" + std::to_string(i % kFolders) + "/" + name, content);
        }
    }
    fndtest::TemporarySandbox sandbox;
};

Documents& SharedDocuments()
{
    // The library may call a benchmark function several times to settle its iteration count; the
    // static keeps the files from being written again.
    static Documents documents;
    return documents;
}

void SetShown(bool namesTempoAndKey)
{
    // These settings outlast the benchmark that makes them, so a benchmark that depends on them
    // sets them before creating its model.
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setInteger("FileDisplayType", namesTempoAndKey ? 1 : 0);
    defaults.setInteger("DisplayBPMKeySignature", namesTempoAndKey ? 1 : 0);
}

void BM_FolderScan(benchmark::State& state)
{
    Documents& documents = SharedDocuments();
    SetShown(state.range(0) != 0);
    auto model = ORVFilesDataModel::initWithPath(documents.sandbox.documents());
    for (auto _ : state) model->setupDictionaryOfFiles();
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_FolderScan)->Arg(0)->Arg(1)->ArgName("namesTempoKey")->Unit(benchmark::kMillisecond);

void BM_SearchModelScan(benchmark::State& state)
{
    Documents& documents = SharedDocuments();
    SetShown(true);
    auto model = ORVFilesDataModel::initWithPathOnSecondaryThread(documents.sandbox.documents() + "/Tree", true);
    auto scanned = [&] { return !model->isScanningInBackground(); };
    // Let the scan begun at creation finish first, so that it does not run into the timed ones.
    fnd::RunLoop::main().runUntil(scanned, 60);
    for (auto _ : state) {
        model->collectFilesOnSecondaryThread_PostUpdateNotification(true);
        // Waiting inside the loop makes the pass cover the whole scan, not just its start.
        fnd::RunLoop::main().runUntil(scanned, 60);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
// Real time is used because CPU time of the main thread would leave out work done on the scanning
// thread.
BENCHMARK(BM_SearchModelScan)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TreeListing(benchmark::State& state)
{
    const std::string root = SharedDocuments().sandbox.documents() + "/Tree";
    for (auto _ : state) benchmark::DoNotOptimize(recursivelyCreateSortedMidiFileList(root));
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_TreeListing)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
