// One position update of the top bar as the player screen's update tick
// makes it (every 60 ms while a song plays): the engine's "position" is set,
// the bar moves its cue slider and writes its two labels, and the next frame
// redraws what changed. The real program, headless, on a pad's 1024 x 768
// screen, with a song of 200 bars and tempo changes in every bar, so that
// the times walk a long tempo list.

#include <benchmark/benchmark.h>

#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/TimeBase.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/SmfBuilder.h"

#include <memory>
#include <string>

namespace {

constexpr int kBars = 200;

std::string WriteSong(const fndtest::TemporarySandbox& sandbox)
{
    smf::TrackBuilder track;
    track.TimeSignature(0, 4, 2);
    for (int bar = 0; bar < kBars; ++bar)
        track.Tempo(0, 400000 + 1000 * (bar % 50)).NoteOn(0, 0, 60 + bar % 12, 100).NoteOff(1920, 0, 60 + bar % 12);
    track.EndOfTrack();
    const smf::Bytes bytes = smf::FileBuilder(0, 480).Track(track).Build();
    return sandbox.writeFile("Documents/bench.mid", std::string(bytes.begin(), bytes.end()));
}

void PositionUpdate(benchmark::State& state, bool bars)
{
    fndtest::TemporarySandbox sandbox;
    ui::Device::current().setProfile(*ui::Device::profileNamed("ipad"));
    gTopCueSliderDisplayBars = bars;
    auto& app = ui::Application::shared();
    auto delegate = std::make_shared<OrvantaAppDelegate>();
    app.setDelegate(delegate);
    delegate->didFinishLaunching(app, {});
    fnd::RunLoop::main().runUntil([&] { return delegate->window()->rootViewController() == delegate->viewController(); }, 10);
    MySynthEngine& engine = *delegate->mySynthEngine();
    if (!engine.loadMidiFile(WriteSong(sandbox), nullptr)) state.SkipWithError("the song did not load");
    ui::Window& window = *delegate->window();
    window.displayIfNeeded();

    PlayerState& ps = *GetPlayerState();
    const int32_t end = ps.songEnd;
    int32_t tick = kSongStartTick;
    for (auto _ : state) {
        // A little more than 60 ms of music each time, as while playing.
        tick = tick + 40 < end ? tick + 40 : kSongStartTick;
        ps.nextTick = tick;
        engine.setPosition(static_cast<float>(TickToCueFraction(tick)));
        window.displayIfNeeded();
    }
    app.setDelegate(nullptr);
    delegate.reset();
    ShutdownOndrelSynth();
    gTopCueSliderDisplayBars = false;
}

void BM_TopBarPositionUpdateTimes(benchmark::State& state) { PositionUpdate(state, false); }
void BM_TopBarPositionUpdateBars(benchmark::State& state) { PositionUpdate(state, true); }
BENCHMARK(BM_TopBarPositionUpdateTimes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TopBarPositionUpdateBars)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
