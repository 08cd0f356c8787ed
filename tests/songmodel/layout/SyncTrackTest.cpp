// Display ticks and the sync track in the real song store.

#include "LyricLines.h"

#include "engine/PlayerState.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeSyncTrack.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileWriter.h"
#include "songmodel/SongStore.h"
#include "songmodel/TextEncoding.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"
#include "support/textmeasure/FixedAdvanceMeasurer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int32_t kBar = 768;  // 4/4

// Bars start at 3072 + 768 n. The comments give each line's rule.
std::vector<CKaraokeLine> TimingFixture()
{
    return {
        MakeLine({{3072, "Song title"}}),                            // first line: its own tick
        MakeLine({{6144, "Once "}, {6336, "up"}, {6528, "on "}}),   // 3072 after a 10-byte title: bar before
        MakeLine({{7296, "a "}, {7400, "time"}}),                   // 768 after 6528: halfway, 6912
        MakeLine({{7500, "there "}}, 0, 1),                         // wrapped: its own tick
        MakeLine({{9100, "A long single syllable"}}),               // 1600 after 7500, late in its bar: 8448
        EmptyLine(9500),                                            // no text: its own tick
        MakeLine({{10000, "Sing "}, {10100, "a"}}),                 // after a long single syllable: own tick
        EmptyLine(11000),                                           // lowered to the next line's 10752
        MakeLine({{11700, "song"}}),                                // 1600 after 10100, early in its bar: 10752
    };
}

std::vector<int32_t> TrackTicks(int track, bool* allSyncEvents)
{
    std::vector<int32_t> ticks;
    *allSyncEvents = true;
    const TrackHeader& header = gSongStore->slots[0].tracks[track];
    for (EventCell* c = header.first; c && !IsEndCell(c); c = NextEvent(c)) {
        ticks.push_back(c->tick);
        *allSyncEvents = *allSyncEvents && c->status == 0xB0 && c->data1 == 31 && c->data2 == 126;
    }
    return ticks;
}

KaraokeChordList Chords(std::initializer_list<int32_t> ticks)
{
    KaraokeChordList chords;
    for (int32_t t : ticks) chords.push_back(std::make_shared<CKaraokeChordEvent>("C", t, MusicKey{}, true));
    return chords;
}

// Sixteen bars of 4/4 at 120 BPM, a note on each bar: 32 seconds.
void BuildSong()
{
    SongBuilder song;
    song.timeSignature(kSongStartTick, 4, 4).tempo(kSongStartTick, 12000);
    for (int i = 0; i < 16; ++i) song.note(0, kSongStartTick + i * kBar, 96, 0, 60, 100);
    song.build();
}

class SyncTrack : public ::testing::Test {
protected:
    void SetUp() override { BuildSong(); }
};

} // namespace

TEST_F(SyncTrack, DisplayTicksFollowTheGapToThePreviousLine)
{
    auto lines = TimingFixture();
    std::vector<int32_t> computed = ComputeDisplayTicks(lines);
    std::vector<int32_t> display;
    for (const auto& l : lines) display.push_back(l.displayTick);
    EXPECT_EQ(display, (std::vector<int32_t>{3072, 5376, 6912, 7500, 8448, 9500, 10000, 10752, 10752}));
    EXPECT_EQ(computed, (std::vector<int32_t>{5376, 6912, 8448, 10752}));
}

TEST_F(SyncTrack, DisplayTicksInThreeFour)
{
    SongBuilder song;
    song.timeSignature(kSongStartTick, 3, 4).note(0, kSongStartTick, 96, 0, 60, 100).build();
    // Bars of 576: 3072, 3648, 4224, 4800, 5376. 1300 after 3100 is more than two bars.
    std::vector<CKaraokeLine> lines = {MakeLine({{3072, "Tit"}, {3100, "le"}}), MakeLine({{4600, "late"}})};
    ComputeDisplayTicks(lines);
    EXPECT_EQ(lines[1].displayTick, 4224);  // own bar: 4600 is past 4224 + 288
    lines = {MakeLine({{3072, "Tit"}, {3100, "le"}}), MakeLine({{4300, "early"}})};
    ComputeDisplayTicks(lines);
    EXPECT_EQ(lines[1].displayTick, 3648);  // bar before: 4300 is in the first half of 4224's bar
}

