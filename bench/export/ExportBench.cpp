// The audio export against the command-line pipeline it must beat, side by side in one run
// on the same song and bank: the program's own export (AudioExport, as the file browser and
// tools/smfexport start it) and `fluidsynth -F - | ffmpeg -c:a aac` at the same gain and bit
// rate. Each iteration runs both; the counters are the wall and processor seconds of each and
// ours / pipeline, the figure that must stay at or below 0.8.
//
// Songs: a generated dense arrangement (about 70 s once rendered) and a corpus song (the
// General MIDI sound test, about 6 minutes), on the "Default" bank (ORV_BENCH_BANK to change
// it). Without fluidsynth or ffmpeg the benchmark says so and is skipped.
#include "engine/AudioExport.h"
#include "platform/foundation/RunLoop.h"
#include "platform/synthkit/FluidCore.h"
#include "platform/synthkit/SynthKit.h"
#include "support/smf/DenseSong.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kDenseSeconds = 60.0;
constexpr const char* kCorpusSong = "edge-cases/test-all-gm-sounds.mid";
constexpr const char* kBitRate = "160k";  // the export's own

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
        const char* corpusDir = std::getenv("ORV_CORPUS_DIR");
        corpus = (std::filesystem::path(corpusDir && *corpusDir ? corpusDir : ORV_CORPUS_DIR) / kCorpusSong).string();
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
    AudioExport::Start(request, {nullptr, nullptr, [&](const AudioExportResult& r) { result = r; }});
    fnd::RunLoop::main().runUntil([&] { return result.has_value(); }, 600);
    const Timing timing{Now() - start, CpuSeconds(RUSAGE_SELF) - cpu};
    if (!result || result->code != kAudioExportDone) return std::nullopt;
    return timing;
}

pid_t Spawn(const std::vector<std::string>& arguments, int in, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// fluidsynth -F - | ffmpeg -c:a aac, as two processes joined by a pipe.
std::optional<Timing> Pipeline(const std::string& song, const std::string& m4a, double gain)
{
    int pipe[2];
    if (pipe2(pipe, O_CLOEXEC) != 0) return std::nullopt;
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const double start = Now();
    const pid_t render = Spawn({"fluidsynth", "-q", "-n", "-i", "-g", std::to_string(gain), "-F", "-", "-T", "raw", "-O", "s16",
                                "-r", "44100", TheFiles().bank, song},
                               -1, pipe[1]);
    const pid_t encode = Spawn({"ffmpeg", "-v", "error", "-y", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "-", "-c:a",
                                "aac", "-b:a", kBitRate, m4a},
                               pipe[0], devNull);
    close(pipe[0]);
    close(pipe[1]);
    close(devNull);
    Timing timing;
    bool ok = render > 0 && encode > 0;
    for (pid_t pid : {render, encode}) {
        if (pid <= 0) continue;
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        timing.cpu += Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
    }
    timing.wall = Now() - start;
    if (!ok) return std::nullopt;
    return timing;
}

void BM_ExportBesidePipeline(benchmark::State& state, const std::string& (*song)(Files&))
{
    const std::string& midi = song(TheFiles());
    if (!std::filesystem::exists(midi)) {
        state.SkipWithError(("no song at " + midi).c_str());
        return;
    }
    const double gain = ExportGain(TheFiles().bank);
    const std::string ours = (TheFiles().folder / "ours.m4a").string();
    const std::string theirs = (TheFiles().folder / "pipeline.m4a").string();
    Timing sumOurs, sumTheirs;
    for (auto _ : state) {
        // Alternate who goes first, so neither always finds the bank in the page cache.
        const bool oursFirst = state.iterations() % 2 == 0;
        std::optional<Timing> a = oursFirst ? OurExport(midi, ours) : Pipeline(midi, theirs, gain);
        std::optional<Timing> b = oursFirst ? Pipeline(midi, theirs, gain) : OurExport(midi, ours);
        std::optional<Timing>& o = oursFirst ? a : b;
        std::optional<Timing>& p = oursFirst ? b : a;
        if (!o || !p) {
            state.SkipWithError(!o ? "the export failed" : "the fluidsynth | ffmpeg pipeline failed (are both installed?)");
            return;
        }
        state.SetIterationTime(o->wall + p->wall);
        sumOurs.wall += o->wall;
        sumOurs.cpu += o->cpu;
        sumTheirs.wall += p->wall;
        sumTheirs.cpu += p->cpu;
    }
    using benchmark::Counter;
    state.counters["ours_s"] = Counter(sumOurs.wall, Counter::kAvgIterations);
    state.counters["pipeline_s"] = Counter(sumTheirs.wall, Counter::kAvgIterations);
    state.counters["ours_cpu_s"] = Counter(sumOurs.cpu, Counter::kAvgIterations);
    state.counters["pipeline_cpu_s"] = Counter(sumTheirs.cpu, Counter::kAvgIterations);
    state.counters["ratio"] = sumOurs.wall / sumTheirs.wall;
    state.counters["cpu_ratio"] = sumOurs.cpu / sumTheirs.cpu;
}

const std::string& Dense(Files& files) { return files.dense; }
const std::string& Corpus(Files& files) { return files.corpus; }

BENCHMARK_CAPTURE(BM_ExportBesidePipeline, dense, Dense)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ExportBesidePipeline, corpus, Corpus)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
