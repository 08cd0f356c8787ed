#pragma once

#include <cstdint>

// The lyric and chord options that the karaoke model reads. The settings
// screens write them (and persist them); ApplyLyricsSettings copies them into
// the model. Initial values are the registered defaults.
extern uint8_t gShowMIDIMarkerEvents;
extern int32_t gNumChordsPerLine;
extern uint8_t gCollectChordEvents;
extern uint8_t gDetectChordsWithinBrackets;
extern uint8_t gDetectChordsNoBrackets;
extern uint8_t gUseGermanHChordCharacter;
extern uint8_t gEnharmonicChordSimplifications;
extern uint8_t gPreferFlatChords;
extern uint8_t gUseDoReMiChords;
extern uint8_t gAutoDetectChords;
extern uint8_t gAutoDetectUseSimpleChords;
extern uint8_t gAutoDetectPreferEmbeddedChords;
extern int32_t gAutoDetectChordResolution;
extern uint8_t gAutoDetectUseAutomaticChordResolution;