TEST_F(SyncTrack, HoldsOneEventPerDisplayAndChordTick)
{
    auto lines = TimingFixture();
    auto chords = Chords({3072, 5376, 9000, 9000});  // one shared with a display tick, one repeated
    KaraokeLayoutContext context{chords};
    WriteKaraokeSyncTrack(context, lines);
    bool syncOnly = false;
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3072, 5376, 6912, 8448, 9000, 10752}));
    EXPECT_TRUE(syncOnly);
    const TrackHeader& track = gSongStore->slots[0].tracks[kSyncTrack];
    EXPECT_EQ(track.inUse, 1);
    EXPECT_EQ(track.channel, 0);
    EXPECT_STREQ(track.name, "Karaoke Sync Track");
    EXPECT_EQ(track.cursor, track.first);

    // A second layout replaces the track completely.
    auto fewer = Chords({});
    KaraokeLayoutContext other{fewer};
    std::vector<CKaraokeLine> two = {MakeLine({{3072, "a"}}), MakeLine({{3500, "b"}})};
    WriteKaraokeSyncTrack(other, two);
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3286}));
}

TEST_F(SyncTrack, HoldsTheTicksOfEveryLiveViewUntilTheTrackIsEmptied)
{
    // Two views of one song, laid out differently: neither decides alone
    // when the other redraws, and a later layout of one replaces only its own.
    auto chords = Chords({9000});
    const int player = 0, external = 0;
    KaraokeLayoutContext playerView{chords, &player}, externalView{chords, &external};
    std::vector<CKaraokeLine> lines = {MakeLine({{3072, "a"}}), MakeLine({{3500, "b"}})};  // display tick 3286
    WriteKaraokeSyncTrack(playerView, lines);
    std::vector<CKaraokeLine> other = {MakeLine({{3072, "a"}}), MakeLine({{4000, "c"}})};  // 3536
    WriteKaraokeSyncTrack(externalView, other);
    bool syncOnly = false;
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3286, 3536, 9000}));

    std::vector<CKaraokeLine> relaid = {MakeLine({{3072, "a"}}), MakeLine({{3300, "d"}})};  // 3186
    WriteKaraokeSyncTrack(playerView, relaid);
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3186, 3536, 9000}));

    ForgetKaraokeSyncTicks(&external);  // that view is gone
    WriteKaraokeSyncTrack(playerView, relaid);
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3186, 9000}));

    // A new song empties the track: the old song's ticks of a view not laid
    // out again are gone with it.
    WriteKaraokeSyncTrack(externalView, other);
    BuildSong();
    ASSERT_FALSE(gSongStore->slots[0].tracks[kSyncTrack].inUse);
    WriteKaraokeSyncTrack(playerView, lines);
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3286, 9000}));
}

TEST_F(SyncTrack, IsNeverSavedNorSent)
{
    enginetest::PlaybackHarness h;
    BuildSong();
    auto lines = TimingFixture();
    auto chords = Chords({3072, 4000});
    KaraokeLayoutContext context{chords};
    WriteKaraokeSyncTrack(context, lines);

    MidiFileBytes file;
    ASSERT_TRUE(BuildMidiFileBytes(file));
    EXPECT_EQ(file.Bytes().find("Karaoke Sync Track"), std::string::npos);
    EXPECT_EQ(file.Bytes().find(std::string("\xB0\x1F\x7E", 3)), std::string::npos);

    h.play();
    h.runMs(21000);  // 7680 ticks at 120 BPM: past every sync tick
    int notes = 0;
    for (const auto& m : h.take()) {
        ASSERT_FALSE(m.bytes.size() == 3 && m.bytes[0] == 0xB0 && m.bytes[1] == 31 && m.bytes[2] == 126);
        notes += (m.bytes[0] & 0xF0) == 0x90;
    }
    EXPECT_GT(notes, 10);  // the song did play
}

TEST_F(SyncTrack, RelayoutWhilePlayingKeepsPlayingAtTheCurrentTick)
{
    enginetest::PlaybackHarness h;
    BuildSong();
    h.play();
    h.runMs(7000);  // 2688 ticks in: between the second and third display ticks
    ASSERT_EQ(gPlayerState->stopped.load(), 0);
    auto lines = TimingFixture();
    auto chords = Chords({});
    KaraokeLayoutContext context{chords};
    WriteKaraokeSyncTrack(context, lines);
    EXPECT_EQ(gPlayerState->stopped.load(), 0);
    const TrackHeader& track = gSongStore->slots[0].tracks[kSyncTrack];
    int32_t now = gPlayerState->nextTick;
    ASSERT_GT(now, 5376);
    ASSERT_LT(now, 6912);
    EXPECT_EQ(track.cursor->tick, 6912);  // the first sync event still to come
}

