// What the lyrics cost while a song plays: a full redraw of 18 lines at
// 1024x768 (up to 50 times a second), and the layout of a long karaoke file
// with the real text measurer (whenever a view is set up).

#include "platform/graphics/ImageContext.h"
#include "platform/graphics/Text.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "player/karaoke/PKaraokeTextDrawer.h"
#include "songmodel/KaraokeLayout.h"
#include "songmodel/TextEncoding.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

const char* const kWords[] = {"Sing ", "a ", "song ", "of ", "love ", "and ", "the ", "summer ", "night ", "we ",
                              "dance ", "under ", "shining ", "stars ", "forever ", "together "};

// A lyric line of `words` words, one syllable per word (the last without its space).
CKaraokeLine LyricLine(int index, int words, int32_t tick)
{
    CKaraokeLine line;
    line.tick = tick;
    for (int w = 0; w < words; ++w) {
        std::string text = kWords[(index * 7 + w) % 16];
        if (w + 1 == words) text.pop_back();
        line.syllables.emplace_back(text, tick + w * 96);
        line.text += text;
    }
    return line;
}

void BM_DrawEighteenLines(benchmark::State& state)
{
    gfx::ImageContext surface({1024, 768});
    PKaraokeLanguage lang(0);
    CKaraokeColors colors = CKaraokeColors::Defaults();
    Rect view{0, 0, 768, 1024};
    std::vector<std::string> texts;
    for (int i = 0; i < 18; ++i) texts.push_back(LyricLine(i, 4 + i % 6, 0).text);
    KaraokeColorRuns current, other;
    current.Add(kKaraokeSungColor, 10);
    current.Add(kKaraokeToSingColor, 1000);
    other.Add(kKaraokeNextPageColor, 1000);
    for (auto _ : state) {
        surface.context().saveGState();
        PKaraokeTextDrawer drawer(surface.context(), view, lang, 18, &colors, false);
        for (int i = 0; i < 18; ++i) drawer.DrawLine(i, texts[size_t(i)], i == 5 ? current : other);
        surface.context().restoreGState();
    }
    benchmark::DoNotOptimize(surface.makeImage());
}
BENCHMARK(BM_DrawEighteenLines)->Unit(benchmark::kMicrosecond);

// A file never laid out before, with no line repeated: every text is new to the width cache.
void BM_LayoutFiveHundredLines(benchmark::State& state)
{
    InstallKaraokeDrawerMeasurer();
    KaraokeChordList chords;
    KaraokeLayoutContext context{chords};
    PKaraokeLanguage lang(0);
    Rect view{0, 0, 768, 1024};
    size_t displayLines = 0;
    int file = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<CKaraokeLine> lines;
        for (int i = 0; i < 500; ++i) {
            lines.push_back(LyricLine(i, 3 + i % 14, 3072 + i * 768));
            std::string mark = std::to_string(file) + "." + std::to_string(i) + " ";
            lines.back().syllables.front().text.insert(0, mark);
            lines.back().text.insert(0, mark);
        }
        ++file;
        state.ResumeTiming();
        LayoutKaraokeLines(context, view, lang, 18, lines);
        displayLines = lines.size();
        benchmark::DoNotOptimize(lines.data());
    }
    state.counters["display_lines"] = double(displayLines);
    InstallKaraokeTextMeasurer(nullptr);
}
BENCHMARK(BM_LayoutFiveHundredLines)->Unit(benchmark::kMillisecond);

// A line measured again (every redraw measures its lines).
void BM_MeasureLyricLineAgain(benchmark::State& state)
{
    gfx::Font font("Helvetica", 35);
    std::string text = LyricLine(3, 8, 0).text;
    for (auto _ : state) benchmark::DoNotOptimize(gfx::MeasureLine(font, text, 1.0f));
}
BENCHMARK(BM_MeasureLyricLineAgain)->Unit(benchmark::kMicrosecond);

// A line never measured before (layout measures growing display lines).
void BM_MeasureLyricLineFirstTime(benchmark::State& state)
{
    gfx::Font font("Helvetica", 35);
    std::vector<std::string> texts;
    for (int i = 0; i < 100000; ++i) texts.push_back(LyricLine(i, 8, 0).text + std::to_string(i));
    size_t next = 0;
    for (auto _ : state) benchmark::DoNotOptimize(gfx::MeasureLine(font, texts[next++ % texts.size()], 1.0f));
}
BENCHMARK(BM_MeasureLyricLineFirstTime)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
