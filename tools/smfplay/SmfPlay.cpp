// smfplay FILE [options]: loads a Standard MIDI File and plays it through the
// real sequencer, so that each playback feature can be heard and diffed.
//
//   --dump            as fast as possible under a virtual clock into a
//                     virtual MIDI destination; prints each message sent as
//                     "song-ms BB BB BB"
//   --synth           in real time through the built-in synthesiser
//   --bank PATH       sound bank for --synth (default: the "Default" bank)
//   --transpose N     semitones (drum channels are never transposed)
//   --tempo PERCENT   tempo change, -99..+400
//   --mute MASK       channels muted (bit 0 = channel 1), hex or decimal
//   --solo MASK       channels soloed
//   --click MODE      0 off, 1 first bar, 2 first two bars, 3 always
//   --count-in        start with a count-in bar ("Bar Before First")
//   --clock           send MIDI clock and Song Position Pointer (--dump)
//   --loop            repeat the song (the loop range of the file)

#include "engine/CMidiOutput.h"
#include "engine/EngineClock.h"
#include "engine/MIDITimer.h"
#include "engine/OutputRouting.h"
#include "engine/PlaybackCompanions.h"
#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"
#include "engine/SynthOutput.h"
#include "engine/Transport.h"
#include "platform/foundation/Clock.h"
#include "platform/midi/VirtualEndpoints.h"
#include "platform/synthkit/SynthKit.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

struct Options {
    const char* file = nullptr;
    bool dump = false;
    bool synth = false;
    std::string bank;
    int transpose = 0;
    int tempoPercent = 0;
    uint32_t muteMask = 0;
    uint32_t soloMask = 0;
    int click = 0;
    bool countIn = false;
    bool clock = false;
    bool loop = false;
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: smfplay FILE (--dump | --synth) [--bank PATH] [--transpose N] [--tempo PERCENT]\n"
                 "               [--mute MASK] [--solo MASK] [--click 0-3] [--count-in] [--clock] [--loop]\n");
    return 2;
}

bool ParseNumber(const char* text, long low, long high, long* out)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 0);
    if (!text[0] || *end || value < low || value > high) return false;
    *out = value;
    return true;
}

bool ParseOptions(int argc, char** argv, Options* o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](long low, long high, long* out) { return i + 1 < argc && ParseNumber(argv[++i], low, high, out); };
        long v = 0;
        if (a == "--dump") o->dump = true;
        else if (a == "--synth") o->synth = true;
        else if (a == "--bank" && i + 1 < argc) o->bank = argv[++i];
        else if (a == "--transpose" && number(-48, 48, &v)) o->transpose = static_cast<int>(v);
        else if (a == "--tempo" && number(-99, 400, &v)) o->tempoPercent = static_cast<int>(v);
        else if (a == "--mute" && number(0, 0xFFFF, &v)) o->muteMask = static_cast<uint32_t>(v);
        else if (a == "--solo" && number(0, 0xFFFF, &v)) o->soloMask = static_cast<uint32_t>(v);
        else if (a == "--click" && number(0, 3, &v)) o->click = static_cast<int>(v);
        else if (a == "--count-in") o->countIn = true;
        else if (a == "--clock") o->clock = true;
        else if (a == "--loop") o->loop = true;
        else if (a[0] != '-' && !o->file) o->file = argv[i];
        else {
            std::fprintf(stderr, "smfplay: bad option or value: %s\n", argv[i]);
            return false;
        }
    }
    return o->file && o->dump != o->synth;
}

void ApplyPlaybackOptions(const Options& o)
{
    PlayerState& s = *gPlayerState;
    gCurrentSong->transpose = o.transpose;
    s.tempoChangePercent = static_cast<int16_t>(o.tempoPercent);
    ApplyTempoChangePercent(gSongTempo); // as the tempo picker does; a tempo map re-applies it at the locate
    for (int c = 0; c < kMidiChannels; ++c) {
        s.mutedChannels[c] = (o.muteMask >> c) & 1;
        s.soloChannels[c] = (o.soloMask >> c) & 1;
    }
    s.anySolo = o.soloMask != 0;
    gWhenToPlayClick.store(o.click);
    ApplyClickSettings();
    UpdateClickChannel();
    gWhereToStart = o.countIn ? 2 : 0;
    s.loopOn = o.loop ? 1 : 0;
    s.stopAtSongEnd = o.loop ? 0 : 1;
    s.clockOut = o.clock && gWhatMidiManager.load() == kOutputCoreMIDI ? 1 : 0;
    LocateSong(kSongStartTick, 1);
}

