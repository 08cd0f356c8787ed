// What a load stores, file by file, pinned by a digest: every track's
// events (payloads included), names and channels, the events kept by their
// bytes, the conductor lists, the song end, tempo and loop, and the
// post-load scan's findings with the set-up values it inserts. The digests
// were first taken from the reader before it was made fast, and taken again
// when loads began to round file ticks to the nearest store tick, to keep
// every event they do not act on and to join later tracks' tempo changes,
// for the shared corpus and for songs shaped like real ones; any other
// change to the reader or the scan must store exactly the same.
//
// ORV_PRINT_STORED_DIGESTS=1 prints the table for the code as it stands.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "LoadedSong.h"
#include "engine/PlayerState.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"
#include "support/smf/Corpus.h"
#include "support/smf/RealisticSong.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kGeneratedSongs = 40;

struct Pinned {
    uintmax_t bytes;  // the file's size: a corpus file that changed is not compared
    uint64_t digest;
};

// clang-format off
const std::map<std::string, Pinned> kPinned = {
#include "StoredSongDigests.inc"
};
// clang-format on

uint64_t Digest(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

void PrintKept(std::ostream& out, EventCell* first)
{
    for (const KeptEvent& e : ReadKeptChain(first)) {
        out << "kept " << e.tick << " " << e.order << " " << int(e.status) << " " << int(e.type) << " " << int(e.flags);
        for (unsigned char c : e.data) out << " " << int(c);
        out << "\n";
    }
}

// Everything the load leaves in the store and the scan's tables, as text.
std::string StoredSong(bool loaded)
{
    std::ostringstream out;
    out << "loaded " << loaded << " format " << gLoadedFileFormat << " tempo " << gSongTempo << "\n";
    const PlayerState& s = *GetPlayerState();
    out << "end " << s.songEnd.load() << " loop " << s.loopStart.load() << "-" << s.loopEnd.load() << " first note "
        << gFirstNoteTick << " song " << gSongStore->slots[0].name << "\n";
    for (int track : TracksInUse()) {
        const TrackHeader& header = gSongStore->slots[0].tracks[track];
        out << "track " << track << " channel " << int(header.channel) << " name " << header.name << "\n";
        for (const StoredEvent& e : TrackEvents(track)) out << e << "\n";
        PrintKept(out, header.kept);
    }
    PrintKept(out, gSongStore->slots[0].conductorKept);
    for (const auto& cell : TempoCells()) out << "tempo " << cell << "\n";
    for (const auto& cell : SignatureCells()) out << "signature " << cell << "\n";
    for (const auto& cell : KeyCells()) out << "key " << cell << "\n";
    for (int c = 0; c < 16; ++c) {
        out << "channel " << c << " used " << int(gChannelUsed[c]) << " set-up end " << gChannelSetupEndTick[c];
        for (int row = 0; row < 5; ++row) out << " " << gSongChannelTable[row][c];
        out << "\n";
    }
    return out.str();
}

class StoredSongDigest : public LoadTest {
protected:
    void SetUp() override
    {
        LoadTest::SetUp();
        gAfterLoadingOptions = kAfterLoadingInsertMissing;  // the scan's insertions are stored too
    }

    void Check(const std::string& name, const smf::Bytes& bytes)
    {
        const bool loaded = Load(bytes, true, true);
        const uint64_t digest = Digest(StoredSong(loaded));
        if (std::getenv("ORV_PRINT_STORED_DIGESTS")) {
            std::printf("    {\"%s\", {%zu, 0x%016llxull}},\n", name.c_str(), bytes.size(),
                        static_cast<unsigned long long>(digest));
            return;
        }
        const auto pinned = kPinned.find(name);
        ASSERT_NE(pinned, kPinned.end()) << name << " has no digest";
        if (pinned->second.bytes != bytes.size()) return;  // the corpus file is not the one pinned
        ++compared_;
        EXPECT_EQ(digest, pinned->second.digest) << name << " stores something else:\n" << StoredSong(loaded);
    }

    int compared_ = 0;
};

TEST_F(StoredSongDigest, GeneratedSongsAndTheCorpusStoreWhatTheyAlwaysDid)
{
    for (uint32_t seed = 1; seed <= kGeneratedSongs; ++seed)
        Check("song-" + std::to_string(seed), smf::RealisticSong(seed));
    const std::vector<fs::path> corpus = smf::CorpusFiles();
    for (const fs::path& file : corpus) {
        smf::Bytes bytes(fs::file_size(file));
        std::FILE* in = std::fopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr) << file;
        const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
        std::fclose(in);
        ASSERT_EQ(got, bytes.size()) << file;
        Check(file.parent_path().filename().string() + "/" + file.filename().string(), bytes);
    }
    if (!std::getenv("ORV_PRINT_STORED_DIGESTS")) {
        EXPECT_GE(compared_, int(kGeneratedSongs));
    }
    if (corpus.empty()) GTEST_SKIP() << smf::NoCorpus();
}

}  // namespace
