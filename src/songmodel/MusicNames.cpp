/*
 * Turns pitch classes, key signatures and General MIDI drum numbers into text, and note names back
 * into numbers. Spelling goes through the circle of fifths: a key's sharps give its tonic, the
 * moved tonic picks a table row, and the name found there is adjusted to the gChord settings.
 * Those settings are plain globals read on each call, so a change affects the next name asked for.
 * The lookups rely on PitchClass folding any integer, negative ones too, into 0..11.
 */
#include "songmodel/MusicNames.h"

#include <algorithm>
#include <cctype>

uint8_t gChordUseGermanH = 1;
uint8_t gChordUseDoReMi = 0;
uint8_t gChordAutoDetectOn = 1;
uint8_t gChordPreferFlats = 1;
uint8_t gChordSimplifyEnharmonics = 1;

namespace {

// Pitch classes 0-11 named for a tonic at each place on the circle of fifths
// (-6 .. 6): the accidentals of that key's scale, the rest as it reads best.
constexpr const char* kNoteNames[13][12] = {
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"}, // -6
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"}, // -5
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"}, // -4
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "Cb"}, // -3
    {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"},  // -2
    {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},  // -1
    {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"},  //  0
    {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B"},  //  1
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "Bb", "B"},  //  2
    {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"},  //  3
    {"C", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"}, //  4
    {"B#", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"}, //  5
    {"B#", "C#", "D", "D#", "E", "E#", "F#", "G", "G#", "A", "A#", "B"}, //  6
};

// The four key tables are indexed by the number of accidentals, 0..7; entry 0 is the same key in
// the sharp and the flat table.
constexpr const char* kMajorSharpKeys[8] = {"C", "G", "D", "A", "E", "B", "F#", "C#"};
constexpr const char* kMajorFlatKeys[8] = {"C", "F", "Bb", "Eb", "Ab", "Db", "Gb", "Cb"};
constexpr const char* kMinorSharpKeys[8] = {"Am", "Em", "Bm", "F#m", "C#m", "G#m", "D#m", "A#m"};
constexpr const char* kMinorFlatKeys[8] = {"Am", "Dm", "Gm", "Cm", "Fm", "Bbm", "Ebm", "Abm"};

constexpr int kFirstDrumNote = 35;
constexpr const char* kGMDrumNoteNames[] = {
    "Acoustic Bass Drum", "Bass Drum 1",   "Side Stick",     "Acoustic Snare", "Hand Clap",
    "Electric Snare",     "Low Floor Tom", "Closed Hi Hat",  "High Floor Tom", "Pedal Hi-Hat",
    "Low Tom",            "Open Hi-Hat",   "Low-Mid Tom",    "Hi Mid Tom",     "Crash Cymbal 1",
    "High Tom",           "Ride Cymbal 1", "Chinese Cymbal", "Ride Bell",      "Tambourine",
    "Splash Cymbal",      "Cowbell",       "Crash Cymbal 2", "Vibraslap",      "Ride Cymbal 2",
    "Hi Bongo",           "Low Bongo",     "Mute Hi Conga",  "Open Hi Conga",  "Low Conga",
    "High Timbale",       "Low Timbale",   "High Agogo",     "Low Agogo",      "Cabasa",
    "Maracas",            "Short Whistle", "Long Whistle",   "Short Guiro",    "Long Guiro",
    "Claves",             "Hi Wood Block", "Low Wood Block", "Mute Cuica",     "Open Cuica",
    "Mute Triangle",      "Open Triangle",
};
constexpr int kDrumNoteCount = int(sizeof kGMDrumNoteNames / sizeof kGMDrumNoteNames[0]);

// The position is the kit index. The two functions that use this table repeat its size as
// literals, so a new kit means changing them too.
constexpr int kDrumKitPrograms[10] = {0, 8, 16, 24, 25, 32, 40, 48, 56, 127};

} // namespace

int TonicOfKey(int sharps) { return PitchClass(7 * sharps); }

int FifthsOfPitchClass(int pitchClass, bool preferFlats)
{
    // Seven is its own inverse modulo 12, so the multiplication that turns fifths into a pitch
    // class also turns it back: F is 5, 35 folds to 11, and 11 - 12 gives -1, one flat.
    int fifths = PitchClass(7 * pitchClass);
    if (fifths == 6) return preferFlats ? -6 : 6;
    return fifths >= 7 ? fifths - 12 : fifths;
}

std::string SimplifyNoteName(std::string_view name)
{
    // A view until the end: assigning literals to a std::string here sets
    // off a false -Wrestrict inside libstdc++ in GCC 12 optimised builds.
    std::string_view result = name;
    if (gChordSimplifyEnharmonics) {
        if (name == "Fb") result = "E";
        else if (name == "B#") result = "C";
        else if (name == "E#") result = "F";
        else if (name == "Cb") result = gChordUseGermanH ? "H" : "B";
    }
    // Compares the whole name, so "Bb" stays "Bb"; it applies even with simplification off.
    if (gChordUseGermanH && result == "B") result = "H";
    return std::string(result);
}

std::string SpellNote(MusicKey key, int pitchClass, int semitones)
{
    // C major moved by 3 has tonic 3, hence row -3; pitch class 5 then becomes 8 and reads "Ab".
    // Adding 6 maps rows -6..6 to table indexes 0..12.
    int row = FifthsOfPitchClass(TonicOfKey(key.sharps) + semitones, gChordPreferFlats != 0);
    return SimplifyNoteName(kNoteNames[row + 6][PitchClass(pitchClass + semitones)]);
}

std::string PitchClassName(int pitchClass, bool flats)
{
    static constexpr const char* kSharpNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    static constexpr const char* kFlatNames[12] = {"C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"};
    int pc = PitchClass(pitchClass);
    if (pc == 11 && gChordUseGermanH) return "H";
    return flats ? kFlatNames[pc] : kSharpNames[pc];
}

// An empty name or an unknown first letter reads as C. Both B and H mean 11, so names written with
// either setting can be read back.
int NoteNamePitchClass(std::string_view name)
{
    if (name.empty()) return 0;
    int pc = 0;
    switch (name[0]) {
    case 'A': pc = 9; break;
    case 'B': pc = 11; break;
    case 'C': pc = 0; break;
    case 'D': pc = 2; break;
    case 'E': pc = 4; break;
    case 'F': pc = 5; break;
    case 'G': pc = 7; break;
    case 'H': pc = 11; break;
    default: pc = 0; break;
    }
    // Only the second character counts as an accidental, so "Am" gives 9. The result may leave the
    // octave until it is folded: "Cb" is -1 and becomes 11, "B#" is 12 and becomes 0.
    if (name.size() > 1) {
        if (name[1] == 'b') --pc;
        else if (name[1] == '#') ++pc;
    }
    return PitchClass(pc);
}

int NoteNameInterval(std::string_view from, std::string_view to)
{
    // Counts upward, 0..11: from G to C is 0 - 7 = -7, folded to 5.
    return PitchClass(NoteNamePitchClass(to) - NoteNamePitchClass(from));
}

const char* NoteLetters(bool withH) { return withH ? "ABCDEFGH" : "ABCDEFG"; }

const char* KeySignatureName(int sharps, int minor)
{
    // Keeps the index inside the eight-entry tables. The names ignore the German H setting.
    sharps = std::clamp(sharps, -7, 7);
    const bool isMinor = minor == 1;
    if (sharps >= 0) return isMinor ? kMinorSharpKeys[sharps] : kMajorSharpKeys[sharps];
    return isMinor ? kMinorFlatKeys[-sharps] : kMajorFlatKeys[-sharps];
}

const char* DrumNoteName(int note)
{
    if (note < kFirstDrumNote || note >= kFirstDrumNote + kDrumNoteCount) return "Undefined";
    return kGMDrumNoteNames[note - kFirstDrumNote];
}

int DrumKitIndexOfProgram(int program)
{
    for (int i = 0; i < 10; ++i)
        if (kDrumKitPrograms[i] == program) return i;
    return -1;
}

// Index 0 and any index out of range give program 0, so the -1 for an unlisted program turns into
// kit 0's program.
int DrumKitProgramOfIndex(int index) { return index >= 1 && index <= 9 ? kDrumKitPrograms[index] : 0; }

bool IsBlankString(std::string_view text)
{
    // The cast matters because isspace is undefined for negative values, which a signed char holds
    // for bytes above 127.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}
