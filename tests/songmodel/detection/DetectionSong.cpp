/*
 * Writes chord progressions as notes and reads back what detection makes of them. A test hands its
 * chords to WriteProgression, which fills a SongBuilder; after the test has called build(), Detect
 * runs on that song and flattens the list into tick and text pairs that compare and print plainly.
 * SetUp and TearDown bracket this, so the global naming switch leaves each test as it came.
 */
#include "DetectionSong.h"

#include "engine/MIDITimer.h"
#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/MusicNames.h"

ProgressionChord Major(int root, int32_t length) { return {root, root, {0, 4, 7}, length}; }
ProgressionChord Minor(int root, int32_t length) { return {root, root, {0, 3, 7}, length}; }
ProgressionChord Over(ProgressionChord chord, int bass)
{
    chord.bass = bass;
    return chord;
}

void WriteProgression(SongBuilder& song, const std::vector<ProgressionChord>& chords, bool withBass,
                      int harmonyProgram, int bassProgram)
{
    song.program(1, kSongStartTick, 0, harmonyProgram);
    if (withBass) song.program(2, kSongStartTick, 1, bassProgram);
    int32_t tick = kSongStartTick;
    for (const ProgressionChord& c : chords) {
        // The modulo folds every tone into 60 to 71, so some chords sound inverted: G major, root
        // 7, gives 67, 71 and 62.
        for (int interval : c.intervals) song.note(1, tick, c.length - 1, 0, 60 + (c.root + interval) % 12, 90);
        if (withBass) song.note(2, tick, c.length - 1, 1, 36 + c.bass, 100);
        tick += c.length;
    }
}

std::ostream& operator<<(std::ostream& out, const DetectedChord& chord)
{
    return out << "{" << chord.tick << " \"" << chord.text << "\"}";
}

void DetectionTest::SetUp()
{
    ASSERT_TRUE(EnsureSongStore());
    StopMIDITimer();
    // Chord names with B, not H.
    germanH_ = gChordUseGermanH;
    gChordUseGermanH = 0;
}

void DetectionTest::TearDown() { gChordUseGermanH = germanH_; }

std::vector<DetectedChord> DetectionTest::Detect(int resolution, bool automatic)
{
    analyser_.SetResolution(resolution);
    analyser_.SetAutomaticResolution(automatic);
    KaraokeChordList list;
    DetectChords(analyser_, list);
    std::vector<DetectedChord> chords;
    for (const auto& c : list) chords.push_back({c->tick, c->text});
    return chords;
}
