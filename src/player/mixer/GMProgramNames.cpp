/*
 * Holds the fixed name tables for programs, program families and drum kits, and picks the name to
 * show for a channel. Melodic channels index the program table directly, while drum channels first
 * turn the program into a kit index and fall back to a numbered name.
 */
#include "player/mixer/GMProgramNames.h"

#include "songmodel/MusicNames.h"

#include <algorithm>

// Indexed by the zero-based program number, so the order is fixed. A missing entry would still
// compile: later names would move down and the last slot would be null.
const char* const gGMProgramShortNames[128] = {
    "Ac Gr Piano", "Br Ac Piano", "El Gr Piano", "Honky Piano", "El Piano 1", "El Piano 2", "Harpsichord",
    "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone", "Tubular Bells",
    "Dulcimer", "Draw Organ", "Perc Organ", "Rock Organ", "Church Organ", "Reed Organ", "Accordion", "Harmonica",
    "Tango Acordion", "Ac Guit Nyl", "Ac Guit Steel", "El Guit Jazz", "El Guit Clean", "El Guit Mute",
    "Overdr Guit", "Dist Guit", "Guit Harmonics", "Ac Bass", "El Bass Fing", "El Bass Pick", "Fretless Bass",
    "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2", "Violin", "Viola", "Cello", "Contrabass",
    "Trem Strings", "Pizz Strings", "Orch Harp", "Timpani", "String Ens 1", "String Ens 2", "Syn String 1",
    "Syn String 2", "Choir Aahs", "Voice Oohs", "Synth Voice", "Orch Hit", "Trumpet", "Trombone", "Tuba",
    "Muted Trpt", "French Horn", "Brass Section", "SynthBrass 1", "SynthBrass 2", "Soprano Sax", "Alto Sax",
    "Tenor Sax", "Baritone Sax", "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder",
    "Pan Flute", "Blown Bottle", "Shakuhachi", "Whistle", "Ocarina", "Lead 1 square", "Lead 2 sawtooth",
    "Lead 3 calliope", "Lead 4 chiff", "Lead 5 charang", "Lead 6 voice", "Lead 7 fifths", "Lead 8 bass+lead",
    "Pad 1 new age", "Pad 2 warm", "Pad 3 polysynth", "Pad 4 choir", "Pad 5 bowed", "Pad 6 metallic",
    "Pad 7 halo", "Pad 8 sweep", "FX 1 rain", "FX 2 soundtrack", "FX 3 crystal", "FX 4 atmosphere",
    "FX 5 brightness", "FX 6 goblins", "FX 7 echoes", "FX 8 sci-fi", "Sitar", "Banjo", "Shamisen", "Koto",
    "Kalimba", "Bag pipe", "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum",
    "Melodic Tom", "Synth Drum", "Reverse Cymbal", "Guit Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot",
};

// Indexed by program / 8: program 40, Violin, gives 5, Strings.
const char* const gGMProgramFamilyNames[16] = {
    "Piano", "Cromatic Perc", "Organ", "Guitar", "Bass", "Strings", "Ensemble", "Brass",
    "Reed", "Pipe", "Synth Lead", "Synth Pad", "Synth Effects", "Ethnic", "Percussive", "Sound Effects",
};

// Indexed by the result of DrumKitIndexOfProgram, not by program number, so the order here and the
// indexes it returns must change together.
const char* const gGMDrumKitNames[10] = {
    "Standard", "Room", "Power", "Electronic", "TR-808", "Jazz", "Brush", "Orchestra", "Sound FX", "CM-64",
};

std::string ProgramDisplayName(int program, bool drumChannel)
{
    // Must come before the lookup, as it keeps the index inside the 128 entries: 200 becomes 127
    // and -1 becomes 0.
    program = std::clamp(program, 0, 127);
    if (!drumChannel) return gGMProgramShortNames[program];
    int kit = DrumKitIndexOfProgram(program);
    // A negative index means that the program is no kit; program 5 would then read "Program 6".
    if (kit >= 0) return gGMDrumKitNames[kit];
    return "Program " + std::to_string(program + 1);
}
