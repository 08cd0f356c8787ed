// The player screen in the real program, headless at 1024 x 768 (the iPad's
// screen, one pixel a point), with the sing-along song loaded. Each pass is
// what one tick of the update timer costs the main thread while a song plays,
// the frame it causes included:
//   BM_UpdatePassLyrics   the lyrics move on a syllable (the text event's
//                         redraw), four lamps change in the hidden mixer, the
//                         cue slider and the bar box follow the position;
//   BM_UpdatePassMixer    the mixer shows 11 strips: eight lamps change (four
//                         go on, four out), a song's controller ramps move two
//                         volume faders and a pan, the cue slider follows;
//   BM_UpdatePassBusiest  every lamp and every controller row of every channel
//                         changes in the same tick (no song does this; it
//                         bounds what a tick can cost);
//   BM_MixerRedraw16      all 16 strips shown and every control drawn again
//                         (a colour, a layout).
// The sequencer does not run here: its reports are written into the playback
// state as it writes them.

#include <benchmark/benchmark.h>

#include "engine/MySynthEngine.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "player/PlayerViewController.h"
#include "player/mixer/MyMixerScrollView.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "songmodel/TimeBase.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/karaoke/KaraokeFiles.h"

#include <memory>
#include <string>

namespace {

// The program, launched once for every benchmark of the run.
struct Program {
    fndtest::TemporarySandbox sandbox;
    std::shared_ptr<OrvantaAppDelegate> delegate;
    int32_t tick = kSongStartTick + 768;

    Program()
    {
        auto& app = ui::Application::shared();
        delegate = std::make_shared<OrvantaAppDelegate>();
        app.setDelegate(delegate);
        delegate->didFinishLaunching(app, {});
        fnd::RunLoop::main().runUntil([&] { return delegate->window()->rootViewController() == delegate->viewController(); }, 10);
        const smf::Bytes bytes = karaoke::SingAlongSong().Build();
        delegate->mySynthEngine()->loadMidiFile(
            sandbox.writeFile("Documents/Sing Along.kar", std::string(bytes.begin(), bytes.end())), nullptr);
        frame();
    }
    ~Program()
    {
        ui::Application::shared().setDelegate(nullptr);
        delegate.reset();
        ShutdownOndrelSynth();
    }
    PlayerViewController& player() { return *delegate->viewController()->playerViewController(); }
    MyMixerScrollView& mixer() { return *player().mixerScrollView(); }
    void show(int tab, int visibleChannelsSetting)
    {
        player().options().setCurSelectedVisibleChannelsSetting(visibleChannelsSetting);
        delegate->viewController()->switchView(tab);
        fnd::RunLoop::main().runForMs(1600);  // past the switch's animations
        frame();
    }
    void frame() { delegate->window()->displayIfNeeded(); }

    // One update tick after the sequencer's reports of the last 60 ms: the
    // song moved on by `ticks`, then the text event's redraw and the frame.
    void updatePass(int32_t ticks)
    {
        PlayerState& s = *GetPlayerState();
        tick = tick + ticks > kSongStartTick + 9 * 768 ? kSongStartTick + 768 : tick + ticks;
        s.nextTick = tick;
        s.stopped.store(0);  // as while playing: the position is pushed
        player().publicUpdateTimerSelector();
        s.stopped.store(1);
        player().redrawKaraokeScreenOnMainThread(tick);
        frame();
    }
};

std::unique_ptr<Program> gProgram;

Program& TheProgram()
{
    if (!gProgram) gProgram = std::make_unique<Program>();
    return *gProgram;
}

PlayerState& State() { return *GetPlayerState(); }

// Notes on `count` channels from `first`: their lamps go on at the next tick.
void NotesOn(int first, int count)
{
    for (int i = 0; i < count; ++i) State().noteLamps[(first + i) % kMidiChannels] = 1;
}
// The lamps of `count` channels from `first` have been dark for 250 ms.
void LampsDue(int first, int count)
{
    for (int i = 0; i < count; ++i) State().lampOffMs[(first + i) % kMidiChannels] = 0;
}
// The sequencer sent new values for these rows of these channels.
void Sent(std::initializer_list<std::pair<RelaxedAtomic<int16_t>*, int>> cells)
{
    for (auto [table, channel] : cells) table[channel] = int16_t((table[channel] + 5) % 128);
    State().mixerSent = 1;
}

void BM_UpdatePassLyrics(benchmark::State& state)
{
    Program& p = TheProgram();
    p.show(3, 4);
    int n = 0;
    for (auto _ : state) {
        NotesOn(4 * (n % 4), 4);  // four lamps change each tick
        LampsDue(4 * ((n + 2) % 4), 4);
        ++n;
        p.updatePass(96);  // an eighth note: the next syllable
    }
}
BENCHMARK(BM_UpdatePassLyrics)->Unit(benchmark::kMicrosecond);

void BM_UpdatePassMixer(benchmark::State& state)
{
    Program& p = TheProgram();
    p.show(2, 4);
    PlayerState& s = State();
    int n = 0;
    for (auto _ : state) {
        NotesOn(4 * (n % 4), 4);
        LampsDue(4 * ((n + 2) % 4), 4);
        Sent({{s.sentVolume, n % 3}, {s.sentVolume, 1 + n % 3}, {s.sentPan, 2}});
        ++n;
        p.updatePass(24);
    }
}
BENCHMARK(BM_UpdatePassMixer)->Unit(benchmark::kMicrosecond);

void BM_UpdatePassBusiest(benchmark::State& state)
{
    Program& p = TheProgram();
    p.show(2, 4);
    PlayerState& s = State();
    for (auto _ : state) {
        NotesOn(0, kMidiChannels);
        LampsDue(0, kMidiChannels);
        for (int c = 0; c < kMidiChannels; ++c)
            Sent({{s.sentVolume, c}, {s.sentPan, c}, {s.sentReverb, c}, {s.sentChorus, c}, {s.sentProgram, c}});
        p.updatePass(24);
    }
}
BENCHMARK(BM_UpdatePassBusiest)->Unit(benchmark::kMicrosecond);

void BM_MixerRedraw16(benchmark::State& state)
{
    Program& p = TheProgram();
    p.show(2, 9);
    if (p.mixer().numVisibleSubViews() != kMidiChannels) state.SkipWithError("not all 16 strips are shown");
    for (auto _ : state) {
        p.mixer().updateAllSubviews();
        p.frame();
    }
    state.counters["strips"] = p.mixer().numVisibleSubViews();
}
BENCHMARK(BM_MixerRedraw16)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gProgram.reset();  // the program goes before the statics it uses
    return 0;
}
