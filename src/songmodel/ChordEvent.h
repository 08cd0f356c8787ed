#pragma once

#include "songmodel/EventCell.h"
#include "songmodel/KaraokeEvents.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/MusicKey.h"

#include <cstdint>
#include <string>

// A chord row entry of the lyrics views: the chord text, where it stands and
// the key in force there, so that it can be respelled when transposed.
class CKaraokeChordEvent : public CKaraokeEvent {
public:
    // Unless literal, the text is cleaned and tested for a chord at once.
    CKaraokeChordEvent(std::string text, int32_t tick, MusicKey key, bool literal);

    void CleanText();

    uint8_t isChord = 0;  // the cleaned text starts with a note letter A-G
    uint8_t literal = 0;  // shown as it stands: never cleaned, transposed or respelled
    MusicKey key;
};

// The text a lyrics view shows for the chord at the current transposition.
std::string ChordDisplayText(const CKaraokeChordEvent& event, int semitones);
std::string TransposeChordText(const CKaraokeChordEvent& event, int semitones);

// The equality of the chord list's de-duplication: a chord repeated within
// its bar, any other event repeated at the same tick. An empty text is never
// equal to anything.
bool KaraokeEventsEqual(const CKaraokeEvent& a, const CKaraokeEvent& b);

// The key signature of slot 0 in force at the tick; C major before the first.
MusicKey KeyAtTick(int32_t tick);

// Whether more than `percent` percent of a track's non-empty text cells of the
// given kinds (text cell aux bits) are chord names; it needs more than 2
// chords among more than 10 texts.
bool IsChordTrack(int track, uint8_t kinds, int percent);

// Extractors. Each makes chord events with the key at their tick and appends
// the ones that are chords to `list` (the model's chord list).
void ExtractChordTextEvents(CKaraokeModel& model, int track, uint8_t kinds, KaraokeChordList& list);
// The whole syllable as one chord; on success the syllable is emptied.
bool ExtractChordsNoBrackets(CKaraokeModel& model, std::string& lyric, KaraokeChordList& list, int32_t tick);
// Bracketed chords cut out of the syllable, "la[C]la" leaving "la la".
void ExtractChordsInBrackets(CKaraokeModel& model, std::string& lyric, KaraokeChordList& list, int32_t tick);
void AddXFChordFromMeta(CKaraokeModel& model, EventCell* cell, KaraokeChordList& list);
void AddXFChordFromSysEx(CKaraokeModel& model, EventCell* cell, KaraokeChordList& list);
