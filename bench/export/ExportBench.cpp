// The audio export against the command-line tools it must beat, side by side in one run on
// the same song and bank: the program's own export (AudioExport, as the file browser and
// tools/smfexport start it), `fluidsynth -F - | ffmpeg -c:a aac` at the same gain and bit
// rate, `ffmpeg -c:a aac` alone on the song rendered beforehand (the most one encoder can
// do, however fast the render), and our render alone (the export's, to its AIFF file only).
// Each iteration runs all four; the counters are the wall and processor seconds of each,
// ours / pipeline (to stay at or below 0.6), ours / one encoder (below 1), and the processor
// time of our encoding (ours less our render alone) / the one encoder's (at most 1.15: the
// segments code little audio twice).
//
// Songs: a generated dense arrangement (about 70 s once rendered), a corpus song (the
// General MIDI sound test, about 6 minutes), a generated long sparse song (6 minutes of
// three instruments, as most songs are) and a short one (30 s of the same), on the "Default"
// bank (ORV_BENCH_BANK to change it). Without fluidsynth or ffmpeg only our export is timed,
// and the label says why. Run it under `taskset -c N` to see a one-core machine.
//
// The quality of the export's joined m4a beside whole encodes of the same render by one
// encoder started at many offsets, on the sparse song (the kind most exports are) and each
// General MIDI bank Debian packages that is installed (TimGM6mb, FluidR3_GM): users have
// either. The counters are the signal to noise of each in dB; the label lists every offset's.
// Then the song joined every 6 s against the whole encode from its own start, in 100 ms
// windows: the segments' first seconds (their mean, the worst of the ten places after the
// joins, the worst single window) and the frames gone wrong (tests/support/exportquality).
#include "engine/AudioExport.h"
#include "engine/SynthOutput.h"
#include "platform/audio/AacSegmentEncoder.h"
#include "platform/foundation/RunLoop.h"
#include "platform/synthkit/FluidCore.h"
#include "platform/synthkit/SynthKit.h"
#include "support/exportquality/ExportQuality.h"
#include "support/foundation/ChildProcess.h"
#include "support/smf/Corpus.h"
#include "support/smf/DenseSong.h"
#include "support/smf/SparseSong.h"
#include "support/soundbank/InstalledBanks.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kDenseSeconds = 60.0;
constexpr double kSparseSeconds = 360.0;
constexpr double kShortSeconds = 30.0;
constexpr const char* kCorpusSong = "edge-cases/test-all-gm-sounds.mid";
const std::string kBitRate = std::to_string(audio::kAacBitRatePerChannel * 2 / 1000) + "k";  // the export's own, for stereo

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double wall = 0;
    double cpu = 0;
};

struct Files {
    std::filesystem::path folder;
    std::string bank;
    std::string dense;
    std::string corpus;
    std::string sparse;
    std::string shortSong;

