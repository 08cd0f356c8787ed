/*
 * Checks how chord names are recognised, cleaned, compared and transposed for display, and how
 * they are pulled out of syllables, text tracks and XF messages. Tests that depend on keys, bars
 * or tracks first build or load a song into the shared song store, because functions such as
 * KeyAtTick take no song argument. The extraction functions append chord events to the caller's
 * list, and those working on a syllable also cut the chord out of the string passed in. The helper
 * Texts reduces such a list to its names for comparison.
 */
#include "NamingOptions.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/SmfBuilder.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> Texts(const KaraokeChordList& list)
{
    std::vector<std::string> texts;
    for (const auto& c : list) texts.push_back(c->text);
    return texts;
}

TEST(ChordEvent, CleaningFindsTheChordInsideBracketsAndMarks)
{
    // Square brackets with up to ten characters inside are enough to count as a chord, even for a
    // text that is no chord name. Round brackets are not: "(Hello)" loses them but remains lyrics.
    // Empty brackets are kept as they are rather than cleaned to an empty text.
    struct Case {
        const char* text;
        const char* cleaned;
        bool chord;
    } cases[] = {
        {"[Am7]", "Am7", true},
        {"(Hello)", "Hello", false},
        {" %C \r\n", "C", true},
        {"[Abcdefghij]", "Abcdefghij", true},   // ten characters inside
        {"[Abcdefghijk]", "Abcdefghijk", false}, // eleven: lyrics
        {"[]", "[]", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        CKaraokeChordEvent event(c.text, 3072, MusicKey{}, false);
        EXPECT_EQ(event.text, c.cleaned) << c.text;
        EXPECT_EQ(event.isChord != 0, c.chord) << c.text;
    }
    // With true as the last argument the text is taken literally: the spaces around the dot
    // survive, and asking for a transposition by 5 changes nothing.
    CKaraokeChordEvent literal(" . ", 3072, MusicKey{}, true);
    EXPECT_EQ(literal.text, " . ");
    EXPECT_EQ(ChordDisplayText(literal, 5), " . ");
}

TEST(ChordEvent, DisplayTextIsTransposedInTheEventsKey)
{
    // The options object is not passed to the calls below, which read the naming settings as
    // shared state, so it must be constructed before them.
    NamingOptions options(0, 0, 1, 1, 1);
    // The steps are semitones: Bb plus 2 gives C, and the suffix "7" is carried over unchanged.
    // The key of three flats is stored in the event itself, so no song is needed here.
    CKaraokeChordEvent chord("[Bb7]", 3072, MusicKey{-3, 0}, false);
    EXPECT_EQ(ChordDisplayText(chord, 0), "Bb7");
    EXPECT_EQ(ChordDisplayText(chord, 2), "C7");
    EXPECT_EQ(ChordDisplayText(chord, 1), "B7"); // Cb simplified
}

TEST(ChordEvent, KeyAtTickIsTheSignatureInForce)
{
    SongBuilder song;
    // The signatures stand at 3264 and 4608. Each takes effect on its own tick, so 4607 is the
    // last tick that still has three flats. The second field of MusicKey is 1 for a minor key.
    song.keySignature(3072 + 192, -3, false).keySignature(4608, 2, true).note(0, 3072, 96, 0, 60, 100).build();
    EXPECT_EQ(KeyAtTick(3072), (MusicKey{0, 0})); // before the first signature
    EXPECT_EQ(KeyAtTick(3072 + 192), (MusicKey{-3, 0}));
    EXPECT_EQ(KeyAtTick(4607), (MusicKey{-3, 0}));
    EXPECT_EQ(KeyAtTick(9000), (MusicKey{2, 1}));
}

TEST(ChordEvent, EventsAreEqualByTextAndBarOrTick)
{
    SongBuilder song;
    song.note(0, 3072, 96, 0, 60, 100).build();
    // The ticks are 3072, 3772 and 3840. A 4/4 bar is 768 ticks long, so the first bar ends at
    // 3839: c2 is still inside it and c3 opens the next one.
    CKaraokeChordEvent c1("C", 3072, {}, false), c2("C", 3072 + 700, {}, false), c3("C", 3072 + 768, {}, false);
    EXPECT_TRUE(KaraokeEventsEqual(c1, c2));  // same 4/4 bar
    EXPECT_FALSE(KaraokeEventsEqual(c1, c3)); // next bar
    // Plain events are compared by exact tick, so a difference of one is enough to make them
    // unequal, unlike chords within one bar.
    CKaraokeEvent a("la", 3100), b("la", 3100), c("la", 3101), empty("", 3100);
    EXPECT_TRUE(KaraokeEventsEqual(a, b));
    EXPECT_FALSE(KaraokeEventsEqual(a, c));
    // An empty text equals nothing, not even the same object.
    EXPECT_FALSE(KaraokeEventsEqual(empty, empty));
    EXPECT_FALSE(KaraokeEventsEqual(CKaraokeEvent("C", 3072), CKaraokeChordEvent("D", 3072, {}, false)));
}

TEST(ChordEvent, BracketedChordsAreCutOutOfSyllables)
{
    SongBuilder song;
    song.keySignature(3072, 1, false).note(0, 3072, 96, 0, 60, 100).build();
    CKaraokeModel model;
    // Cutting a chord from between two letters leaves a space in its place, so "la[C]la" becomes
    // "la la". "la [C]la" already has one and gets no second, and a chord at the start or end of
    // the syllable adds none. An unclosed bracket leaves the syllable untouched.
    struct Case {
        const char* syllable;
        const char* left;
        std::vector<std::string> chords;
    } cases[] = {
        {"la[C]la", "la la", {"C"}},
        {"[C]la", "la", {"C"}},
        {"la [C]la", "la la", {"C"}},
        {"la[C]", "la", {"C"}},
        {"[Am7]", "", {"Am7"}},
        {"[C](G7)x", "x", {"C", "G7"}},
        {"la(Hello)", "la(Hello)", {}},
        {"[C]la(Hi)[G]", "la(Hi)[G]", {"C"}}, // stops at the first group that is no chord
        {"<[C]", "<[C]", {}},
        {"la[", "la[", {}},
        {"la[C", "la[C", {}},
    };
    for (const auto& c : cases) {
        KaraokeChordList list;
        std::string syllable = c.syllable;
        ExtractChordsInBrackets(model, syllable, list, 3500);
        EXPECT_EQ(syllable, c.left) << c.syllable;
        EXPECT_EQ(Texts(list), c.chords) << c.syllable;
        for (const auto& chord : list) {
            // The chords take the tick given by the caller, even when one syllable yields two.
            // Their key is the one in force there: the one-sharp signature set at 3072 still holds
            // at 3500.
            EXPECT_EQ(chord->tick, 3500);
            EXPECT_EQ(chord->key, (MusicKey{1, 0}));
        }
    }
}

TEST(ChordEvent, AWholeSyllableIsTakenAsAChord)
{
    SongBuilder song;
    song.note(0, 3072, 96, 0, 60, 100).build();
    CKaraokeModel model;
    // Without square brackets to mark a chord, the name itself must be recognised. "Cadd9" and
    // "C5" are refused here, so such syllables stay in the lyrics.
    struct Case {
        const char* syllable;
        bool taken;
    } cases[] = {{"Am7", true}, {"(C)", true}, {" G/B\r", true}, {"Hello", false}, {"Cadd9", false}, {"C5", false}};
    for (const auto& c : cases) {
        KaraokeChordList list;
        std::string syllable = c.syllable;
        EXPECT_EQ(ExtractChordsNoBrackets(model, syllable, list, 3300), c.taken) << c.syllable;
        // A syllable that is taken is emptied completely, while a refused one keeps its text and
        // adds nothing to the list.
        EXPECT_EQ(syllable.empty(), c.taken) << c.syllable;
        EXPECT_EQ(list.size(), c.taken ? 1u : 0u) << c.syllable;
    }
}

TEST(ChordEvent, ChordTracksAreTextTracksOfChordNames)
{
    SongBuilder song;
    const char* chords[] = {"C", "G", "Am", "F", "C", "G7", "Dm", "E7", "Am", "F", "G", "C"};
    for (int i = 0; i < 12; ++i) song.text(1, 3072 + 192 * i, kTextKindText, chords[i]);
    for (int i = 0; i < 12; ++i) song.lyric(2, 3072 + 192 * i, i < 3 ? chords[i] : "la");
    song.note(0, 3072, 96, 0, 60, 100).build();

    // The last argument is the percentage of chord names required. Track 1 has 12 of 12, or 100,
    // and passes 95; track 2 has 3 of 12, or 25, which fails 95 but passes 5.
    EXPECT_TRUE(IsChordTrack(1, kTextKindText, 95));
    EXPECT_FALSE(IsChordTrack(2, kTextKindLyric, 95));
    EXPECT_TRUE(IsChordTrack(2, kTextKindLyric, 5)); // 3 of 12
    EXPECT_FALSE(IsChordTrack(2, kTextKindText, 5)); // no text cells of that kind

    CKaraokeModel model;
    KaraokeChordList list;
    ExtractChordTextEvents(model, 1, kTextKindText, list);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[5]->text, "G7");
    EXPECT_EQ(list[5]->tick, 3072 + 192 * 5);
}

