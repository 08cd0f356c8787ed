/*
 * Eight threads, one for each file, scan and probe their own MIDI file 200 times over and compare
 * the results with the song name and format written into it. State shared between scans could show
 * as another song's name or a failed call.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TempDir.h"
#include "songmodel/MidiFileProbe.h"

namespace {

using smf::FileBuilder;
using smf::TrackBuilder;

// The file lists scan on background queues: many scans at once must agree.
TEST(ScanMidiFileInfo, ScansRunTogetherOnManyThreads)
{
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        std::string name = "Song " + std::to_string(i);
        paths.push_back(dir.Write("s" + std::to_string(i) + ".mid",
                                  FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, name)
                                                               .Tempo(0, 600000 + 1000 * i).EndOfTrack()).Build()));
    }
    std::vector<std::thread> threads;
    // Each thread counts in its own element and the vector keeps its size, so no lock is needed;
    // the main thread reads the counts only after the joins.
    std::vector<int> failures(paths.size(), 0);
    // The index is copied because the loop moves on while the thread runs.
    for (size_t t = 0; t < paths.size(); ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                char name[32];
                MidiFileInfo info;
                info.requested = kMidiInfoName | kMidiInfoTempo;
                info.name = name;
                info.nameSize = sizeof name;
                int format = -1;
                bool ok = ScanMidiFileInfo(paths[t].c_str(), info) && ProbeMidiFileFormat(paths[t].c_str(), format);
                if (!ok || std::string(name) != "Song " + std::to_string(t) || format != 0) ++failures[t];
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<int>(paths.size(), 0));
}

}  // namespace
