#pragma once
// Synthetic songs for chord detection: chords as a piano plays them and a
// bass line under them, written straight into slot 0.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/TimeBase.h"
#include "support/songmodel/SongBuilder.h"

// A chord of the progression: the bass pitch class, the chord's pitch
// classes from its root, and how long it lasts in ticks.
struct ProgressionChord {
    int bass;          // pitch class
    int root;          // pitch class
    std::vector<int> intervals;
    int32_t length;
};

// Major and minor triads on a pitch class, one bar of 4/4 long.
ProgressionChord Major(int root, int32_t length = kTicksPerWhole);
ProgressionChord Minor(int root, int32_t length = kTicksPerWhole);
ProgressionChord Over(ProgressionChord chord, int bass);

// Writes the progression from tick 3072 on: block chords on channel 0
// (track 1, around middle C) and, unless withBass is false, one bass note per
// chord on channel 1 (track 2). Notes end a tick early, as played, so the
// song ends with its last bar.
void WriteProgression(SongBuilder& song, const std::vector<ProgressionChord>& chords, bool withBass = true,
                      int harmonyProgram = 0, int bassProgram = 33);

struct DetectedChord {
    int32_t tick;
    std::string text;
    bool operator==(const DetectedChord&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DetectedChord& chord);

// The store with the timer thread stopped, and an analyser as the karaoke
// model makes it.
class DetectionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs detection at the resolution on the song built last.
    std::vector<DetectedChord> Detect(int resolution, bool automatic = false);

    ChordAnalyser analyser_;
    uint8_t germanH_ = 0;
};

inline int32_t Bar(int bar) { return kSongStartTick + (bar - 1) * kTicksPerWhole; }