TEST(ChordEvent, XFChordsComeFromMetaAndSysExCells)
{
    ASSERT_TRUE(EnsureSongStore());
    fndtest::TemporarySandbox sandbox;
    const std::string path = sandbox.documents() + "/xf.mid";
    smf::TrackBuilder track;
    track.Meta(0, 0x7F, {0x43, 0x7B, 0x01, 0x31, 0x13, 0x33, 0x22})  // C7/E
        .SysEx(96, {0x43, 0x7E, 0x02, 0x37, 0x08, 0x7F, 0x00})      // Bm
        .Meta(96, 0x7F, {0x43, 0x7B, 0x01, 0x31, 0x22, 0x7F, 0x00})  // no such chord type
        .NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
    // The file has 96 ticks per quarter note and the song store 192, so the delta of 96 before the
    // second chord becomes 192 ticks after the song start at 3072.
    ASSERT_TRUE(smf::FileBuilder(0, 96).Track(track).WriteTo(path));
    ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true));

    NamingOptions german(1, 0, 1, 1, 1);
    CKaraokeModel model;
    KaraokeChordList list;
    // Both functions are offered every cell, notes included, and skip what is not theirs.
    // Otherwise the list would hold more than the two chords expected below.
    for (EventCell* cell = gSongStore->slots[0].tracks[0].first; !IsEndCell(cell); cell = NextEvent(cell)) {
        AddXFChordFromMeta(model, cell, list);
        AddXFChordFromSysEx(model, cell, list);
    }
    // Stored with B so that they stay chords; shown with H under German H.
    EXPECT_EQ(Texts(list), (std::vector<std::string>{"C7/E", "Bm"}));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->tick, 3072);
    EXPECT_EQ(list[1]->tick, 3072 + 192);
    EXPECT_EQ(ChordDisplayText(*list[1], 0), "Hm");
}

} // namespace
