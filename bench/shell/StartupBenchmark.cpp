// From the application's launch to the main screen's first frame, with 2,000
// songs in Documents (each with a name, tempo and key for the list's quick
// scan), the real synthesiser loading its bank, and the start-up screen's
// own pause of 0.1 s before the folder is read. Headless: what the window
// system adds is not measured.

#include <benchmark/benchmark.h>

#include "engine/SynthOutput.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/ListSong.h"

#include <memory>
#include <string>

namespace {

constexpr int kSongs = 2000;

void BM_StartupToMainScreen(benchmark::State& state)
{
    fndtest::TemporarySandbox sandbox;
    for (int i = 0; i < kSongs; ++i) {
        const smf::Bytes bytes = smf::ListSong(i);
        sandbox.writeFile("Documents/song" + std::to_string(i) + ".mid", std::string(bytes.begin(), bytes.end()));
    }
    auto& app = ui::Application::shared();
    double launchSeconds = 0, mainScreenSeconds = 0, firstSeconds = 0;
    for (auto _ : state) {
        auto delegate = std::make_shared<OrvantaAppDelegate>();
        app.setDelegate(delegate);
        const double start = fnd::Clock::nowSeconds();
        delegate->didFinishLaunching(app, {});
        const double launched = fnd::Clock::nowSeconds();
        fnd::RunLoop::main().runUntil([&] { return delegate->window()->rootViewController() == delegate->viewController(); }, 10);
        delegate->window()->displayIfNeeded();
        const double shown = fnd::Clock::nowSeconds();
        launchSeconds += launched - start;
        mainScreenSeconds += shown - launched;
        state.SetIterationTime(shown - start);
        if (firstSeconds == 0) firstSeconds = shown - start;
        state.PauseTiming();
        app.setDelegate(nullptr);
        delegate.reset();
        ShutdownOndrelSynth();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["launch_ms"] = 1000 * launchSeconds / n;
    state.counters["to_main_screen_ms"] = 1000 * mainScreenSeconds / n;
    // The first start of the process pays for what a new program pays for once (fonts, the bank's first read).
    state.counters["first_ms"] = 1000 * firstSeconds;
    state.counters["songs"] = kSongs;
}
BENCHMARK(BM_StartupToMainScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
