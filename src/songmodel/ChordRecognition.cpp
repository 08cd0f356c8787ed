#include "songmodel/ChordRecognition.h"

uint8_t gSimpleChordNames = 1;
PitchClassSet gCurrentChordSet;
PitchClassSet gPreviousChordSet;

void InitChordSets()
{
    gCurrentChordSet.clear();
    gPreviousChordSet.clear();
}
