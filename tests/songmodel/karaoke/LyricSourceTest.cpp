/*
 * Builds whole songs, loads them through the KaraokeTest fixture and checks which lyric source the
 * extraction picks and which lines and chord rows it makes. Builder ticks count from 0 and model
 * ticks from 3072, with 768 to a bar and 192 to a beat, so an event at kBar shows up at 3840. The
 * options are program-wide variables read when a model is rebuilt, so a test sets them before
 * that. The tests at the end look at the shared player model, the default settings and the choice
 * between file chords and detection.
 */
#include <string>
#include <vector>

#include "KaraokeSong.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/ChordRecognition.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MusicNames.h"

namespace {

using Lines = std::vector<Line>;
using Chords = std::vector<Chord>;

// The model tick of a song's first tick: a text written at 0 comes out here.
constexpr int32_t k3072 = 3072;

// The empty line falls on 3456, midway between the titles at 3072 and "Hello world" at 3840.
TEST_F(KaraokeTest, KarFileUsesItsHeaderTitlesAndLineMarks)
{
    Load(KarSong());

    EXPECT_EQ(model_.source, kLyricSourceTextEvents);
    // The "@T" titles replace the sequence name; "\" after a song that also
    // uses "/" stands for an empty line, sung halfway to the paragraph.
    EXPECT_EQ(LinesOf(model_), (Lines{{k3072, 0, "Test Song"},
                                      {k3072, 0, "Singer"},
                                      {3456, 0, ""},
                                      {3840, 0, "Hello world"},
                                      {4224, 0, "how are you"}}));
    EXPECT_TRUE(model_.chords.empty());
}

TEST_F(KaraokeTest, LyricEventsBreakLinesAtTheirCarriageReturnsAndLineFeeds)
{
    Load(LyricMetaSong());

    EXPECT_EQ(model_.source, kLyricSourceTextEvents);
    EXPECT_EQ(LinesOf(model_),
              (Lines{{3840, 0, "Twinkle star"}, {4128, 0, ""}, {4224, 0, "How I"}, {4416, 0, "wonder"}}));
}

TEST_F(KaraokeTest, KaraokeSysExLinesAreCutIntoSyllablesAtTheirMarks)
{
    Load(KaraokeSysExSong());

    EXPECT_EQ(model_.source, kLyricSourceKaraokeSysEx);
    EXPECT_EQ(LinesOf(model_),
              (Lines{{3840, 0, "Hello world"}, {4224, 0, "How are you"}, {4608, 0, "Fine"}, {4800, 0, "Bye"}}));
    // The loop below indexes the first two lines, so the test has to stop here if they are
    // missing.
    ASSERT_EQ(model_.lines.size(), 4u);
    std::vector<std::pair<std::string, int32_t>> syllables;
    for (int i = 0; i < 2; ++i) {
        for (const auto& s : model_.lines[size_t(i)].syllables) syllables.emplace_back(s.text, s.tick);
    }
    // A syllable takes the tick of the mark at its end.
    EXPECT_EQ(syllables, (std::vector<std::pair<std::string, int32_t>>{
                             {"Hello ", 3840}, {"world", 3936}, {"How ", 4224}, {"ar", 4272}, {"e ", 4320}, {"you", 4416}}));
    // Chords on bar lines take their bar's "." place; a bar of two chords
    // has none; the empty first bar is dropped.
    EXPECT_EQ(ChordsOf(model_), (Chords{{3840, "C"}, {4224, "G7"}, {4608, "."}}));
    EXPECT_EQ(model_.chordsFromFile, 1);
}

TEST_F(KaraokeTest, DamagedKaraokeSysExMarksLeaveTheLineWhole)
{
    TimedTrack t;
    // A line without a timing block: the marks find no waiting line.
    t.SysEx(kBar, KaraokeSysEx(4, "Alone here"));
    // These marks sit at 3840 and 3936, but with no timing block they cut nothing. The line comes
    // out whole at 4608, two bars into the song, and not at the tick of its own message.
    t.Control(kBar, 0, 31, 5).Control(kBar + 96, 0, 31, 127);
    // Marks for a second block whose waiting count ran below zero.
    t.SysEx(2 * kBar, KaraokeSysEx(8, "")).SysEx(2 * kBar, KaraokeSysEx(8, ""));
    // Makes five empty blocks in all at this tick, with no text line to go with them.
    t.SysEx(2 * kBar, KaraokeSysEx(8, "")).SysEx(2 * kBar, KaraokeSysEx(8, "")).SysEx(2 * kBar, KaraokeSysEx(8, ""));
    t.Control(2 * kBar, 0, 31, 2).Control(2 * kBar + 10, 0, 31, 0);
    // Placeholder lines of question marks are dropped.
    t.SysEx(3 * kBar, KaraokeSysEx(5, "????"));
    Load(Song(ConductorTrack(), {t.End()}));

    EXPECT_EQ(model_.source, kLyricSourceKaraokeSysEx);
    EXPECT_EQ(LinesOf(model_), (Lines{{4608, 0, "Alone here"}}));
}

TEST_F(KaraokeTest, XFChordMetaEventsFillTheChordRows)
{
    Load(XFChordSong());

    EXPECT_EQ(model_.trackFlags[1] & kTrackHasXFChordMeta, kTrackHasXFChordMeta);
    // A bar that holds a single chord gets a "." at the same tick, listed after the chord.
    EXPECT_EQ(ChordsOf(model_), (Chords{{3840, "C"}, {3840, "."}, {4608, "G7"}, {4608, "."}, {5376, "C7/E"}, {5376, "."}}));
    EXPECT_EQ(LinesOf(model_), (Lines{{3840, 0, "Hello"}, {5376, 0, "end"}}));
}

TEST_F(KaraokeTest, EmptyBarsShowAsDotsAndEightOfThemAsOneColon)
{
    TimedTrack lyrics;
    lyrics.Lyric(kBar, "la\r");
    TimedTrack chords;
    // Chords at the starts of bars 2 and 12 leave a long empty stretch after each of them.
    chords.MetaBytes(kBar, 0x7F, XFChord(0x31, 0)).MetaBytes(11 * kBar, 0x7F, XFChord(0x35, 0));
    TimedTrack notes;
    // The note lasts until bar 20 begins, which keeps the song running well past the last chord.
    notes.NoteOn(0, 0, 60).NoteOff(19 * kBar, 0, 60);
    Load(Song(ConductorTrack(), {lyrics.End(), chords.End(), notes.End()}));

    // Bars count from 1, so bar(2) is 3072 + 768 = 3840, the model tick of kBar. A fold takes
    // eight dots: the one beside the chord in bar 2 and the seven of bars 3 to 9 become the ":" at
    // bar 2.
    auto bar = [](int n) { return int32_t(3072 + (n - 1) * 768); };
    // The "." after C and those of bars 3-9 fold into one ":", bars 10 and
    // 11 keep theirs; after G the same with bars 12-19, and bar 20 keeps its
    // "."; bar 21 starts at the song end and has none.
    EXPECT_EQ(ChordsOf(model_), (Chords{{bar(2), "C"}, {bar(2), ":"}, {bar(10), "."}, {bar(11), "."}, {bar(12), "G"},
                                        {bar(12), ":"}, {bar(20), "."}}));
}

TEST_F(KaraokeTest, XFChordSysExAloneShowsTheTitleAndTheChords)
{
    TimedTrack chords;
    chords.SysEx(kBar, {0x43, 0x7E, 0x02, 0x31, 0x00, 0x7F, 0x00});
    chords.SysEx(2 * kBar, {0x43, 0x7E, 0x02, 0x35, 0x00, 0x7F, 0x00});
    chords.NoteOn(2 * kBar, 0, 60).NoteOff(3 * kBar, 0, 60);
    Load(Song(ConductorTrack("Chords"), {chords.End()}));

    EXPECT_EQ(model_.source, kLyricSourceChordSysExOnly);
    // With no words to show, the sequence name serves as the title at the song start, followed by
    // an empty line.
    EXPECT_EQ(LinesOf(model_), (Lines{{k3072, 0, "Chords"}, {k3072, 0, ""}}));
    EXPECT_EQ(ChordsOf(model_), (Chords{{3840, "C"}, {3840, "."}, {4608, "G"}, {4608, "."}, {5376, "."}}));
}

TEST_F(KaraokeTest, ChordNamesInBracketsLeaveTheLyrics)
{
    Load(BracketChordSong());

    // "(Hello)" is in brackets but is no chord name, so it stays a lyric, brackets included.
    EXPECT_EQ(LinesOf(model_), (Lines{{3840, 0, "Twinkle"}, {4608, 0, "la la"}, {5376, 0, "(Hello)"}}));
    EXPECT_EQ(ChordsOf(model_), (Chords{{3840, "C"}, {3840, "."}, {4608, "G"}, {4608, "."}, {5376, "."}}));
}

TEST_F(KaraokeTest, WholeChordSyllablesOfALyricTrackAreChords)
{
    Load(ChordSyllableSong());

    // The line starts at 3936, with its words. The Am at 3840 has left the lyrics and does not
    // pull the start back. Am and F share one bar, so that bar has no ".".
    EXPECT_EQ(LinesOf(model_), (Lines{{3936, 0, "We all live in a yellow submarine"}}));
    EXPECT_EQ(ChordsOf(model_), (Chords{{3840, "Am"}, {4224, "F"}, {4608, "G7"}, {4608, "."}}));
}

TEST_F(KaraokeTest, PlainTextsOfALongSongAreInformationLines)
{
    TimedTrack texts;
    // The number in an information line is the bar. "Verse" at 6912 is 3840 ticks or five bars in,
    // hence bar 6, and loses the spaces around it. "Chorus" at 11500 is 20 ticks short of bar 12,
    // which starts at 11520, and is counted as bar 12.
    texts.Text(kBar, "Intro").Text(3840, "  Verse ").Text(11500 - 3072, "Chorus ");
    TimedTrack notes;
    notes.NoteOn(0, 0, 60).NoteOff(39 * kBar, 0, 60);
    Load(Song(ConductorTrack(), {texts.End(), notes.End()}));

    EXPECT_EQ(model_.source, kLyricSourceTextEvents);
    // Track flags leave out the conductor track, so index 0 is the track of texts.
    EXPECT_TRUE(model_.trackFlags[0] & kTrackTextsAreInfoLines);
    std::vector<Line> info;
    for (const Line& l : LinesOf(model_)) {
        // Information lines bring empty lines with them. These are skipped here, but the loop
        // further down checks that they carry the information flag too.
        if (!l.text.empty()) info.push_back(l);
    }
    EXPECT_EQ(info, (Lines{{3840, 1, "(_2_-_Intro_)"}, {6912, 1, "(_6_-_Verse_)"}, {11500, 1, "(_12_-_Chorus_)"}}));
    for (const Line& l : LinesOf(model_)) EXPECT_EQ(l.info, 1) << l;

    // A rebuild alone is enough to apply the setting. It goes straight back to 1 because other
    // tests share it.
    gShowMIDIMarkerEvents = 0;
    Rebuild();
    gShowMIDIMarkerEvents = 1;
    EXPECT_TRUE(model_.lines.empty());
}

TEST_F(KaraokeTest, ManyPlainTextsAreTheLyricsThemselves)
{
    TimedTrack texts;
    // As long a song as in the test before, but with thirty texts instead of three, which are now
    // taken as lyrics. Each ends in a carriage return and so makes a line of its own.
    for (int i = 0; i < 30; ++i) texts.Text(kBar + uint32_t(i) * kBar, "word\r");
    TimedTrack notes;
    notes.NoteOn(0, 0, 60).NoteOff(39 * kBar, 0, 60);
    Load(Song(ConductorTrack(), {texts.End(), notes.End()}));

    EXPECT_EQ(model_.source, kLyricSourceTextEvents);
    EXPECT_FALSE(model_.trackFlags[0] & kTrackTextsAreInfoLines);
    ASSERT_EQ(model_.lines.size(), 30u);
    EXPECT_EQ(LinesOf(model_)[0], (Line{3840, 0, "word"}));
}

TEST_F(KaraokeTest, OnlyTheBusiestOfTwoLyricTracksKeepsItsLyrics)
{
    TimedTrack first, second;
    // Each eighth syllable ends a line, so 400 syllables make the 50 lines expected below. The
    // second track has 300 at the same spacing and loses.
    for (uint32_t i = 0; i < 400; ++i) first.Lyric(kBar + i * 48, i % 8 == 7 ? "a\r" : "a ");
    for (uint32_t i = 0; i < 300; ++i) second.Lyric(kBar + i * 48, i % 8 == 7 ? "b\r" : "b ");
    Load(Song(ConductorTrack(), {first.End(), second.End()}));

    EXPECT_TRUE(model_.trackFlags[0] & kTrackHasLyrics);
    EXPECT_FALSE(model_.trackFlags[1] & kTrackHasLyrics);
    ASSERT_EQ(model_.lines.size(), 50u);
    for (const Line& l : LinesOf(model_)) EXPECT_EQ(l.text, "a a a a a a a a") << l;
}

TEST_F(KaraokeTest, AKarFileWithACopyOfItsWordsAsLyricsShowsThemOnce)
{
    TimedTrack words, lyrics;
    words.Text(0, "@KMIDI KARAOKE FILE").Text(0, "@TSong");
    for (uint32_t i = 0; i < 20; ++i) {
        std::string word = "w" + std::to_string(i);
        // A slash on each fourth word starts a line. With one word to a beat the lines begin a bar
        // of 768 ticks apart: 3840, 4608 and so on. The text track also has its two header texts,
        // which makes 22 events against 20 lyrics.
        words.Text(kBar + i * kBeat, (i % 4 == 0 ? "/" : " ") + word);
        lyrics.Lyric(kBar + i * kBeat, word + " ");
    }
    Load(Song(ConductorTrack(), {words.End(), lyrics.End()}));

    EXPECT_FALSE(model_.trackFlags[1] & kTrackHasLyrics) << "the busier text track wins";
    EXPECT_EQ(LinesOf(model_), (Lines{{k3072, 0, "Song"},
                                      {3840, 0, "w0 w1 w2 w3"},
                                      {4608, 0, "w4 w5 w6 w7"},
                                      {5376, 0, "w8 w9 w10 w11"},
                                      {6144, 0, "w12 w13 w14 w15"},
                                      {6912, 0, "w16 w17 w18 w19"}}));
}

TEST_F(KaraokeTest, ATextAtTheSongStartIsDroppedUnlessItIsAChordMark)
{
    TimedTrack lyrics;
    // One tick past the start is enough to count as sung: "sung" at 3073 stays while "Title words"
    // at 3072 goes. The chord mark at that same first tick is kept as a chord.
    lyrics.Lyric(0, "Title words").Lyric(0, "%Am").Lyric(1, "sung\r").Lyric(kBar, "%G").Lyric(kBar, "on\r");
    Load(Song(ConductorTrack(), {lyrics.End()}));

    EXPECT_EQ(LinesOf(model_), (Lines{{3073, 0, "sung"}, {3840, 0, "on"}}));
    EXPECT_EQ(ChordsOf(model_), (Chords{{3072, "Am"}, {3072, "."}, {3840, "G"}, {3840, "."}}));
}

// A ".kar" song may start singing at the very first tick: its first
// syllable carries the paragraph mark there and is a lyric, while a header
// text at that tick (in the lyric track or another) still goes, and so does
// a marked text at the song start of a song without ".kar" marks.
TEST_F(KaraokeTest, AKarSongsFirstSyllableAtTheSongStartStays)
{
    TimedTrack header;
    header.Text(0, "Testing the format");
    TimedTrack words;
    words.Text(0, "@KMIDI KARAOKE FILE").Text(0, "@TLamb Song").Text(0, "Words by Jim").Text(0, "\\Ma");
    words.Text(144, "ry ").Text(192, "had ").Text(384, "a ").Text(kBar, "/lit").Text(kBar + 96, "tle ");
    words.Text(kBar + 192, "lamb");
    Load(Song(ConductorTrack(), {header.End(), words.End()}));
    // Title, empty line and first lyric all share tick 3072, so their order in the list matters.
    // The empty line comes from the backslash, as the song also uses slashes.
    EXPECT_EQ(LinesOf(model_), (Lines{{k3072, 0, "Lamb Song"}, {k3072, 0, ""}, {k3072, 0, "Mary had a "},
                                      {3840, 0, "little lamb"}}));

    TimedTrack lyrics;
    // Without the ".kar" header the marked "/Ma" at tick 0 is dropped, so the line begins with "ry
    // " at 3072 + 144 = 3216.
    lyrics.Lyric(0, "/Ma").Lyric(144, "ry ").Lyric(kBar, "/lamb\r");
    Load(Song(ConductorTrack(), {lyrics.End()}));
    EXPECT_EQ(LinesOf(model_), (Lines{{3216, 0, "ry "}, {3840, 0, "lamb"}}));
}

TEST_F(KaraokeTest, ChordMarksJoinTheOtherChordsOnTheBarGrid)
{
    // "%G" leaves the lyrics in the clean-up, after the bracketed C was found.
    TimedTrack lyrics;
    lyrics.Lyric(kBar, "[C]one\r").Lyric(2 * kBar, "%G").Lyric(2 * kBar, "two\r").Lyric(3 * kBar, "three\r");
    Load(Song(ConductorTrack(), {lyrics.End()}));

    // The bar at 5376 has words but no chord, and shows a "." alone.
    EXPECT_EQ(ChordsOf(model_), (Chords{{3840, "C"}, {3840, "."}, {4608, "G"}, {4608, "."}, {5376, "."}}));
    EXPECT_EQ(LinesOf(model_), (Lines{{3840, 0, "one"}, {4608, 0, "two"}, {5376, 0, "three"}}));
}

TEST_F(KaraokeTest, AViewsCopyOfTheChordRowsOutlivesARebuild)
{
    Load(BracketChordSong());
    // The list holds pointers to chords, so the copy must keep those chords alive once the model
    // has dropped its own.
    KaraokeChordList shown = model_.chords;  // what a lyrics view holds
    std::vector<CKaraokeLine> lines = model_.lines;
    const uint32_t generation = model_.generation;
    ASSERT_FALSE(shown.empty());

    // With chords switched off, the rebuild empties the model's list and leaves the copy as the
    // one still in use.
    gCollectChordEvents = 0;
    Rebuild();
    gCollectChordEvents = 1;
    EXPECT_TRUE(model_.chords.empty());
    EXPECT_EQ(model_.generation, generation + 1) << "the view can tell its copy is old";
    EXPECT_EQ(shown.front()->text, "C");
    EXPECT_EQ(lines.front().text, "Twinkle");
}

TEST_F(KaraokeTest, ChordsAreLeftOutWhenNotShown)
{
    TimedTrack lyrics;
    lyrics.Lyric(kBar, "[C]Twin").Lyric(kBar + kBeat, "%G").Lyric(2 * kBar, "kle\r");
    // Has to be set before Load, which rebuilds the model as its last step.
    gCollectChordEvents = 0;
    Load(Song(ConductorTrack(), {lyrics.End()}));
    gCollectChordEvents = 1;

    EXPECT_TRUE(model_.chords.empty());
    // The two notations differ here: "[C]" stays in the line as plain text, while the "%G" mark
    // leaves the lyrics even though no chord is made of it.
    EXPECT_EQ(LinesOf(model_), (Lines{{3840, 0, "[C]Twinkle"}}));
}

TEST_F(KaraokeTest, ASongWithoutLyricsHasNoSourceAndNoLines)
{
    TimedTrack notes;
    notes.NoteOn(0, 0, 60).NoteOff(4 * kBar, 0, 60);
    Load(Song(ConductorTrack("Named"), {notes.End()}));

    // The sequence name alone makes no title line. In the chord SysEx test above it is shown
    // because there are chords to go with it.
    EXPECT_EQ(model_.source, kLyricSourceNone);
    EXPECT_TRUE(model_.lines.empty());
    EXPECT_TRUE(model_.chords.empty());
}

TEST_F(KaraokeTest, EveryLoadRebuildsThePlayerScreensModel)
{
    gKaraokeModel = std::make_shared<CKaraokeModel>();
    std::string path = dir_ + "/kar.mid";
    ASSERT_TRUE(KarSong().WriteTo(path));
    // Nothing here calls Rebuild: the load itself must fill the shared model. LoadPath would
    // rebuild the fixture's own model as well.
    ASSERT_TRUE(PLoadMIDIQuietly(path));
    EXPECT_EQ(gKaraokeModel->source, kLyricSourceTextEvents);
    EXPECT_EQ(gKaraokeModel->lines.size(), 5u);
    // Lets go of the shared model, so that later loads find none to rebuild.
    gKaraokeModel.reset();
}

TEST(ApplyLyricsSettings, DoesNothingWithoutAModel)
{
    gKaraokeModel.reset();
    // The form without an argument works on gKaraokeModel. When that is null it must return
    // without creating one.
    ApplyLyricsSettings();
    EXPECT_EQ(gKaraokeModel, nullptr);
}

}  // namespace

