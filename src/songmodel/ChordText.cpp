/*
 * Tells chord names from lyrics, transposes and respells chord texts, and builds chord names from
 * XF bytes. IsChordText strips spaces and brackets and leaves the verdict to IsChordSymbol.
 * TransposeChordText spells the root first, asks ChordPrefersSharps about the result and spells
 * the bass to match, with ApplyDoReMiNames as the last step. The text tests depend on their
 * argument alone, while transposing also reads the global chord options.
 */
#include "songmodel/ChordText.h"

#include "songmodel/MusicNames.h"

#include <array>

namespace {

bool IsNoteLetter(char c) { return c >= 'A' && c <= 'G'; }

bool Contains(std::string_view text, std::string_view part, size_t from = 0)
{
    return text.find(part, from) != std::string_view::npos;
}

// The first occurrence of `part` begins at one of the given positions.
bool FirstFoundAt(std::string_view text, std::string_view part, size_t low, size_t high)
{
    // Just the first occurrence counts; a later one inside the range is not looked for.
    size_t at = text.find(part);
    return at != std::string_view::npos && at >= low && at <= high;
}

bool IsBracketed(std::string_view text)
{
    if (text.size() < 2) return false;
    char open = text.front(), close = text.back();
    return (open == '[' && close == ']') || (open == '(' && close == ')');
}

std::string WithoutLineBreaksAndSpaces(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '\r' && c != '\n' && c != ' ') out += c;
    return out;
}

// Indexed by the XF chord type, so the order must not change. A missing entry would leave a null
// pointer at the end of the array, which must not be appended to a string.
constexpr std::array<const char*, kXFChordTypeCount> kXFChordSuffixes = {
    "",      "6",       "maj7",    "maj7#11", "add9", "maj9", "6/9",  "aug",  "m",       "m6",   "m7",   "m7b5",
    "madd9", "m9",      "m7add11", "min(M7)", "min(M9)", "dim", "dim7", "7",  "7sus4",   "7b5",  "9",    "7#11",
    "13",    "7b9",     "7b13",    "7#9",     "maj7aug", "7aug", "1+8", "1+5", "sus4",   "1+2+5",
};

} // namespace

// The tests are alternatives, and the first that matches accepts the text. Without a match the
// text is no chord, so a plain word such as "Gehen" is refused.
bool IsChordSymbol(std::string_view t)
{
    if (t.empty() || !IsNoteLetter(t[0])) return false;
    // A closing bracket at the end is refused, so callers unwrap "[Am]" first, as IsChordText
    // does.
    if (t.back() == ']' || t.back() == ')') return false;
    const size_t n = t.size();
    if (n == 1) return true;
    if (t[1] == 'b' || t[1] == '#') return true;
    if (Contains(t, "7", 1) || Contains(t, "9", 1)) return true;
    // Position 1 covers "C6", position 2 covers "Am6".
    if (size_t six = t.find('6', 1); six == 1 || six == 2) return true;
    if (n == 2 && t[1] == 'm') return true;
    if (n == 4) {
        std::string_view quality = t.substr(1, 3);
        if (quality == "min" || quality == "maj" || quality == "dim") return true;
    }
    if (Contains(t, "11", 1) || Contains(t, "13", 1)) return true;
    if (Contains(t, "sus", 1) || Contains(t, "aug", 1)) return true;
    // The bass must end the text: "C/E" has its slash at 1 and length 3, "C/F#" has length 4.
    if (size_t slash = t.find('/', 1); slash != std::string_view::npos && slash + 1 < n && IsNoteLetter(t[slash + 1])) {
        if (n == slash + 2) return true;
        if (n == slash + 3 && (t[slash + 2] == '#' || t[slash + 2] == 'b')) return true;
    }
    return false;
}

bool IsChordText(std::string_view text)
{
    std::string t = WithoutLineBreaksAndSpaces(text);
    if (t.size() >= 2 && t[0] == '%') return true;
    if (t.size() >= 3 && IsBracketed(t)) return IsChordSymbol(std::string_view(t).substr(1, t.size() - 2));
    return IsChordSymbol(t);
}

// False is the chord-like answer. "Am7" consists of chord characters and gives false; "Hello" has
// letters outside the set and gives true.
bool LooksLikeChordText(std::string_view text)
{
    static constexpr std::string_view kChordCharacters = "ABCDEFGb#majin1345679/ \r\n%";
    if (text.find_first_not_of(kChordCharacters) == std::string_view::npos) return false;
    if (text.size() < 3) return true;
    // The letters of "dim", "aug" and "sus" are not all in the character set, so these names are
    // caught by position, leaving room for an accidental: "Cdim" has it at 1, "C#dim" at 2.
    if (FirstFoundAt(text, "dim", 1, 2)) return false;
    if (FirstFoundAt(text, "aug", 1, 3) || FirstFoundAt(text, "sus", 1, 3)) return false;
    return true;
}