TEST_F(SyncTrack, FixtureLaysOutInBalancedLinesForEachViewAndLineCount)
{
    textmeasure_test::FixedAdvanceMeasurer measurer;  // half the drawer's font size per byte
    struct Case {
        Rect view;
        int lines;
        std::vector<int> wordsPerLine;  // display lines of the three fixture lines, in words
    } cases[] = {
        {Rect{0, 0, 768, 1024}, 18, {2, 9, 11, 13, 13, 14}},   // 17.5 points a byte
        {Rect{0, 0, 768, 1024}, 12, {2, 9, 11, 9, 9, 9, 13}},  // 26.5
        {Rect{0, 0, 320, 480}, 12, {2, 9, 11, 13, 13, 14}},    // 10.5
        {Rect{0, 0, 320, 480}, 18, {2, 20, 19, 21}},           // 7
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.right << "x" << c.view.bottom << " " << c.lines << " lines");
        std::vector<CKaraokeLine> lines = {
            MakeLine({{3072, "Short "}, {3200, "line"}}),
            WordLine("la", 20, 4000),  // 59 bytes
            WordLine("na", 40, 6000),  // 119 bytes
        };
        auto chords = Chords({});
        KaraokeLayoutContext context{chords};
        PKaraokeLanguage lang(0);
        LayoutKaraokeLines(context, c.view, lang, c.lines, lines);
        std::vector<int> words;
        for (const auto& l : lines) words.push_back(int(l.syllables.size()));
        EXPECT_EQ(words, c.wordsPerLine);
        float advance = measurer.advanceFor(c.view, c.lines);
        for (const auto& l : lines) {
            EXPECT_LE(advance * float(l.text.size()), float(c.view.right - c.view.left)) << l.text;
            EXPECT_NE(l.text.back(), ' ');  // the spaces at the breaks are trimmed
        }
        // The two long lines are timed ahead, halfway after the last syllable
        // before them (3200, then 4912); the first line and the wrapped
        // continuations keep their ticks and get no event of their own.
        bool syncOnly = false;
        EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), (std::vector<int32_t>{3600, 5456}));
        EXPECT_EQ(measurer.passes(), &c - cases + 1);
    }
}

TEST_F(SyncTrack, LinesAndChordsOfALoadedSongTimeTheTrack)
{
    SongBuilder song;
    song.timeSignature(kSongStartTick, 4, 4).tempo(kSongStartTick, 12000);
    for (int i = 0; i < 12; ++i) song.note(0, kSongStartTick + i * kBar, 96, 0, 60, 100);
    song.lyric(1, 3840, "[C]Hel").lyric(1, 3936, "lo ").lyric(1, 4032, "world\r");
    song.lyric(1, 4608, "[G]Se").lyric(1, 4704, "cond ").lyric(1, 4800, "line\r");
    song.lyric(1, 9416, "[F]Late ").lyric(1, 9500, "line\r");
    song.build();
    CKaraokeModel model;
    ApplyLyricsSettings(model);
    ASSERT_EQ(TextsOf(model.lines), (std::vector<std::string>{"Hello world", "Second line", "Late line"}));
    ASSERT_FALSE(model.chords.empty());

    textmeasure_test::FixedAdvanceMeasurer measurer;
    measurer.setAdvance(10);
    std::vector<CKaraokeLine> lines = model.lines;
    KaraokeLayoutContext context{model.chords};
    PKaraokeLanguage lang(0);
    LayoutKaraokeLines(context, Rect{0, 0, 320, 80}, lang, 12, lines);  // 8 bytes a line
    // "Hello world" and "Second line" wrap; their continuations get no event.
    EXPECT_EQ(TextsOf(lines), (std::vector<std::string>{"Hello", "world", "Second", "line", "Late", "line"}));

    // Halfway between "world" (4032) and "Se" (4608); the late line from the
    // bar before its own (it starts early in the bar of 9216).
    std::vector<int32_t> expected = {4320, 8448};
    for (const auto& chord : model.chords) expected.push_back(chord->tick);
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    bool syncOnly = false;
    EXPECT_EQ(TrackTicks(kSyncTrack, &syncOnly), expected);
    EXPECT_TRUE(syncOnly);
    EXPECT_EQ(lines[1].displayTick, 4032);  // "world" keeps its own tick
    EXPECT_EQ(lines[1].wrapped, 1);
}