bool Finished()
{
    const PlayerState& s = *gPlayerState;
    return s.songEnded != 0 || s.maxBarReached != 0;
}

// Prints what the virtual destination received since the last call.
class DumpPrinter {
public:
    explicit DumpPrinter(midi::VirtualDestination& destination) : mDestination(destination) {}
    void print(double songMs)
    {
        if (mDestination.count() == 0) return;
        for (const auto& message : mDestination.messages()) {
            std::printf("%.1f", songMs);
            for (uint8_t b : message) std::printf(" %02X", b);
            std::printf("\n");
        }
        mDestination.clear();
    }

private:
    midi::VirtualDestination& mDestination;
};

int32_t DestinationIndexNamed(const std::string& name)
{
    for (int32_t i = 0; i < g_theMidiOutput.GetNumberOfDestinations(); ++i)
        if (g_theMidiOutput.GetDestinationName(i) == name) return i;
    return -1;
}

int RunDump(const Options& o)
{
    fnd::VirtualClock clock(1'000'000'000);
    fnd::Clock::install(&clock);
    const std::string name = "smfplay dump";
    auto destination = midi::VirtualDestination::create({name, name, ""});
    if (!InitSongStore()) {
        std::fprintf(stderr, "smfplay: the song store could not be initialised\n");
        return 1;
    }
    StopMIDITimer(); // the wakes are given below, as fast as possible
    g_theMidiOutput.Open("smfplay");
    gWhatMidiManager.store(kOutputCoreMIDI);
    gLastSelectedCoreMIDIOutputDevice.store(DestinationIndexNamed(name));
    if (!PLoadMIDI(nullptr, o.file, false, false)) {
        std::fprintf(stderr, "smfplay: %s could not be loaded\n", o.file);
        return 1;
    }
    ApplyPlaybackOptions(o);
    DumpPrinter printer(*destination);
    const int64_t startMs = clock.nowNs() / 1'000'000;
    auto songMs = [&] { return static_cast<double>(clock.nowNs() / 1'000'000 - startMs); };
    printer.print(0.0);
    SequencerPauseContinue();
    printer.print(songMs());
    // A looping song is played through twice.
    const int64_t limitMs = 4LL * 3600 * 1000;
    int rounds = 0;
    int32_t last = gPlayerState->nextTick;
    while (!Finished() && songMs() < limitMs) {
        clock.advanceMs(1);
        SequencerTick();
        printer.print(songMs());
        const int32_t now = gPlayerState->nextTick;
        if (now < last && ++rounds == 2) break;
        last = now;
    }
    SequencerStop();
    printer.print(songMs());
    ShutdownSongStore();
    fnd::Clock::install(nullptr);
    return 0;
}

int RunSynth(const Options& o)
{
    if (!InitSongStore()) {
        std::fprintf(stderr, "smfplay: the song store could not be initialised\n");
        return 1;
    }
    const std::string bank = o.bank.empty() ? synthkit::DefaultBankPath() : o.bank;
    if (!InitializeOndrelSynth(bank.c_str())) {
        std::fprintf(stderr, "smfplay: the synthesiser could not start with %s\n", bank.c_str());
        return 1;
    }
    gWhatMidiManager.store(kOutputSynth);
    if (!PLoadMIDI(nullptr, o.file, false, false)) {
        std::fprintf(stderr, "smfplay: %s could not be loaded\n", o.file);
        return 1;
    }
    ApplyPlaybackOptions(o);
    SetMIDITimerPeriod(GetPhysicalCPUCount() > 1 ? 5 : 10);
    SequencerPauseContinue();
    while (!Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SequencerStop();
    std::this_thread::sleep_for(std::chrono::milliseconds(500)); // let the release tails sound
    ShutdownOndrelSynth();
    ShutdownSongStore();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) return Usage();
    return options.dump ? RunDump(options) : RunSynth(options);
}
