#pragma once

#include <cstdint>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/SongTime.h"

// Chord detection from the notes of slot 0, for songs without chords of
// their own. Main thread only; the song is only read.

// Appends the detected chords to `chords` (the karaoke model's chord list).
void DetectChords(ChordAnalyser& analyser, KaraokeChordList& chords);

// The song end as the player holds it; kMaxSongTick while none is set.
int32_t DetectionSongEndTick();
// The bar of the song end minus 1; 0 while no song end is set.
int SongBarCount();
// The bars from the first note's bar to the song end's; 0 without a song end
// or when the song ends in bar 1.
int BarsFromFirstNote();

// The bar of a tick (bar 1 starts at 3072).
inline int BarNumber(int32_t tick) { return BarOfTick(tick, nullptr, nullptr); }
