// Songs whose conductor lists are huge (the benchmark's shapes, smaller):
// the rebuild, which looks bars and keys up in an index of the lists, gives
// every chord row entry the key and bar line that walking the lists gives.

#include <string>

#include "KaraokeSong.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/SongTime.h"
#include "support/smf/ConductorHeavySongs.h"

namespace {

class ConductorHeavySong : public KaraokeTest {
protected:
    void LoadBytes(const smf::Bytes& bytes)
    {
        const std::string path = dir_ + "/conductor.mid";
        ASSERT_TRUE(smf::WriteBytes(path, bytes));
        LoadPath(path);
    }

    // Outside the rebuild the lookups walk the lists.
    void ExpectRowsOnTheWalkedGrid()
    {
        ASSERT_FALSE(model_.chords.empty());
        int32_t previous = 0;
        for (const auto& chord : model_.chords) {
            EXPECT_GE(chord->tick, previous);
            previous = chord->tick;
            EXPECT_EQ(chord->key, KeyAtTick(chord->tick)) << chord->text << " at " << chord->tick;
            if (chord->literal) {
                EXPECT_EQ(BarStartTick(chord->tick), chord->tick) << chord->text;
            }
        }
    }
};

TEST_F(ConductorHeavySong, ManyKeySignatures)
{
    LoadBytes(smf::ManyKeySignaturesSong(5'000, 1'000));
    ExpectRowsOnTheWalkedGrid();
    EXPECT_EQ(model_.chordsFromFile, 1);
}

TEST_F(ConductorHeavySong, ManyTimeSignatures)
{
    const uint8_t detect = gAutoDetectChords;
    gAutoDetectChords = 1;
    LoadBytes(smf::ManyTimeSignaturesSong(2'000, 2'000));
    gAutoDetectChords = detect;
    ExpectRowsOnTheWalkedGrid();
    EXPECT_EQ(model_.chordsFromFile, 0);
    int bars = 0;
    for (const auto& chord : model_.chords) bars += chord->literal ? 0 : 1;
    EXPECT_GT(bars, 500) << "chords are detected in most bars";
}

}  // namespace