bool ChordPrefersSharps(std::string_view text)
{
    std::string_view t = text.substr(0, text.find('/'));
    if (Contains(t, "#")) return true;
    if (Contains(t, "b")) return false;
    const bool rootIsF = !t.empty() && t[0] == 'F';
    if (t.size() == 1) return !rootIsF;
    // Has to come before the minor test: "Cmaj7" also has an "m" in second place and would
    // otherwise be taken for C minor, which prefers flats.
    if (t.size() >= 3 && (Contains(t, "a") || Contains(t, "sus"))) return !rootIsF;
    if (t.size() >= 2 && t[1] == 'm') {
        switch (t[0]) {
        case 'A': case 'B': case 'E': case 'H': return true;
        case 'C': case 'D': case 'F': case 'G': return false;
        default: break;
        }
    }
    return !rootIsF;
}

void ApplyDoReMiNames(std::string& text)
{
    static constexpr const char* kSyllables[8] = {"La", "Si", "Do", "Re", "Mi", "Fa", "Sol", "Si"}; // A-H
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c >= 'A' && c <= 'H') {
            std::string_view syllable = kSyllables[c - 'A'];
            text.replace(i, 1, syllable);
            // Stepping over the whole syllable keeps its own capital from being replaced again, as
            // the "D" of "Do" would be. "Am/C" becomes "Lam/Do".
            i += syllable.size();
        } else {
            ++i;
        }
    }
}

std::string TransposeChordText(std::string_view text, MusicKey key, int semitones)
{
    // Even without a shift, these options can call for a new spelling, so the text is returned
    // untouched only when all are off.
    if (semitones == 0 && !gChordUseGermanH && !gChordUseDoReMi && !gChordAutoDetectOn) return std::string(text);
    std::string t(text);
    bool rootSeen = false, sharps = true;
    for (size_t i = 0; i < t.size();) {
        if (!IsNoteLetter(t[i])) {
            ++i;
            continue;
        }
        size_t length = (i + 1 < t.size() && (t[i + 1] == 'b' || t[i + 1] == '#')) ? 2 : 1;
        int pc = NoteNamePitchClass(std::string_view(t).substr(i, length));
        std::string name = SpellNote(key, pc, semitones);
        // The first note letter is the root; later ones are respelled with the root's choice of
        // sharps or flats. A root that becomes "Eb" gives a bass in flats.
        if (rootSeen) {
            name = PitchClassName(NoteNamePitchClass(name), !sharps);
            t.replace(i, length, name);
        } else {
            t.replace(i, length, name);
            // Judged after the replacement, so the new root decides and not the old one.
            sharps = ChordPrefersSharps(t);
            rootSeen = true;
        }
        // The new name may be longer or shorter than the old one, so the step follows the new
        // length.
        i += name.size();
    }
    // Has to wait until the loop is done, because the loop finds notes by their letters.
    if (gChordUseDoReMi) ApplyDoReMiNames(t);
    return t;
}

std::string XFNoteName(uint8_t note, bool germanH)
{
    if (note == 0) return {};
    static constexpr const char* kLetters[8] = {"?", "C", "D", "E", "F", "G", "A", "B"};
    const int letter = note & 0x0F;
    if (letter > 7) return {};
    std::string name = kLetters[letter];
    // Bit 7 is ignored, and values other than 2 and 4 add no sign: 0x31 gives "C", 0x21 "Cb" and
    // 0x41 "C#".
    const int accidental = (note >> 4) & 0x07;
    if (accidental == 2) name += 'b';
    else if (accidental == 4) name += '#';
    // B flat keeps its letter: 0x27 stays "Bb" while 0x37 becomes "H".
    if (germanH && name[0] == 'B' && accidental != 2) name[0] = 'H';
    return name;
}

std::string XFNoteName(uint8_t note) { return XFNoteName(note, gChordUseGermanH != 0); }

std::string XFChordText(uint8_t root, uint8_t type, bool germanH)
{
    std::string rootName = XFNoteName(root, germanH);
    // An unknown type or an unreadable root gives the empty text, which the bass form passes on.
    if (type >= kXFChordTypeCount || rootName.empty()) return {};
    return rootName + kXFChordSuffixes[type];
}

std::string XFChordText(uint8_t root, uint8_t type, uint8_t bass, uint8_t bassType, bool germanH)
{
    std::string text = XFChordText(root, type, germanH);
    if (text.empty() || bass == 127) return text;
    std::string bassName = XFNoteName(bass, germanH);
    if (bassName.empty()) return text;
    // A bass type outside the table means a plain bass note: C major over 0x33 gives "C/E". A
    // known type makes the bass a chord of its own, as in "C/Cm". Either is left out when it would
    // merely repeat the chord.
    if (bassType >= kXFChordTypeCount) {
        if (bassName != XFNoteName(root, germanH)) text += "/" + bassName;
    } else {
        std::string bassChord = bassName + kXFChordSuffixes[bassType];
        if (bassChord != text) text += "/" + bassChord;
    }
    return text;
}
