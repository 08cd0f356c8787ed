// Lyric extraction of a loaded 300-line karaoke file, as every load and
// every lyric or chord setting change runs it: the classification of its
// tracks, the syllables (".kar" text events with their marks and bracketed
// chords, or karaoke SysEx lines cut at their controller-31 marks), the
// clean-up passes, the lines and the chord rows.

#include <benchmark/benchmark.h>

#include <string>

#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"
#include "support/smf/MemoryFile.h"
#include "support/smf/SmfBuilder.h"

namespace {

constexpr int kLines = 300;
constexpr uint32_t kSyllableTicks = 48;  // file ticks at division 192

// A classic ".kar" layout: header texts, then words as text events with
// "\" paragraphs every fourth line, "/" lines and a chord in brackets per line.
smf::Bytes KarFile()
{
    smf::TrackBuilder conductor;
    conductor.TrackName(0, "Benchmark Song").TimeSignature(0, 4, 2).Tempo(0, 500000).EndOfTrack();
    smf::TrackBuilder words;
    for (const char* header : {"@KMIDI KARAOKE FILE", "@LENGL", "@TBenchmark Song", "@TNobody"}) words.Text(0, 0x01, header);
    const char* syllables[] = {"Twin", "kle ", "twin", "kle ", "lit", "tle ", "star"};
    const char* chords[] = {"[C]", "[G7]", "[Am]", "[F]"};
    uint32_t delta = 768;
    for (int line = 0; line < kLines; ++line) {
        for (size_t s = 0; s < std::size(syllables); ++s) {
            std::string text = syllables[s];
            if (s == 0) text = (line % 4 == 0 ? "\\" : "/") + std::string(chords[line % 4]) + text;
            words.Text(delta, 0x01, text);
            delta = kSyllableTicks;
        }
        delta = 2 * kSyllableTicks;
    }
    words.EndOfTrack();
    smf::FileBuilder file(1, 192);
    file.Track(conductor).Track(words);
    return file.Build();
}

// The same song as karaoke SysEx: blocks of four lines sent ahead, a timing
// mark per line and a controller-31 mark per syllable, closed by 127.
smf::Bytes KaraokeSysExFile()
{
    smf::TrackBuilder conductor;
    conductor.TimeSignature(0, 4, 2).Tempo(0, 500000).EndOfTrack();
    smf::TrackBuilder t;
    auto sysEx = [&](uint32_t delta, uint8_t type, const std::string& text) {
        smf::Bytes body{0x00, 0x20, 0x24, 0x00, type};
        body.insert(body.end(), text.begin(), text.end());
        t.SysEx(delta, body);
    };
    const std::string line = "Twinkle twinkle little star";
    const int marks[] = {4, 7, 11, 14, 17, 20, 24};  // syllable ends, spaces not counted
    uint32_t delta = 768;
    for (int block = 0; block < kLines / 4; ++block) {
        for (uint8_t type = 4; type <= 7; ++type) sysEx(type == 4 ? delta : 0, type, line);
        delta = 0;
        for (int l = 0; l < 4; ++l) {
            sysEx(delta, 8, "");
            for (int m : marks) t.Control(kSyllableTicks, 0, 31, m);
            t.Control(kSyllableTicks, 0, 31, 127);
            delta = kSyllableTicks;
        }
    }
    t.EndOfTrack();
    smf::FileBuilder file(1, 192);
    file.Track(conductor).Track(t);
    return file.Build();
}

void ExtractionOf(benchmark::State& state, const smf::Bytes& bytes)
{
    if (!InitSongStore()) {
        state.SkipWithError("the song store could not be set up");
        return;
    }
    smf::MemoryFile file("bench.kar");
    if (!file.Write(bytes) || !PLoadMIDI(nullptr, file.path().c_str(), true, true)) {
        state.SkipWithError("the benchmark file did not load");
        ShutdownSongStore();
        return;
    }
    CKaraokeModel model;
    for (auto _ : state) {
        ApplyLyricsSettings(model);
        benchmark::DoNotOptimize(model.lines.data());
    }
    state.counters["lines"] = double(model.lines.size());
    state.counters["chords"] = double(model.chords.size());
    ShutdownSongStore();
}

void BM_ExtractKarLyrics(benchmark::State& state)
{
    ExtractionOf(state, KarFile());
}
BENCHMARK(BM_ExtractKarLyrics)->Unit(benchmark::kMillisecond);

void BM_ExtractKaraokeSysExLyrics(benchmark::State& state)
{
    ExtractionOf(state, KaraokeSysExFile());
}
BENCHMARK(BM_ExtractKaraokeSysExLyrics)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
