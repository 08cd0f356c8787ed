// The stream volume's cost in each pull of the audio output: a steady gain,
// and a pull that glides to a new one. Stereo, at the pull sizes the settings offer.
#include "platform/audio/AudioOutput.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void SteadyGain(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    std::vector<float> pull(static_cast<size_t>(frames) * 2, 0.5f);
    audio::SetStreamGain(0.3f);
    float applied = 0.3f;
    for (auto _ : state) {
        audio::detail::ApplyStreamGain(pull.data(), frames, 2, applied);
        benchmark::DoNotOptimize(pull.data());
    }
    audio::SetStreamGain(1.0f);
}
BENCHMARK(SteadyGain)->Arg(64)->Arg(256)->Arg(1024);

void Glide(benchmark::State& state)
{
    const int frames = static_cast<int>(state.range(0));
    std::vector<float> pull(static_cast<size_t>(frames) * 2, 0.5f);
    float applied = 1.0f;
    bool low = false;
    for (auto _ : state) {
        low = !low;
        audio::SetStreamGain(low ? 0.1f : 0.9f);
        audio::detail::ApplyStreamGain(pull.data(), frames, 2, applied);
        benchmark::DoNotOptimize(pull.data());
    }
    audio::SetStreamGain(1.0f);
}
BENCHMARK(Glide)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();
