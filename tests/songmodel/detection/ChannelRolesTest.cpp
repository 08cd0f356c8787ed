// What the analysis makes of each channel, and the bass line and harmony
// slices it leaves.

#include "DetectionSong.h"

#include "songmodel/ChannelRoles.h"
#include "songmodel/ChordSlices.h"

namespace {

class ChannelRolesTest : public DetectionTest {
protected:
    // The pitches left on the channel with the role, by start.
    std::vector<std::pair<int32_t, int>> NotesWithRole(int role)
    {
        std::vector<std::pair<int32_t, int>> notes;
        const int channel = FindChannelWithRole(analyser_, role, 0);
        if (channel < 0) return notes;
        for (const auto& [start, n] : analyser_.notes[size_t(channel)]) notes.push_back({start, n.pitch});
        return notes;
    }
};

TEST_F(ChannelRolesTest, ChannelsTakeTheRoleTheirNotesShow)
{
    // Channel 0: one repeated pitch (nothing to learn from); 1: a bass line
    // of single notes; 2: a melody high up; 3: block chords.
    SongBuilder song;
    const int bass[] = {36, 41, 43, 36};
    const int tune[] = {72, 74, 76, 77, 79, 77, 76, 74};
    for (int bar = 1; bar <= 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            const int32_t at = Bar(bar) + beat * 192;
            song.note(1, at, 190, 0, 64, 90);
            song.note(2, at, 190, 1, bass[bar - 1] + (beat == 2 ? 7 : 0), 90);
            for (int eighth = 0; eighth < 2; ++eighth) song.note(3, at + eighth * 96, 90, 2, tune[(beat * 2 + eighth) % 8], 90);
        }
        for (int pitch : {60, 64, 67}) song.note(4, Bar(bar), 760, 3, pitch + (bar % 2) * 5, 80);
    }
    song.build();
    const int melody = AnalyseChannelRoles(analyser_);
    EXPECT_GE(melody, 0);
    EXPECT_EQ(melody, FindChannelWithRole(analyser_, kRoleMelody, 0));
    EXPECT_EQ(NotesWithRole(kRoleMelody).size(), 32u);
    EXPECT_EQ(NotesWithRole(kRoleMelody).front(), (std::pair<int32_t, int>{Bar(1), 72}));
    EXPECT_EQ(NotesWithRole(kRoleBass).front(), (std::pair<int32_t, int>{Bar(1), 36}));
    EXPECT_EQ(analyser_.slices.size(), 4u);
    // The repeated pitch takes no role; nothing else is left with one.
    int withRole = 0;
    for (int role : analyser_.roles) withRole += role != kRoleNone;
    EXPECT_EQ(withRole, 3);
}

TEST_F(ChannelRolesTest, BassRepeatsWithinABarAreThinnedOut)
{
    // C on the bar, C again on beat 2 (dropped), E on beat 3, E again on
    // beat 4 (dropped), then C on the next bar's first tick (kept).
    SongBuilder song;
    const std::pair<int32_t, int> played[] = {{Bar(1), 36},       {Bar(1) + 192, 48}, {Bar(1) + 384, 40},
                                              {Bar(1) + 576, 40}, {Bar(2), 36},       {Bar(2) + 384, 43}};
    for (const auto& [tick, pitch] : played) song.note(1, tick, 180, 0, pitch, 100);
    song.program(1, kSongStartTick, 0, 33);
    song.build();
    AnalyseChannelRoles(analyser_);
    EXPECT_EQ(NotesWithRole(kRoleBass),
              (std::vector<std::pair<int32_t, int>>{{Bar(1), 36}, {Bar(1) + 384, 40}, {Bar(2), 36}, {Bar(2) + 384, 43}}));
}

TEST_F(ChannelRolesTest, SlicesHoldWhatStillSounds)
{
    // A held C-E-G, then a lone D while it sounds: the slice at the D takes
    // the held notes. A lone A after everything ended has no slice.
    analyser_.Clear();
    auto& notes = analyser_.notes[0];
    for (int pitch : {60, 64, 67}) notes.emplace(3072, ChannelNote{3072, 768, uint8_t(pitch), 0});
    notes.emplace(3456, ChannelNote{3456, 96, 62, 0});
    notes.emplace(6144, ChannelNote{6144, 96, 69, 0});
    SongBuilder song;
    song.note(1, 3072, 4000, 0, 60, 90);  // the time signature in force
    song.build();
    BuildChordSlices(analyser_, 0);
    ASSERT_EQ(analyser_.slices.size(), 2u);
    auto it = analyser_.slices.begin();
    EXPECT_EQ(it->first, 3072);
    EXPECT_EQ(it->second.set, (PitchClassSet{0, 4, 7}));
    EXPECT_EQ(it->second.length, 720);  // the length less a grid step
    ++it;
    EXPECT_EQ(it->first, 3456);
    EXPECT_EQ(it->second.set, (PitchClassSet{0, 2, 4, 7}));
    EXPECT_EQ(it->second.bass, 2);
}

TEST_F(ChannelRolesTest, MainOctaveAndDeviation)
{
    std::array<float, 11> shares{};
    shares[4] = 0.5f;
    shares[3] = 0.3f;
    shares[5] = 0.2f;
    EXPECT_EQ(MainOctavePair(shares), (std::pair{3, 4}));
    shares[5] = 0.4f;
    EXPECT_EQ(MainOctavePair(shares), (std::pair{4, 5}));
    shares.fill(0);
    shares[0] = 1;
    EXPECT_EQ(MainOctavePair(shares), (std::pair{10, 0}));
    shares.fill(0);
    shares[9] = 1;
    EXPECT_EQ(MainOctavePair(shares), (std::pair{10, 0}));

    EXPECT_DOUBLE_EQ(PitchStandardDeviation({60, 64}), 2.0);  // of the population, not a sample
    EXPECT_DOUBLE_EQ(PitchStandardDeviation({}), 0.0);
}

}  // namespace
