// One redraw of a lyrics view, as the player screen asks for on every update
// tick: each display type with 18 lines and chord rows, on a portrait screen
// (768x1024) and on a 1920x1080 external screen, at a tick in the middle of
// a line of a song loaded through the reader. Also a layout pass that finds
// nothing changed, which the screen runs on every size or option check.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/graphics/ImageContext.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"
#include "support/karaokeviews/ViewSong.h"
#include "support/smf/MemoryFile.h"

namespace {

constexpr int kLines = 18;
constexpr int kChordsPerRow = 4;

// The song loaded once for every benchmark.
CKaraokeModel& LoadedModel()
{
    static CKaraokeModel* model = [] {
        setenv("FONTCONFIG_FILE", ORV_SOURCE_DIR "/resources/fonts/fonts.conf", 0);
        InstallKaraokeDrawerMeasurer();
        if (!InitSongStore()) std::abort();
        smf::MemoryFile file("view-song.mid");
        if (!file.Write(karaoke::ViewSong().Build()) || !PLoadMIDI(nullptr, file.path().c_str(), true, true))
            std::abort();
        auto* m = new CKaraokeModel;
        ApplyLyricsSettings(*m);
        return m;
    }();
    return *model;
}

void BM_DrawKaraokeView(benchmark::State& state)
{
    const int type = int(state.range(0));
    const int width = int(state.range(1)), height = int(state.range(2));
    CKaraokeModel& model = LoadedModel();
    const CKaraokeColors colors = CKaraokeColors::Defaults();
    const Rect rect{0, 0, int16_t(height), int16_t(width)};
    auto view = CreateKaraokeView({model, colors}, type, nullptr, rect);
    view->Setup(0, rect, kLines, kChordsPerRow, true);
    gfx::ImageContext image({float(width), float(height)});
    int line = 0;
    for (auto _ : state) {
        // A different line each time, so no text is drawn twice in a row.
        view->Draw(image.context(), karaoke::ViewSongMidLine(line));
        line = (line + 1) % karaoke::kViewSongLines;
    }
}

void BM_SetupUnchanged(benchmark::State& state)
{
    CKaraokeModel& model = LoadedModel();
    const CKaraokeColors colors = CKaraokeColors::Defaults();
    const Rect rect{0, 0, 1024, 768};
    auto view = CreateKaraokeView({model, colors}, kKaraokeFullPage, nullptr, rect);
    view->Setup(0, rect, kLines, kChordsPerRow, true);
    for (auto _ : state) view->Setup(0, rect, kLines, kChordsPerRow, true);
    if (view->LayoutCount() != 1) state.SkipWithError("the view laid out again");
}

void Screens(benchmark::internal::Benchmark* b)
{
    for (int type = 0; type < 6; ++type) {
        b->Args({type, 768, 1024});
        b->Args({type, 1920, 1080});
    }
    b->ArgNames({"type", "w", "h"})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_DrawKaraokeView)->Apply(Screens);
BENCHMARK(BM_SetupUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
