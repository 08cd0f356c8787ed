/*
 * Gives the lyric and chord options their storage and starting values; a later write reaches a
 * karaoke model when ApplyLyricsSettings next copies them.
 */
#include "songmodel/LyricSettings.h"

// Constant initialisers set these before any global's constructor runs, whatever the file order.
uint8_t gShowMIDIMarkerEvents = 1;
int32_t gNumChordsPerLine = 4;
uint8_t gCollectChordEvents = 1;
uint8_t gDetectChordsWithinBrackets = 1;
uint8_t gDetectChordsNoBrackets = 1;
uint8_t gUseGermanHChordCharacter = 0;
uint8_t gEnharmonicChordSimplifications = 1;
uint8_t gPreferFlatChords = 1;
uint8_t gUseDoReMiChords = 0;
uint8_t gAutoDetectChords = 0;
uint8_t gAutoDetectUseSimpleChords = 1;
uint8_t gAutoDetectPreferEmbeddedChords = 1;
int32_t gAutoDetectChordResolution = 1;
uint8_t gAutoDetectUseAutomaticChordResolution = 1;
