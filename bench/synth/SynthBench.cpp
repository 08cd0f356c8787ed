// The built-in synthesiser's costs: the offline render of the audio export (compare with
// FluidSynth's own fast render: compare-render.sh runs both side by side), the conversion
// of the rendered AIFF to AAC in an "m4a" file, and one live message through the wrapper.
//
// The song and bank are a generated 60-second, 16-channel arrangement on the system's
// "Default" bank, or ORV_BENCH_MIDI and ORV_BENCH_BANK when set; ORV_BENCH_SONG_OUT keeps a
// copy of the song played.
#include "engine/ExtAudioFileRead.h"
#include "engine/ExtAudioFileWrite.h"
#include "engine/SynthOutput.h"
#include "platform/synthkit/SynthKit.h"
#include "support/smf/DenseSong.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr double kSongSeconds = 60.0;

struct Fixture {
    std::filesystem::path folder;
    std::string midi;
    std::string bank;
    std::string aiff;

    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("orv-bench-synth-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const char* midiPath = std::getenv("ORV_BENCH_MIDI");
        const char* bankPath = std::getenv("ORV_BENCH_BANK");
        midi = midiPath ? midiPath : (folder / "dense.mid").string();
        if (!midiPath) smf::DenseSong(kSongSeconds).WriteTo(midi);
        if (const char* keep = std::getenv("ORV_BENCH_SONG_OUT")) std::filesystem::copy_file(midi, keep, std::filesystem::copy_options::overwrite_existing);
        bank = bankPath ? bankPath : synthkit::DefaultBankPath();
        if (!std::filesystem::exists(bank)) {
            bank = (folder / "test.sf2").string();
            soundbank::WriteBankFile(bank, soundbank::BuildSoundFont());
        }
        aiff = (folder / "render.aiff").string();
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Fixture& Files()
{
    static Fixture fixture;
    return fixture;
}

void BM_ExportRender(benchmark::State& state)
{
    ExportRequest request;
    request.bankPath = Files().bank;
    request.midiPath = Files().midi;
    request.aiffPath = Files().aiff;
    for (auto _ : state) {
        if (ExportOndrelSynthFile(request) != kExportDone) {
            state.SkipWithError("the render failed");
            return;
        }
    }
    CExtAudioFileRead reader;
    reader.OpenURL(Files().aiff, 44100, 2, 16);
    const double seconds = static_cast<double>(reader.GetLengthInFrames()) / 44100.0;
    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExportRender)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_AiffToM4a(benchmark::State& state)
{
    ExportRequest request;
    request.bankPath = Files().bank;
    request.midiPath = Files().midi;
    request.aiffPath = Files().aiff;
    if (!std::filesystem::exists(Files().aiff) && ExportOndrelSynthFile(request) != kExportDone) {
        state.SkipWithError("the render failed");
        return;
    }
    const std::string m4a = (Files().folder / "render.m4a").string();
    double seconds = 0;
    std::vector<int16_t> block(4096 * 2);
    for (auto _ : state) {
        CExtAudioFileRead reader;
        reader.OpenURL(Files().aiff, 44100, 2, 16);
        seconds = static_cast<double>(reader.GetLengthInFrames()) / 44100.0;
        CExtAudioFileWrite writer;
        writer.SetInfo("Benchmark", nullptr, nullptr);
        writer.Create(m4a, reader.GetSampleRate(), reader.GetChannels(), 16, audio::kFileTypeM4A);
        for (;;) {
            uint32_t frames = 4096;
            if (reader.Read(&frames, block.data(), 16384) != 0 || frames == 0) break;
            writer.ExtAudioFileWrite(frames, block.data());
        }
        writer.Close();
    }
    state.counters["x_realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AiffToM4a)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A note-on and its note-off through the wrapper into the real kit, while it plays.
void BM_LiveNotePair(benchmark::State& state)
{
    soundbank::UseDummyAudioDriver();
    if (InitializeOndrelSynth(Files().bank.c_str()) != 1) {
        state.SkipWithError("no live synthesiser");
        return;
    }
    uint8_t key = 48;
    for (auto _ : state) {
        SendShortMessageToSynth(0x90, key, 80);
        SendShortMessageToSynth(0x80, key, 0);
        key = static_cast<uint8_t>(48 + (key - 47) % 24);
    }
    ShutdownOndrelSynth();
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LiveNotePair);

}  // namespace

BENCHMARK_MAIN();
