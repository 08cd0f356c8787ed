/*
 * Sets up the chord analyser and empties its working state between runs. The generator is left out
 * of Clear, so its resolution settings outlast a run.
 */
#include "songmodel/ChordAnalyser.h"

#include "songmodel/ChordRecognition.h"

ChordAnalyser::ChordAnalyser()
{
    Clear();
    generator.SetResolution(4);
    generator.SetAutomaticResolution(true);
    SetSimpleChordNames(true);
}

void ChordAnalyser::SetSimpleChordNames(bool on)
{
    // The flag is global: constructing another analyser turns simple names on again for existing
    // ones too.
    gSimpleChordNames = on ? 1 : 0;
}

void ChordAnalyser::Clear()
{
    octaveShare.fill(0.0f);
    slices.clear();
    for (auto& n : notes) n.clear();
    timers.fill(PitchClassTimer{});
    struck.fill(0);
    for (auto& s : pitchSets) s.reset();
    for (auto& p : pitchLists) p.clear();
    for (auto& b : onsetBars) b.clear();
    roles.fill(kRoleNone);
    for (auto& b : bendBars) b.clear();
    programs.fill(-1);
    pedalDownTick.fill(0);
    bendSemitones.fill(0);
    parameters.fill(RegisteredParameter{});
}
