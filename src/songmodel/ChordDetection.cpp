/*
 * Runs chord detection and measures the song in bars for it. AnalyseChannelRoles fills the
 * analyser, BuildChordTrack turns that into chords, and the analyser is then emptied, even when no
 * song was there to analyse.
 */
#include "songmodel/ChordDetection.h"

#include "engine/PlayerState.h"
#include "songmodel/ChannelRoles.h"
#include "songmodel/ChordTrackBuilder.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

void DetectChords(ChordAnalyser& analyser, KaraokeChordList& chords)
{
    if (gSongStore && gConductorLists) {
        AnalyseChannelRoles(analyser);
        BuildChordTrack(analyser.generator, analyser, chords);
    }
    analyser.Clear();
}

int32_t DetectionSongEndTick()
{
    const PlayerState* state = GetPlayerState();
    return state ? int32_t(state->songEnd) : kMaxSongTick;
}

int SongBarCount()
{
    const int32_t end = DetectionSongEndTick();
    if (end >= kMaxSongTick) return 0;
    return BarOfTick(end, nullptr, nullptr) - 1;
}

int BarsFromFirstNote()
{
    const int32_t end = DetectionSongEndTick();
    if (end >= kMaxSongTick) return 0;
    const int endBar = BarOfTick(end, nullptr, nullptr);
    if (endBar <= 1) return 0;
    // A first note in bar 3 and an end in bar 10 give 7; the end's own bar is not counted.
    return endBar - BarOfTick(FirstNoteTick(), nullptr, nullptr);
}
