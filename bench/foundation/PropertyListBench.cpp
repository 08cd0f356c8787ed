// Reading and writing a property list of 10,000 entries, the size of a large
// settings file or playlist index: in memory (serialise / parse) and through
// the file system (atomic write with fsync / read).

#include "platform/foundation/PropertyList.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// Times the property list code over one generated dictionary. MakeList gives the same content on
// each call and runs before the timed loop, so building it is not counted. Two benchmarks stay in
// memory, one turning the list into text and one parsing that text. The other two share the file
// named by TempPath, and both remove it after their loop.
constexpr int kEntries = 10'000;

fnd::Value MakeList()
{
    fnd::Value::Dictionary dict;
    for (int i = 0; i < kEntries; ++i) {
        // Adding 100000 gives each key six digits, entry100000 to entry109999, so text order and
        // numeric order agree.
        std::string key = "entry" + std::to_string(100000 + i);
        switch (i % 5) {
        case 0: dict[key] = "Song title number " + std::to_string(i) + ".mid"; break;
        // Covers both signs: i = 1 gives -4,992,081, i = 631 gives -3,111 and i = 636 gives
        // 36,484.
        case 1: dict[key] = static_cast<int64_t>(i) * 7919 - 5'000'000; break;
        case 2: dict[key] = i / 7.0; break;
        // The cast keeps the low byte, so i = 258 gives sixteen bytes of 2.
        case 3: dict[key] = fnd::Value::Data(16, static_cast<uint8_t>(i)); break;
        case 4: dict[key] = fnd::Value::Dictionary{{"played", i % 2 == 0}, {"when", fnd::Date{1'700'000'000 + i}}}; break;
        }
    }
    return dict;
}

std::string TempPath()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; the process id keeps two simultaneous runs off
    // the same file.
    return std::string(base && *base ? base : "/tmp") + "/bench-plist-" + std::to_string(getpid()) + ".plist";
}

void BM_WritePropertyList(benchmark::State& state)
{
    fnd::Value list = MakeList();
    size_t bytes = 0;
    for (auto _ : state) {
        std::string xml = fnd::WritePropertyList(list);
        bytes = xml.size();
        benchmark::DoNotOptimize(xml.data());
    }
    // The list does not change between passes, so the size from the last one holds for the whole
    // run.
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["entries"] = kEntries;
}

void BM_ReadPropertyList(benchmark::State& state)
{
    std::string xml = fnd::WritePropertyList(MakeList());
    for (auto _ : state) {
        auto value = fnd::ReadPropertyList(xml);
        if (!value) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(xml.size()) * state.iterations());
    state.counters["entries"] = kEntries;
}

void BM_WritePropertyListFile(benchmark::State& state)
{
    fnd::Value list = MakeList();
    std::string path = TempPath();
    for (auto _ : state) {
        if (!fnd::WritePropertyListFile(path, list)) state.SkipWithError("write failed");
    }
    // Removed only after the loop, so passes after the first replace an existing file.
    unlink(path.c_str());
}

void BM_ReadPropertyListFile(benchmark::State& state)
{
    std::string path = TempPath();
    if (!fnd::WritePropertyListFile(path, MakeList())) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) {
        auto value = fnd::ReadPropertyListFile(path);
        if (!value) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(value);
    }
    unlink(path.c_str());
}

} // namespace

BENCHMARK(BM_WritePropertyList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPropertyList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePropertyListFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPropertyListFile)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
