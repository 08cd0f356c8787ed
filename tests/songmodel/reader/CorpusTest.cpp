#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "LoadedSong.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"
#include "support/smf/Corpus.h"

namespace {

namespace fs = std::filesystem;

// Every message a load may end with; an empty one is a failure the reader
// keeps silent (a division of 0, a track cut short).
const std::set<std::string> kLoadMessages = {
    "",
    "Could not open file",
    "File lacks header chunk.",
    "MIDI file delta-time must be specified as \"ticks\", can't handle this file.",
    "Not an MIDI file format 0 or 1.",
    "Invalid MIDI file! Missing MTrk header.",
    "This file is too long!\nCan't load it.",
    "Unknown message!!\nLoading interrupted!.",
    "PLoadMIDI - Out of memory exception.",
};

// Generous: a load of these small files takes microseconds; this only tells a
// hang or a runaway from a load.
constexpr auto kLoadTimeLimit = std::chrono::seconds(5);
constexpr int64_t kPoolLimitBytes = 64 << 20;

std::string Fixture(const std::string& name)
{
    return std::string(ORV_SOURCE_DIR) + "/tests/songmodel/reader/fixtures/" + name;
}

int64_t PoolBytes()
{
    return int64_t(gEventBlockPool.batchCount) * kBatchBlocks * int64_t(sizeof(EventBlock));
}

class CorpusTest : public LoadTest {
protected:
    // Loads one file and checks it ended quickly, in bounded memory, with a
    // load or one of the reader's messages.
    bool LoadFile(const std::string& path)
    {
        alerts_.texts.clear();
        auto started = std::chrono::steady_clock::now();
        bool loaded = PLoadMIDI(nullptr, path.c_str(), true, false);
        EXPECT_LT(std::chrono::steady_clock::now() - started, kLoadTimeLimit) << path;
        EXPECT_LE(PoolBytes(), kPoolLimitBytes) << path;
        EXPECT_LE(alerts_.texts.size(), 1u) << path;
        std::string message = alerts_.texts.empty() ? "" : alerts_.texts.front();
        if (loaded) {
            EXPECT_EQ(message, "") << path;
        } else {
            EXPECT_TRUE(kLoadMessages.count(message)) << path << ": " << message;
        }
        return loaded;
    }
};

TEST_F(CorpusTest, EveryCorpusFileLoadsOrIsRefusedWithAMessage)
{
    const std::vector<fs::path> corpus = smf::CorpusFiles("");
    if (corpus.empty()) GTEST_SKIP() << smf::NoCorpus();
    int files = 0;
    int loaded = 0;
    for (const fs::path& file : corpus) {
        const std::string path = file.string();
        ++files;
        loaded += LoadFile(path) ? 1 : 0;
        alerts_.texts.clear();
        // The light readers meet the same files on background queues.
        int format = -1;
        ProbeMidiFileFormat(path.c_str(), format);
        char name[kNameCapacity];
        MidiFileInfo info;
        info.requested = kMidiInfoName | kMidiInfoTempo | kMidiInfoKey;
        info.name = name;
        info.nameSize = sizeof name;
        ScanMidiFileInfo(path.c_str(), info);
        EXPECT_TRUE(alerts_.texts.empty()) << path;
    }
    EXPECT_GT(files, 0);
    EXPECT_GT(loaded, 0);
}

TEST_F(CorpusTest, RealFilesWithTheirQuirks)
{
    struct {
        const char* file;
        bool loads;
        int notes;
    } cases[] = {
        {"test-running-status-metaevent.mid", true, 8},
        {"test-running-status-sysex.mid", true, 8},
        {"test-corrupt-file-extra-byte.mid", true, 8},
        {"test-corrupt-file-missing-byte.mid", true, 8},  // cut after "FF 2F": still its end
        {"test-karaoke-kar.mid", true, 29},
        {"SysExTest.mid", false, 0},  // a track chunk of length 0
    };
    for (const auto& c : cases) {
        ASSERT_EQ(LoadFile(Fixture(c.file)), c.loads) << c.file;
        int notes = 0;
        for (int track : TracksInUse())
            for (const StoredEvent& event : TrackEvents(track))
                notes += (event.status & 0xF0) == 0x90 && event.data2 > 0 ? 1 : 0;
        EXPECT_EQ(notes, c.notes) << c.file;
        EXPECT_TRUE(alerts_.texts.empty()) << c.file;
    }
    ASSERT_TRUE(LoadFile(Fixture("test-karaoke-kar.mid")));
    EXPECT_STREQ(gSongStore->slots[0].name, "Karaoke .KAR Test");
    EXPECT_EQ(gSongTempo, 9000);
}

}  // namespace