namespace {

TEST(KaraokeModel, StartsWithEverythingShownAndTheAnalyserSettings)
{
    CKaraokeModel model;
    // Checked before ApplyLyricsSettings runs, so these are the values a new model starts with.
    EXPECT_EQ(model.source, kLyricSourceNone);
    EXPECT_TRUE(model.showChords && model.chordsInBrackets && model.chordsWithoutBrackets && model.showMarkers);
    EXPECT_TRUE(model.autoDetect && model.preferEmbedded);
    EXPECT_EQ(gChordUseGermanH, 1);
    EXPECT_EQ(gChordUseDoReMi, 0);
    EXPECT_EQ(gChordAutoDetectOn, 1);
    EXPECT_EQ(gSimpleChordNames, 1);
    EXPECT_EQ(model.analyser.generator.userResolution, 4);

    // The settings reach the analyser and the naming copies through the model.
    gAutoDetectChordResolution = 2;
    gAutoDetectUseSimpleChords = 0;
    gAutoDetectUseAutomaticChordResolution = 0;
    gUseGermanHChordCharacter = 0;
    // The settings take effect with this call, which carries the 2 into workingResolution and the
    // zeros into the analyser and the naming variables.
    ApplyLyricsSettings(model);
    EXPECT_EQ(model.analyser.generator.workingResolution, 2);
    EXPECT_EQ(model.analyser.generator.automaticResolution, 0);
    EXPECT_EQ(gSimpleChordNames, 0);
    EXPECT_EQ(gChordUseGermanH, 0);
    EXPECT_EQ(gChordAutoDetectOn, 0) << "AutoDetectChords is off by default";

    gAutoDetectChordResolution = 1;
    gAutoDetectUseSimpleChords = 1;
    gAutoDetectUseAutomaticChordResolution = 1;
    // The naming copy follows its setting back to 1 only through another call.
    ApplyLyricsSettings(model);
    EXPECT_EQ(gSimpleChordNames, 1);
}

TEST(KaraokeModel, FileChordsAreWantedUnlessDetectionReplacesThem)
{
    CKaraokeModel model;
    // In these rows file chords are wanted when chords are shown and detection is either off or
    // told to prefer the embedded ones. With 1, 1, 0 detection takes their place, and with 0 first
    // nothing is wanted.
    struct Case {
        uint8_t show, autoDetect, preferEmbedded;
        bool wanted;
    } cases[] = {{1, 0, 0, true}, {1, 1, 1, true}, {1, 1, 0, false}, {0, 0, 1, false}};
    for (const Case& c : cases) {
        model.showChords = c.show;
        model.autoDetect = c.autoDetect;
        model.preferEmbedded = c.preferEmbedded;
        // The three options are printed as digits, so a failing row reads like "110".
        EXPECT_EQ(model.WantsFileChords(), c.wanted) << int(c.show) << int(c.autoDetect) << int(c.preferEmbedded);
    }
}

}  // namespace
