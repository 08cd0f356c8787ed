/*
 * Hands lyric events straight to the clean-up passes, without loading a song, and compares the
 * lines, syllable ticks and chords that come out. Tests of separators, chord marks and word
 * spacing go through CleanedTextLyrics, which runs the passes in their fixed order. The others
 * call FinishLyricLines on a model they fill themselves, after DropLineBreakRuns in the karaoke
 * SysEx case. Most limits are pinned by table rows on both sides of them.
 */
#include <string>
#include <vector>

#include "KaraokeSong.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/LyricCleanup.h"

namespace {

using Lines = std::vector<Line>;
using Events = std::vector<CKaraokeEvent>;

// The passes a text-event song goes through, on a model of its own.
CKaraokeModel CleanedTextLyrics(Events events, int ascii = 1000, int high = 0)
{
    CKaraokeModel model;
    model.source = kLyricSourceTextEvents;
    model.autoDetect = 0;
    // No extraction has counted the words here, so the counts are set by hand. The defaults of
    // 1000 and 0 stand for a plain ASCII song.
    model.asciiWordCount = ascii;
    model.highByteCount = high;
    model.events = std::move(events);
    CleanKarLyrics(model);
    MoveLineStartsBack(model);
    // Comes last because it builds model.lines from the events that the two passes before it have
    // rewritten.
    FinishLyricLines(model);
    return model;
}

// One row: the raw syllables with their ticks, the lines they must become, and a text that names
// the row when it fails.
struct SeparatorCase {
    const char* what;
    Events syllables;
    Lines lines;
};

class SeparatorTable : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(SeparatorTable, BuildsTheLines)
{
    const SeparatorCase& c = GetParam();
    EXPECT_EQ(LinesOf(CleanedTextLyrics(c.syllables)), c.lines) << c.what;
}

// An added empty line gets a tick midway between its neighbours: with "one" at 3840 and "two" at
// 4032 it falls on 3936, whether a line feed or a double slash made it. The two carets between
// "three" at 4128 and "four" at 4416 give 4272 in the same way. A paragraph at the very start has
// nothing before it, so its empty line shares the tick 3840.
INSTANTIATE_TEST_SUITE_P(
    Cleanup, SeparatorTable,
    ::testing::Values(
        SeparatorCase{"CR ends a line", {{"one\r", 3840}, {"two\r", 4032}}, {{3840, 0, "one"}, {4032, 0, "two"}}},
        SeparatorCase{"LF is an empty line",
                      {{"one\r", 3840}, {"\n", 3900}, {"two\r", 4032}},
                      {{3840, 0, "one"}, {3936, 0, ""}, {4032, 0, "two"}}},
        SeparatorCase{"backslash opens a paragraph, no empty line without slashes",
                      {{"\\one", 3840}, {" two", 3936}, {"\\three", 4032}},
                      {{3840, 0, "one two"}, {4032, 0, "three"}}},
        SeparatorCase{"backslash in a song with slashes adds an empty line",
                      {{"\\Hello", 3840}, {" world", 4032}, {"/how", 4224}, {" are", 4416}, {" you", 4608}},
                      {{3840, 0, ""}, {3840, 0, "Hello world"}, {4224, 0, "how are you"}}},
        SeparatorCase{"slash at the start starts a line", {{"/one", 3840}, {"/two", 4032}},
                      {{3840, 0, "one"}, {4032, 0, "two"}}},
        SeparatorCase{"slash at the end ends a line", {{"one/", 3840}, {"two", 4032}},
                      {{3840, 0, "one"}, {4032, 0, "two"}}},
        SeparatorCase{"double slash adds an empty line after", {{"one//", 3840}, {"two", 4032}},
                      {{3840, 0, "one"}, {3936, 0, ""}, {4032, 0, "two"}}},
        SeparatorCase{"double slash on the last syllable adds nothing", {{"one", 3840}, {"two//", 4032}},
                      {{3840, 0, "onetwo"}}},
        SeparatorCase{"angle brackets start lines; an empty one is an empty line",
                      {{"<one", 3840}, {" two", 3936}, {"<three>", 4032}, {"<", 4224}, {"four", 4416}},
                      {{3840, 0, "one two"}, {4032, 0, "three"}, {4224, 0, ""}, {4416, 0, "four"}}},
        SeparatorCase{"caret ends a line, two carets an empty line, a trailing caret joins a spaced word",
                      {{"one", 3840}, {"^", 3936}, {"two^", 4032}, {"three", 4128}, {"^", 4224}, {"^", 4320},
                       {"four", 4416}},
                      {{3840, 0, "one"}, {4032, 0, "two three"}, {4272, 0, ""}, {4416, 0, "four"}}},
        SeparatorCase{"leading CR and space move to the syllable before",
                      {{"one", 3840}, {"\rtwo", 4032}, {" three", 4128}},
                      {{3840, 0, "one"}, {4032, 0, "two three"}}}));

TEST(LyricCleanup, CaretsAreTextInSongsOfMostlyHighBytes)
{
    // In Shift-JIS or Big5 lyrics a "^" byte may be part of a character.
    CKaraokeModel model = CleanedTextLyrics({{"a^", 3840}, {"b\r", 4032}}, 0, 10);
    // With 0 ASCII words against 10 high bytes the caret stays in the text. Under the default
    // counts a trailing caret parts two words, as in the "two three" row above.
    EXPECT_EQ(LinesOf(model), (Lines{{3840, 0, "a^b"}}));
}

TEST(LyricCleanup, ChordMarkSyllableBecomesAChord)
{
    CKaraokeModel model = CleanedTextLyrics({{"%Am7", 3840}, {"la\r", 3840}});
    // The mark and the sung syllable share tick 3840, yet only the syllable is left in the line.
    EXPECT_EQ(LinesOf(model), (Lines{{3840, 0, "la"}}));
    EXPECT_EQ(ChordsOf(model), (std::vector<Chord>{{3840, "Am7"}}));

    model.showChords = 0;
    // The first run has already taken the mark out of the events, so they are filled in again.
    // Clearing the old chords lets an empty list prove that this run added none.
    model.events = {{"%Am7", 3840}, {"la\r", 3840}};
    model.chords.clear();
    CleanKarLyrics(model);
    EXPECT_TRUE(model.chords.empty());
    ASSERT_EQ(model.events.size(), 1u) << "the mark leaves the lyrics either way";
}

// The first spacedSyllables of the syllables already end in a space. highBytes is weighed against
// the 1000 ASCII words that the test passes in.
struct UnspacedCase {
    int syllables;
    int spacedSyllables;
    int highBytes;
    bool spacesAdded;
};

class UnspacedWords : public ::testing::TestWithParam<UnspacedCase> {};

TEST_P(UnspacedWords, GetSpacesOnlyInLongMostlyUnspacedAsciiSongs)
{
    const UnspacedCase& c = GetParam();
    Events events;
    for (int i = 0; i < c.syllables; ++i) {
        // No syllable carries a line break, so the whole song must come out as one line, which the
        // assertion below relies on.
        events.push_back({i < c.spacedSyllables ? "la " : "la", 3840 + 10 * i});
    }
    CKaraokeModel model = CleanedTextLyrics(events, 1000, c.highBytes);
    ASSERT_EQ(model.lines.size(), 1u);
    const auto& syllables = model.lines[0].syllables;
    // Stops one short of the end, because the last syllable has no word after it and must stay
    // bare. With 51 unspaced syllables, 50 become "la " and the last remains "la".
    for (size_t i = 0; i + 1 < syllables.size(); ++i) {
        bool spaced = c.spacesAdded || i < size_t(c.spacedSyllables);
        EXPECT_EQ(syllables[i].text, spaced ? "la " : "la") << "syllable " << i;
    }
    EXPECT_EQ(syllables.back().text, "la");
}

// The rows sit on the limits: 50 syllables are too few and 51 are enough, while 9 spaced ones out
// of 100 still count as unspaced and 10 do not.
INSTANTIATE_TEST_SUITE_P(Cleanup, UnspacedWords,
                         ::testing::Values(UnspacedCase{100, 0, 0, true},     // every one but the last
                                           UnspacedCase{50, 0, 0, false},     // too short to tell
                                           UnspacedCase{51, 0, 0, true},
                                           UnspacedCase{100, 0, 1000, false}, // mostly high bytes: no spaces in the script
                                           UnspacedCase{100, 9, 0, true},     // fewer than a tenth spaced
                                           UnspacedCase{100, 10, 0, false}));

// kept tells whether the text must still be found in some line after the clean-up.
struct TitleAreaCase {
    std::string text;
    int32_t tick;
    uint8_t info;
    bool kept;
};

class TitleArea : public ::testing::TestWithParam<TitleAreaCase> {};

TEST_P(TitleArea, DropsAddressesAndCopyrightsNearTheStart)
{
    const TitleAreaCase& c = GetParam();
    CKaraokeModel model;
    model.source = kLyricSourceTextEvents;
    // The line at 9000 makes sure that the text under test is not the last one of the song.
    model.events = {{c.text + "\r", c.tick, c.info}, {"last\r", 9000}};
    FinishLyricLines(model);
    bool found = false;
    for (const CKaraokeLine& l : model.lines) found = found || l.text.find(c.text) != std::string::npos;
    EXPECT_EQ(found, c.kept) << c.text << " at " << c.tick;
}

INSTANTIATE_TEST_SUITE_P(Cleanup, TitleArea,
                         ::testing::Values(TitleAreaCase{"www.karaoke.example", 3200, 0, false},
                                           TitleAreaCase{"www.karaoke.example", 4000, 0, true},
                                           TitleAreaCase{"http://example", 3100, 0, false},
                                           TitleAreaCase{"(c) 1999 Someone", 3264, 0, false},
                                           TitleAreaCase{"(c) 1999 Someone", 3265, 0, true},
                                           TitleAreaCase{"me@example", 3072, 0, false},
                                           TitleAreaCase{"(_1_-_www.x_)", 3072, 1, true},
                                           TitleAreaCase{"Hello", 3100, 0, true}));

// ticks lists one tick for each syllable, in order and across all lines.
struct HalfwayCase {
    const char* what;
    Events events;
    std::vector<int32_t> ticks;
};

class SpaceLedSyllables : public ::testing::TestWithParam<HalfwayCase> {};

TEST_P(SpaceLedSyllables, AreSungHalfwayBetweenTheirNeighbours)
{
    const HalfwayCase& c = GetParam();
    CKaraokeModel model;
    model.source = kLyricSourceTextEvents;
    model.events = c.events;
    FinishLyricLines(model);
    std::vector<int32_t> ticks;
    for (const CKaraokeLine& l : model.lines) {
        for (const CKaraokeEvent& s : l.syllables) ticks.push_back(s.tick);
    }
    EXPECT_EQ(ticks, c.ticks) << c.what;
}

// The syllable's own tick is replaced, not averaged in: " world" at 4000 between 3840 and 4100
// moves to (3840 + 4100) / 2 = 3970. The tab row gives (4000 + 4400) / 2 = 4200. With a neighbour
// missing there is no midpoint, so the last syllable takes the tick before it and the first keeps
// its own.
INSTANTIATE_TEST_SUITE_P(
    Cleanup, SpaceLedSyllables,
    ::testing::Values(HalfwayCase{"between", {{"Hello", 3840}, {" world", 4000}, {"end\r", 4100}}, {3840, 3970, 4100}},
                      HalfwayCase{"the last takes the tick before", {{"Hello", 3840}, {" world\r", 5000}}, {3840, 3840}},
                      HalfwayCase{"the first keeps its own", {{" Hello", 3840}, {"world\r", 4000}}, {3840, 4000}},
                      HalfwayCase{"a tab is white space too", {{"a", 4000}, {"\tb", 4100}, {"c\r", 4400}}, {4000, 4200, 4400}}));

TEST(LyricCleanup, InformationLineStandsAloneBeforeTheLyricOfItsTick)
{
    CKaraokeModel model;
    model.source = kLyricSourceTextEvents;
    model.events = {{"Hello ", 3840}, {"(_2_-_Verse_)\r", 3840, 1}, {"world\r", 4032}};
    FinishLyricLines(model);
    // The information text arrives between two syllables of one sung line. It is moved ahead of
    // that line with an empty information line on either side, so that "Hello world" stays in one
    // piece.
    EXPECT_EQ(LinesOf(model),
              (Lines{{3840, 1, ""}, {3840, 1, "(_2_-_Verse_)"}, {3840, 1, ""}, {3840, 0, "Hello world"}}));
}

TEST(LyricCleanup, KaraokeSysExLinesLoseRunsOfEmptyLines)
{
    CKaraokeModel model;
    model.source = kLyricSourceKaraokeSysEx;
    model.events = {{"a\r", 3840}, {"\r", 3900}, {"\r", 3950}, {"b\r", 4032}};
    // "a" already ends its line, so both bare returns, at 3900 and 3950, are surplus. They have to
    // go before FinishLyricLines turns the events into lines.
    DropLineBreakRuns(model);
    FinishLyricLines(model);
    EXPECT_EQ(LinesOf(model), (Lines{{3840, 0, "a"}, {4032, 0, "b"}}));
}

// The texts of the first bar are words each, apart from one word sung in
// syllables: two pieces without spaces, the second going on in lower case.
TEST(LyricCleanup, TheFirstBarsTextsAreWordsUnlessOneIsCutIntoSyllables)
{
    // line is the expected text of the only line, in which the first bar's two texts are followed
    // by "la".
    struct Case {
        const char* first;
        const char* second;
        const char* line;
    } cases[] = {
        {"lit", "tle", "little la"},
        {"Hel", "lo", "Hello la"},
        {"Words by Jim", "Music by Bob", "Words by Jim Music by Bob la"},
        {"Title", "Artist", "Title Artist la"},
    };
    for (const Case& c : cases) {
        CKaraokeModel model;
        model.source = kLyricSourceTextEvents;
        // The first two ticks lie before 3840, where the second bar starts, and "la" lies after
        // it. "tle" goes on in lower case and joins "lit" directly, while "Artist" has a capital
        // and gets a space. A space comes before "la" in each case, although no event carries one
        // there.
        model.events = {{c.first, 3456}, {c.second, 3552}, {"la\r", 3900}};
        FinishLyricLines(model);
        EXPECT_EQ(LinesOf(model), (Lines{{3456, 0, c.line}})) << c.first << " / " << c.second;
    }
}

TEST(LyricCleanup, RepeatedEventsAndLineFeedRunsGo)
{
    CKaraokeModel model;
    model.source = kLyricSourceTextEvents;
    // Two identical events at one tick are one; of two line feeds in a row
    // one stays, and ends the line it follows.
    model.events = {{"Song ", 4000}, {"Song ", 4000}, {"Title", 4100}, {"\n", 4500}, {"\n", 4600}, {"la\r", 4900}};
    FinishLyricLines(model);
    EXPECT_EQ(LinesOf(model), (Lines{{4000, 0, "Song Title"}, {4900, 0, "la"}}));
    // "Song" appears once in the text, so the third syllable comes from the line feed that was
    // kept, not from the repeated event.
    ASSERT_EQ(model.lines[0].syllables.size(), 3u);
}

TEST(LyricCleanup, IsEmptyOrLineBreak)
{
    EXPECT_TRUE(IsEmptyOrLineBreak(""));
    EXPECT_TRUE(IsEmptyOrLineBreak("\r"));
    EXPECT_TRUE(IsEmptyOrLineBreak("\n"));
    // Just one break character counts. A pair of them, or a space, is content.
    EXPECT_FALSE(IsEmptyOrLineBreak("\r\n"));
    EXPECT_FALSE(IsEmptyOrLineBreak(" "));
}

}  // namespace
