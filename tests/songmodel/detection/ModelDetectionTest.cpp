// The karaoke model asks for detected chords where the song has none of its
// own, or where the settings put detection first.

#include "DetectionSong.h"

#include "songmodel/ChordEvent.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/LyricSettings.h"

namespace {

constexpr int C = 0, E = 4, F = 5, G = 7, B = 11;

class ModelDetectionTest : public DetectionTest {
protected:
    void SetUp() override
    {
        DetectionTest::SetUp();
        // The values go in by position, so their order has to match the fields of Saved: the five
        // switches first, the resolution last. The base SetUp has run by now, and TearDown undoes
        // the two steps in reverse.
        saved_ = {gCollectChordEvents, gAutoDetectChords, gAutoDetectPreferEmbeddedChords,
                  gAutoDetectUseAutomaticChordResolution, gUseGermanHChordCharacter, gAutoDetectChordResolution};
        // Detection is on at a fixed resolution of 1. The preference for embedded chords is saved
        // but not set here, so a test whose song carries chord messages has to choose it before
        // applying the settings.
        gCollectChordEvents = 1;
        gAutoDetectChords = 1;
        gAutoDetectUseAutomaticChordResolution = 0;
        gAutoDetectChordResolution = 1;
        gUseGermanHChordCharacter = 0;
    }
    void TearDown() override
    {
        gCollectChordEvents = saved_.collect;
        gAutoDetectChords = saved_.detect;
        gAutoDetectPreferEmbeddedChords = saved_.preferEmbedded;
        gAutoDetectUseAutomaticChordResolution = saved_.automatic;
        gUseGermanHChordCharacter = saved_.germanH;
        gAutoDetectChordResolution = saved_.resolution;
        DetectionTest::TearDown();
    }

    // The real chords of the model's chord rows (placeholders left out).
    std::vector<DetectedChord> ChordRows()
    {
        std::vector<DetectedChord> chords;
        for (const auto& c : model_.chords) {
            if (c->isChord) chords.push_back({c->tick, c->text});
        }
        return chords;
    }

    struct Saved {
        uint8_t collect, detect, preferEmbedded, automatic, germanH;
        int32_t resolution;
    } saved_{};
    CKaraokeModel model_;
};

// A karaoke chord message naming the chord at the tick.
std::vector<uint8_t> ChordSysEx(const std::string& name)
{
    // The sixth byte is the message type, 1 for a chord; the name follows as plain bytes and 0xF7
    // closes the message. "Am" makes nine bytes in all.
    std::vector<uint8_t> bytes{0xF0, 0x00, 0x20, 0x24, 0x00, 0x01};
    for (char c : name) bytes.push_back(uint8_t(c));
    bytes.push_back(0xF7);
    return bytes;
}

TEST_F(ModelDetectionTest, SongWithoutChordsGetsDetectedChordRows)
{
    SongBuilder song;
    WriteProgression(song, {Major(C), Major(F), Major(G), Major(C)});
    song.build();
    ApplyLyricsSettings(model_);
    EXPECT_EQ(model_.chordsFromFile, 0);
    EXPECT_EQ(ChordRows(), (std::vector<DetectedChord>{{Bar(1), "C"}, {Bar(2), "F"}, {Bar(3), "G"}, {Bar(4), "C"}}));

    // The model still holds the four detected rows, so applying the settings again also proves
    // that old rows are cleared when detection is off.
    gAutoDetectChords = 0;
    ApplyLyricsSettings(model_);
    EXPECT_TRUE(model_.chords.empty());
}

// With German note names on, a detected B chord shows as "H" and moves with
// the transposition like every other chord: it is stored as "B".
TEST_F(ModelDetectionTest, DetectedBChordsTransposeWithGermanNames)
{
    gUseGermanHChordCharacter = 1;
    SongBuilder song;
    // The third chord has B only in the bass, so the German spelling and the transposition are
    // tested after the slash as well as on a root.
    WriteProgression(song, {Major(E), Major(B), Over(Major(E), B), Major(E)});
    song.build();
    ApplyLyricsSettings(model_);
    ASSERT_EQ(ChordRows(), (std::vector<DetectedChord>{{Bar(1), "E"}, {Bar(2), "B"}, {Bar(3), "E/B"}, {Bar(4), "E"}}));
    std::vector<std::string> shown, transposed;
    for (const auto& c : model_.chords) {
        if (!c->isChord) continue;
        shown.push_back(ChordDisplayText(*c, 0));
        // Two semitones up, E becomes F# and B becomes C#. The stored text stays as it is; the
        // spelling and the shift are worked out for display.
        transposed.push_back(ChordDisplayText(*c, 2));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"E", "H", "E/H", "E"}));
    EXPECT_EQ(transposed, (std::vector<std::string>{"F#", "C#", "F#/C#", "F#"}));
}

TEST_F(ModelDetectionTest, PreferEmbeddedDecidesBetweenFileAndDetectedChords)
{
    SongBuilder song;
    WriteProgression(song, {Major(C), Major(F), Major(G), Major(C)});
    // The embedded names disagree with the notes played and stand in bars 1 and 3 only. The rows
    // therefore show which source was used, and a mix of both would show up as extra rows in bars
    // 2 and 4.
    song.sysEx(3, Bar(1), ChordSysEx("Am")).sysEx(3, Bar(3), ChordSysEx("Dm"));
    song.build();

    gAutoDetectPreferEmbeddedChords = 1;
    ApplyLyricsSettings(model_);
    EXPECT_EQ(model_.chordsFromFile, 1);
    EXPECT_EQ(ChordRows(), (std::vector<DetectedChord>{{Bar(1), "Am"}, {Bar(3), "Dm"}}));

    gAutoDetectPreferEmbeddedChords = 0;
    ApplyLyricsSettings(model_);
    EXPECT_EQ(model_.chordsFromFile, 0);
    EXPECT_EQ(ChordRows(), (std::vector<DetectedChord>{{Bar(1), "C"}, {Bar(2), "F"}, {Bar(3), "G"}, {Bar(4), "C"}}));
}

}  // namespace
