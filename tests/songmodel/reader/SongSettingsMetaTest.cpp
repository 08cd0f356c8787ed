/*
 * Loads a one-track song that carries its settings record in a sequencer-specific meta event
 * (0x7F), then checks which settings reached gPlayerState and gFileTranspose. The parameterized
 * cases cut or lengthen the record's bytes, while the later tests keep it whole and vary its loop
 * points, transpose or identifier. A setting that is not taken must leave what a song without it
 * would have.
 */
#include <gtest/gtest.h>

#include "LoadedSong.h"
#include "engine/PlayerState.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/SongStore.h"

namespace {

using smf::FileBuilder;
using smf::SettingsRecord;
using smf::TrackBuilder;

constexpr int32_t kStart = 3072;
constexpr int32_t kSongEnd = kStart + 4 * 768;  // the song below is four bars long

SettingsRecord Record()
{
    // These values differ from what a load without settings leaves: a loop from 3840 to 5376 in
    // place of 3072 to 6144, two muted channels and a transpose other than 0.
    SettingsRecord record;
    record.loopStart = kStart + 768;
    record.loopEnd = kStart + 3 * 768;
    record.loopOn = 1;
    record.mutes[2] = 1;
    record.mutes[15] = 1;
    record.transpose = -5;
    return record;
}

smf::Bytes SongWithSettings(const smf::Bytes& settingsData)
{
    TrackBuilder track;
    // The note ends at file tick 1535, one short of four bars (4 x 4 x 96 = 1536). With 192 store
    // ticks to a quarter that is 3072 + 3070 = 6142, so the song end expected at 6144 is the bar
    // line.
    track.Meta(0, 0x7F, settingsData).NoteOn(0, 0, 60, 100).NoteOff(4 * 96 * 4 - 1, 0, 60).EndOfTrack();
    return FileBuilder(0, 96).Track(track).Build();
}

struct Expectation {
    bool loop;
    bool mutes;
    bool transpose;
};

struct SettingsCase {
    const char* name;
    size_t keptBytes;  // of the 34
    Expectation present;
};

// Each field group is taken only when the event holds it whole.
const SettingsCase kCases[] = {
    {"Whole", 34, {true, true, true}},
    {"LongerThanItsFields", 40, {true, true, true}},
    {"TransposeCutShort", 33, {true, true, false}},
    {"MutesOnly", 32, {true, true, false}},
    {"MutesCutShort", 31, {true, false, false}},
    {"LoopFlagOnly", 16, {true, false, false}},
    {"LoopPointsOnly", 15, {true, false, false}},
    {"LoopPointsCutShort", 14, {false, false, false}},
    {"TagOnly", 7, {false, false, false}},
    {"TagCutShort", 5, {false, false, false}},
    {"IdentifierOnly", 3, {false, false, false}},
};

class SettingsMetaCases : public LoadTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(SettingsMetaCases, TakesTheWholeFieldsItHolds)
{
    const SettingsCase& c = GetParam();
    smf::Bytes data = smf::SettingsRecordBytes(Record());
    // Drops bytes from the end or pads with zeros: 33 leaves half of the two-byte transpose, 40
    // adds six bytes after the last field.
    data.resize(c.keptBytes, 0x00);
    // The song ends the same way whatever the event held: the meta was skipped
    // by its length.
    gPlayerState->loopOn = 1;
    ASSERT_TRUE(Load(SongWithSettings(data)));
    EXPECT_EQ(gPlayerState->songEnd.load(), kSongEnd);
    // Only the note on and the note off; the settings event is not stored among the track's
    // events.
    EXPECT_EQ(TrackEvents(0).size(), 2u);
    if (c.present.loop) {
        EXPECT_EQ(gPlayerState->loopStart.load(), kStart + 768);
        EXPECT_EQ(gPlayerState->loopEnd.load(), kStart + 3 * 768);
        // The flag was 1 both in the player before the load and in the record, so a 0 shows that
        // the load itself cleared it.
        EXPECT_EQ(gPlayerState->loopOn.load(), 0);  // the stored flag is not used
    } else {
        EXPECT_EQ(gPlayerState->loopStart.load(), kStart);
        EXPECT_EQ(gPlayerState->loopEnd.load(), kSongEnd);
    }
    // A group cut short is dropped whole: with 31 bytes only the last mute byte is missing, yet no
    // channel may be muted.
    for (int channel = 0; channel < 16; ++channel)
        EXPECT_EQ(gPlayerState->mutedChannels[channel].load(), c.present.mutes && (channel == 2 || channel == 15))
            << channel;
    EXPECT_EQ(gFileTranspose, c.present.transpose ? -5 : 0);
}

// The case's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Fields, SettingsMetaCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, SettingsLoopPointsOutsideTheSongAreNotTaken)
{
    // The two points stand or fall together: 3840 to 3840 is empty, 4608 to 3840 runs backwards,
    // and 3071 or 6145 lies one tick outside the song. Each of these leaves the loop at 3072 to
    // 6144.
    struct {
        uint32_t start, end;
        bool taken;
    } cases[] = {
        {kStart, kSongEnd, true},
        {kStart - 1, kSongEnd, false},
        {kStart + 768, kStart + 768, false},
        {kStart + 1536, kStart + 768, false},
        {kStart, kSongEnd + 1, false},
        {0x80000000u, kStart + 768, false},  // negative as a tick
    };
    for (const auto& c : cases) {
        SettingsRecord record = Record();
        record.loopStart = c.start;
        record.loopEnd = c.end;
        ASSERT_TRUE(Load(SongWithSettings(smf::SettingsRecordBytes(record))));
        EXPECT_EQ(gPlayerState->loopStart.load(), c.taken ? static_cast<int32_t>(c.start) : kStart) << c.start;
        EXPECT_EQ(gPlayerState->loopEnd.load(), c.taken ? static_cast<int32_t>(c.end) : kSongEnd) << c.end;
    }
}

TEST_F(LoadTest, SettingsTransposeIsHeldToWhatThePickerShows)
{
    // A value out of range is pulled to the nearer limit, not dropped: 25 gives 24 and -300 gives
    // -24.
    for (auto [stored, taken] : {std::pair{24, 24}, {-24, -24}, {25, 24}, {-300, -24}, {32767, 24}, {0, 0}}) {
        SettingsRecord record = Record();
        record.transpose = static_cast<int16_t>(stored);
        ASSERT_TRUE(Load(SongWithSettings(smf::SettingsRecordBytes(record))));
        EXPECT_EQ(gFileTranspose, taken) << stored;
    }
}

TEST_F(LoadTest, AForeignSequencerSpecificEventIsNotTakenForSettings)
{
    smf::Bytes data = smf::SettingsRecordBytes(Record());
    data[2] = 0x72;  // another identifier
    ASSERT_TRUE(Load(SongWithSettings(data)));
    EXPECT_EQ(gFileTranspose, 0);
    // Another program's event, kept by its bytes (its transpose has bytes of 0x80 and more).
    const std::vector<KeptEvent> kept = ReadKeptChain(gSongStore->slots[0].tracks[0].kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].type, 0x7F);
    EXPECT_EQ(kept[0].data, std::string(data.begin(), data.end()));
}

}  // namespace