    Files()
    {
        folder = std::filesystem::temp_directory_path() / ("orv-bench-export-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        const char* bankPath = std::getenv("ORV_BENCH_BANK");
        bank = bankPath ? bankPath : synthkit::DefaultBankPath();
        if (!std::filesystem::exists(bank)) {
            bank = (folder / "test.sf2").string();
            soundbank::WriteBankFile(bank, soundbank::BuildSoundFont());
        }
        dense = (folder / "dense.mid").string();
        smf::DenseSong(kDenseSeconds).WriteTo(dense);
        sparse = (folder / "sparse.mid").string();
        smf::SparseSong(kSparseSeconds).WriteTo(sparse);
        shortSong = (folder / "short.mid").string();
        smf::SparseSong(kShortSeconds).WriteTo(shortSong);
        // Without the corpus its benchmark says so and skips (the path names no file).
        corpus = smf::CorpusFile(kCorpusSong).value_or(kCorpusSong).string();
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Files& TheFiles()
{
    static Files files;
    return files;
}

// The gain the kit renders an export at full volume with, for the pipeline to match: the
// gain decides how long released voices stay audible, and so how much there is to render.
double ExportGain(const std::string& bank)
{
    synthkit::FluidCore core;
    int32_t full = 10;
    if (core.create(synthkit::CoreKind::Render, bank.c_str()) || core.control(synthkit::kControlMasterVolume, &full)) return 0.5;
    return fluid_synth_get_gain(core.synth());
}

std::optional<Timing> OurExport(const std::string& song, const std::string& m4a)
{
    AudioExportRequest request;
    request.midiPath = song;
    request.m4aPath = m4a;
    request.aiffFolder = TheFiles().folder.string();
    request.bankPath = TheFiles().bank;
    std::optional<AudioExportResult> result;
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const double start = Now();
    auto job = AudioExport::Start(request, {nullptr, nullptr, [&](const AudioExportResult& r) { result = r; }});
    if (!fnd::RunLoop::main().runUntil([&] { return result.has_value(); }, 600)) {
        // Its completion refers to this frame: it has to come before the frame goes.
        job->cancel();
        fnd::RunLoop::main().runUntil([&] { return result.has_value(); }, 60);
        return std::nullopt;
    }
    const Timing timing{Now() - start, CpuSeconds(RUSAGE_SELF) - cpu};
    if (!result || result->code != kAudioExportDone) return std::nullopt;
    return timing;
}

// The export's render alone, as the export starts it (kit, bank, volume, cores), to its AIFF
// file only: what the export spends beyond it is its encoding.
std::optional<Timing> OurRender(const std::string& song, const std::string& aiff)
{
    ExportRequest request;
    request.bankPath = TheFiles().bank;
    request.midiPath = song;
    request.aiffPath = aiff;
    const double cpu = CpuSeconds(RUSAGE_SELF);
    const double start = Now();
    if (ExportOndrelSynthFile(request) != kExportDone) return std::nullopt;
    return Timing{Now() - start, CpuSeconds(RUSAGE_SELF) - cpu};
}

// Its standard input and output from ours (-1: its own), its complaints to nowhere.
pid_t Spawn(const std::vector<std::string>& arguments, int in, int out)
{
    fndtest::SpawnOptions options{.errorLogPath = "/dev/null"};
    if (in >= 0) options.descriptors.emplace_back(in, STDIN_FILENO);
    if (out >= 0) options.descriptors.emplace_back(out, STDOUT_FILENO);
    return fndtest::Spawn(arguments, options);
}

// Waits for the processes; their processor time, or none when one failed.
std::optional<double> Reap(std::initializer_list<pid_t> pids)
{
    bool ok = true;
    double cpu = 0;
    for (pid_t pid : pids) {
        if (pid <= 0) {
            ok = false;
            continue;
        }
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    if (!ok) return std::nullopt;
    return cpu;
}

std::vector<std::string> FluidSynthToRaw(const std::string& song, const std::string& out, double gain)
{
    return {"fluidsynth", "-q", "-n", "-i", "-g", std::to_string(gain), "-F", out, "-T", "raw", "-O", "s16", "-r", "44100",
            TheFiles().bank, song};
}

std::vector<std::string> FfmpegFromRaw(const std::string& in, const std::string& m4a)
{
    return {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", in, "-c:a", "aac", "-b:a", kBitRate, m4a};
}

// fluidsynth -F - | ffmpeg -c:a aac, as two processes joined by a pipe.
std::optional<Timing> Pipeline(const std::string& song, const std::string& m4a, double gain)
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const double start = Now();
    const pid_t render = Spawn(FluidSynthToRaw(song, "-", gain), -1, pipe[1]);
    const pid_t encode = Spawn(FfmpegFromRaw("-", m4a), pipe[0], devNull);
    close(pipe[0]);
    close(pipe[1]);
    close(devNull);
    const std::optional<double> cpu = Reap({render, encode});
    if (!cpu) return std::nullopt;
    return Timing{Now() - start, *cpu};
}

// ffmpeg -c:a aac alone, on the song rendered to a raw file beforehand.
std::optional<Timing> OneEncoder(const std::string& raw, const std::string& m4a)
{
    const double start = Now();
    const std::optional<double> cpu = Reap({Spawn(FfmpegFromRaw(raw, m4a), -1, -1)});
    if (!cpu) return std::nullopt;
    return Timing{Now() - start, *cpu};
}

bool RenderToRaw(const std::string& song, const std::string& raw, double gain)
{
    return Reap({Spawn(FluidSynthToRaw(song, raw, gain), -1, -1)}).has_value();
}

void BM_ExportBesideTools(benchmark::State& state, const std::string& (*song)(Files&))
{
    const std::string& midi = song(TheFiles());
    if (!std::filesystem::exists(midi)) {
        state.SkipWithError(("no song at " + midi).c_str());
        return;
    }
    const double gain = ExportGain(TheFiles().bank);
    const std::string ours = (TheFiles().folder / "ours.m4a").string();
    const std::string theirs = (TheFiles().folder / "pipeline.m4a").string();
    const std::string alone = (TheFiles().folder / "alone.m4a").string();
    const std::string raw = (TheFiles().folder / "render.raw").string();
    const std::string aiff = (TheFiles().folder / "render.aiff").string();
    const bool tools = fndtest::ProgramOnPath("fluidsynth") && fndtest::ProgramOnPath("ffmpeg");
    if (!tools) {
        state.SetLabel("fluidsynth or ffmpeg is not installed: our export alone");
    } else if (!RenderToRaw(midi, raw, gain)) {
        state.SkipWithError("fluidsynth could not render the song");
        return;
    }
    Timing sumOurs, sumRender, sumPipeline, sumAlone;
    for (auto _ : state) {
        // Each song's runs start with another of the four, so that none always finds the bank in the page cache.
        static int turn = 0;
        ++turn;
        std::optional<Timing> o, r, p, a;
        for (int run = 0; run < 4; ++run) {
            switch ((run + turn) % 4) {
            case 0: o = OurExport(midi, ours); break;
            case 1: r = OurRender(midi, aiff); break;
            case 2: if (tools) p = Pipeline(midi, theirs, gain); break;
            default: if (tools) a = OneEncoder(raw, alone); break;
            }
        }
        if (!o || !r || (tools && (!p || !a))) {
            state.SkipWithError(!o ? "the export failed" : !r ? "our render failed" : "fluidsynth or ffmpeg failed");
            return;
        }
        state.SetIterationTime(o->wall);
        sumOurs.wall += o->wall;
        sumOurs.cpu += o->cpu;
        sumRender.wall += r->wall;
        sumRender.cpu += r->cpu;
        if (!tools) continue;
        sumPipeline.wall += p->wall;
        sumPipeline.cpu += p->cpu;
        sumAlone.wall += a->wall;
        sumAlone.cpu += a->cpu;
    }
    std::filesystem::remove(raw);
    std::filesystem::remove(aiff);
    using benchmark::Counter;
    state.counters["ours_s"] = Counter(sumOurs.wall, Counter::kAvgIterations);
    state.counters["ours_cpu_s"] = Counter(sumOurs.cpu, Counter::kAvgIterations);
    state.counters["render_s"] = Counter(sumRender.wall, Counter::kAvgIterations);
    state.counters["render_cpu_s"] = Counter(sumRender.cpu, Counter::kAvgIterations);
    state.counters["encoder_cpu_s"] = Counter(sumOurs.cpu - sumRender.cpu, Counter::kAvgIterations);
    if (!tools) return;
    state.counters["pipeline_s"] = Counter(sumPipeline.wall, Counter::kAvgIterations);
    state.counters["pipeline_cpu_s"] = Counter(sumPipeline.cpu, Counter::kAvgIterations);
    state.counters["one_encoder_s"] = Counter(sumAlone.wall, Counter::kAvgIterations);
    state.counters["one_encoder_cpu_s"] = Counter(sumAlone.cpu, Counter::kAvgIterations);
    state.counters["ratio"] = sumOurs.wall / sumPipeline.wall;
    state.counters["ratio_one_encoder"] = sumOurs.wall / sumAlone.wall;
    state.counters["cpu_ratio"] = sumOurs.cpu / sumPipeline.cpu;
    state.counters["encoder_cpu_ratio"] = (sumOurs.cpu - sumRender.cpu) / sumAlone.cpu;
}

// Leads of silence before the song, in frames: each shifts every coding frame against the
// song. The first four are the ones the joins test codes whole.
// The segments' joins, made here far more often than the export makes them: many in one
// song, for figures that settle (as the joins test makes them).
constexpr int64_t kJoinEvery = 256 * audio::kAacFrameSamples;

constexpr int64_t kLeads[] = {0, 4000, 9000, 22050, 256, 700, 1500, 2500, 3333, 5000, 6500, 12000, 15000, 30000, 37000, 44100};

void BM_ExportQuality(benchmark::State& state, const char* bank, const std::string& (*song)(Files&))
{
    const std::string& midi = song(TheFiles());
    if (!std::filesystem::exists(bank) || !std::filesystem::exists(midi)) {
        state.SkipWithError((std::string("no bank at ") + bank + " or no song at " + midi).c_str());
        return;
    }
    if (!fndtest::ProgramOnPath("ffmpeg")) {
        state.SkipWithError("ffmpeg is not installed");
        return;
    }
    for (auto _ : state) {
        const exportquality::Render render = exportquality::RenderSong(midi, bank, TheFiles().folder / "quality.aiff");
        const std::optional<std::vector<int16_t>> joined = exportquality::ExportAndDecode(render, TheFiles().folder / "quality.m4a");
        if (render.frames == 0 || !joined || joined->empty()) {
            state.SkipWithError("the render or the export failed");
            return;
        }
        std::vector<std::future<std::vector<int16_t>>> wholes;
        for (int64_t lead : kLeads) {
            wholes.push_back(std::async(std::launch::async, [&render, lead] { return exportquality::EncodeWhole(render, lead); }));
        }
        const std::vector<int64_t> joins = exportquality::JoinsEvery(render, kJoinEvery);
        const std::vector<int16_t> joinedEvery = exportquality::EncodeJoined(render, joins);
        std::string label;
        std::vector<int16_t> whole;
        double worst = 1e9, best = -1e9, worstOfFour = 1e9;
        for (size_t i = 0; i < wholes.size(); ++i) {
            std::vector<int16_t> decoded = wholes[i].get();
            const double snr = exportquality::WholeSnr(render, decoded);
            if (i == 0) whole = std::move(decoded);
            char figure[48];
            std::snprintf(figure, sizeof figure, "%s%lld:%.2f", label.empty() ? "whole by lead " : " ", static_cast<long long>(kLeads[i]), snr);
            label += figure;
            worst = std::min(worst, snr);
            best = std::max(best, snr);
            if (i < 4) worstOfFour = std::min(worstOfFour, snr);
        }
        const double ours = exportquality::WholeSnr(render, *joined);
        state.counters["joined_db"] = ours;
        state.counters["whole_worst_db"] = worst;
        state.counters["whole_best_db"] = best;
        state.counters["whole_worst_of_4_db"] = worstOfFour;
        state.counters["joined_minus_worst_db"] = ours - worst;
        const exportquality::JoinFigures figures = exportquality::CompareJoins(render, joinedEvery, whole, joins);
        state.counters["every_6s_db"] = exportquality::WholeSnr(render, joinedEvery);
        state.counters["first_second_db"] = figures.firstSecondDb;
        state.counters["first_second_worst_place_db"] = figures.worstPlaceDb();
        state.counters["first_second_worst_window_db"] = figures.worstWindowDb;
        state.counters["bad_frames"] = figures.badFrames;
        state.counters["bad_frames_after_joins"] = figures.badFramesAfterJoins;
        state.counters["whole_bad_frames"] = figures.wholeBadFrames;
        state.SetLabel(label + "; joined every 6 s: " + exportquality::Describe(figures));
    }
}

const std::string& Dense(Files& files) { return files.dense; }
const std::string& Corpus(Files& files) { return files.corpus; }
const std::string& Sparse(Files& files) { return files.sparse; }
const std::string& Short(Files& files) { return files.shortSong; }

BENCHMARK_CAPTURE(BM_ExportBesideTools, dense, Dense)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportBesideTools, corpus, Corpus)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportBesideTools, sparse, Sparse)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportBesideTools, short, Short)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportQuality, sparse_TimGM6mb, soundbank::kTimGM6mbBank, Sparse)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportQuality, sparse_FluidR3_GM, soundbank::kFluidR3Bank, Sparse)->Unit(benchmark::kSecond)->Iterations(1);


}  // namespace

BENCHMARK_MAIN();
