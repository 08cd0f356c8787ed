#include "songmodel/ChordAnalyser.h"

#include "songmodel/ChordRecognition.h"

ChordAnalyser::ChordAnalyser()
{
    generator.SetResolution(4);
    generator.SetAutomaticResolution(true);
    SetSimpleChordNames(true);
}

void ChordAnalyser::SetSimpleChordNames(bool on)
{
    gSimpleChordNames = on ? 1 : 0;
}
