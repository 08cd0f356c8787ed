#pragma once
// What the load benchmarks set up before they time anything: the song store
// once per program, and somewhere for the messages of a load to go.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"

// Printed, where a message means the benchmark did not time what it says;
// dropped for a library of files of which some are meant to be refused.
class BenchmarkLoadMessages : public SongAlertSink {
public:
    explicit BenchmarkLoadMessages(bool print) : print_(print) { SetSongAlertSink(this); }
    ~BenchmarkLoadMessages() override { SetSongAlertSink(nullptr); }
    void ShowInfoAlert(const std::string& text) override
    {
        if (print_) std::fprintf(stderr, "load message: %s\n", text.c_str());
    }

private:
    bool print_;
};

// False, with the benchmark skipped, when the store cannot be set up.
inline bool SongStoreReady(benchmark::State& state)
{
    static const bool ready = InitSongStore();
    if (!ready) state.SkipWithError("the song store could not be set up");
    return ready;
}
