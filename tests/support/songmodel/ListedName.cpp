/*
 * Asks the quick scan for the name alone and returns a copy of the local buffer it fills.
 */
#include "support/songmodel/ListedName.h"

#include "songmodel/MidiFileProbe.h"

std::string ListedSequenceName(const std::string& path)
{
    char name[100] = {};
    MidiFileInfo info;
    info.requested = kMidiInfoName;
    info.name = name;
    info.nameSize = sizeof name;
    return ScanMidiFileInfo(path.c_str(), info) && (info.found & kMidiInfoName) ? name : "";
}
