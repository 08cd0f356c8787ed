/*
 * Names a set of pitch classes as a chord by testing intervals above a given root. RecognizeChord
 * adds the root to the set and branches on its size and on the triads it holds, then tries the
 * chord families in a fixed order until one gives a suffix. A family mostly asks whether the whole
 * set fits one scale and then looks at single intervals; the key's own chord for that root is the
 * last resort. Without a root, the guesses try each member as one. The previous call's notes are
 * kept in a global and influence one inversion rule, so the order of calls matters.
 */
#include "songmodel/ChordRecognition.h"

#include <algorithm>
#include <array>

#include "songmodel/MusicNames.h"

uint8_t gSimpleChordNames = 1;
// The notes of the latest call with a known root, as passed in, before the root is added to them.
PitchClassSet gCurrentChordSet;
PitchClassSet gPreviousChordSet;

// Forgets the remembered chords, so that the first chord of a new run is not compared with the
// last one of an earlier run.
void InitChordSets()
{
    gCurrentChordSet.clear();
    gPreviousChordSet.clear();
}

namespace {

using ScalePattern = std::array<bool, 12>;

constexpr ScalePattern MakeScale(std::initializer_list<int> intervals)
{
    ScalePattern p{};
    for (int i : intervals) p[size_t(i)] = true;
    return p;
}

constexpr ScalePattern kOctatonicScale = MakeScale({0, 2, 3, 5, 6, 8, 9, 11});  // whole-half diminished
constexpr ScalePattern kMelodicMinorScale = MakeScale({0, 2, 3, 5, 7, 9, 11});  // ascending
constexpr ScalePattern kMajorScale = MakeScale({0, 2, 4, 5, 7, 9, 11});

// The chord type a key implies for each root, by the root's distance above
// the tonic (for minor keys above the relative minor's tonic).
constexpr std::array<int, 12> kMajorKeyDegreeTypes = {2, 8, 0, 10, 0, 2, 6, 4, 10, 0, 10, 6};
// In A minor the root B lies 2 above the tonic, which gives type 6; with D and F in the set it is
// named "m7b5".
constexpr std::array<int, 12> kMinorKeyDegreeTypes = {0, 8, 6, 2, 10, 0, 10, 4, 2, 10, 5, 0};

// Counts the members that lie in the scale built on root. The families pass the set's own size as
// n, which demands that every member fits.
bool ScaleContainsSet(const ScalePattern& scale, PitchClassSet set, int root, int n)
{
    int inScale = 0;
    for (int x : set) inScale += scale[size_t(PitchClass(x - root))] ? 1 : 0;
    return inScale >= n;
}

// The tonic that the degree tables count from: the major tonic, or the
// relative minor's for a minor key.
int DegreeTonic(MusicKey key)
{
    // Each sharp moves the tonic up a fifth: one sharp gives 7 (G), and 3 below it is 4 (E) for
    // the minor key.
    int tonic = PitchClass(key.sharps * 7);
    return key.minor ? PitchClass(tonic - 3) : tonic;
}

bool Simple()
{
    return gSimpleChordNames != 0;
}

// hN of the family rules: interval N above the root is in the set.
struct Intervals {
    PitchClassSet set;
    int root;
    bool operator[](int n) const { return set.contains(root + n); }
};

// Copies the call's input set into gPreviousChordSet on every way out.
class PreviousChordSetUpdate {
public:
    explicit PreviousChordSetUpdate(PitchClassSet input) : mInput(input) {}
    // Runs after the suffix has been worked out, so InversionSuffix still sees the notes of the
    // call before.
    ~PreviousChordSetUpdate() { gPreviousChordSet = mInput; }
    PreviousChordSetUpdate(const PreviousChordSetUpdate&) = delete;
    PreviousChordSetUpdate& operator=(const PreviousChordSetUpdate&) = delete;

private:
    PitchClassSet mInput;
};

// Members in the order the guesses try them: second smallest first, the
// smallest last.
std::vector<uint8_t> GuessOrder(PitchClassSet set)
{
    std::vector<uint8_t> v = set.ToVector();
    // {0, 4, 7} is tried as 4, 7, 0. The guesses take the first member that fits, so this order
    // decides between several possible roots.
    if (!v.empty()) std::rotate(v.begin(), v.begin() + 1, v.end());
    return v;
}

// Two notes are ambiguous, so the key's own chord on the root goes first and the bare interval
// decides only when the key gives "?".
std::string RecognizeTwoNoteChord(PitchClassSet s, int root, MusicKey key)
{
    std::string degree = KeyDegreeChordSuffix(s, root, key);
    if (degree != "?") return degree;
    Intervals h{s, root};
    if (h[9]) return "//7";
    if (h[8]) return "//4";
    // A minor third on the leading note is read as the dominant chord over its third: B and D in C
    // major give "//4", which is G (11 - 4 = 7) with B in the bass.
    if (h[3]) return root == PitchClass(PitchClass(key.sharps * 7) - 1) ? "//4" : "m";
    if (h[4]) return "";
    return "?";
}

std::string RecognizeMajorTriadChord(PitchClassSet s, int root)
{
    if (s.size() == 3) return "";
    std::string text;
    // The return value marks the match, not the text: an empty text is a plain major chord and
    // must end the search here.
    if (MajorSuffix(text, s, root)) return text;
    if (text = DominantSuffix(s, root); !text.empty()) return text;
    if (text = LydianDominantSuffix(s, root); !text.empty()) return text;
    Intervals h{s, root};
    if (!h[10]) return "";
    if (h[1]) return "7b9";
    if (h[3]) return "7#9";
    return "7";
}

std::string RecognizeMinorTriadChord(PitchClassSet s, int root, MusicKey key)
{
    if (s.size() == 3) return "m";
    // All three suffixes are worked out before the loop starts; the first that is not empty wins,
    // so a plain minor reading comes before an inversion.
    for (std::string text : {MinorSuffix(s, root), MinorMajorSuffix(s, root), InversionSuffix(s, root, key)}) {
        if (!text.empty()) return text;
    }
    return "m";
}

std::string RecognizeOtherChord(PitchClassSet s, int root, MusicKey key)
{
    // Inversions go first because a later step would claim the same notes: E, G and C over E in C
    // major give "//4" here, but "m" from the key's own chord.
    std::string text = InversionSuffix(s, root, key);
    if (!text.empty()) return text;
    if (MajorSuffix(text, s, root)) return text;
    if (text = MinorSuffix(s, root); !text.empty()) return text;
    if (text = MinorMajorSuffix(s, root); !text.empty()) return text;
    if (text = DominantSuffix(s, root); !text.empty()) return text;
    if (text = LydianDominantSuffix(s, root); !text.empty()) return text;
    if (text = AlteredSuffix(s, root); !text.empty()) return text;
    if (text = HalfDiminishedSuffix(s, root); !text.empty()) return text;
    if (text = DiminishedSuffix(s, root); !text.empty()) return text;
    return KeyDegreeChordSuffix(s, root, key);
}

std::string RecognizeUnknownRoot(PitchClassSet set, MusicKey key)
{
    if (set.size() < 3) return "?";
    // Sevenths are tried before triads, since a triad guess ignores the remaining notes and would
    // hide the seventh. The "^" marks a full name, not a suffix.
    std::string guess = GuessSeventhChord(set, key);
    if (guess.empty()) guess = GuessTriadChord(set, key);
    return guess.empty() ? "?" : "^" + guess;
}

}  // namespace

std::string RecognizeChord(uint8_t root, PitchClassSet set, MusicKey key)
{
    // Returns before either chord-set global is written, so a guess leaves the remembered chord
    // untouched.
    if (root == kUnknownChordRoot) return RecognizeUnknownRoot(set, key);

    gCurrentChordSet = set;
    PreviousChordSetUpdate previous(set);

    // A root outside 0-11 (other than the unknown marker) is still read as a
    // pitch class, so the interval tests never index past the scale tables.
    int r = PitchClass(root);
    PitchClassSet s = set;
    // The root counts as a chord note even when it does not sound: {4, 7} over root 0 has three
    // members and is named as a major triad.
    s.insert(r);
    int d = s.size();
    if (d == 1) return "!";
    if (d == 0) return "?";
    if (d == 2) return RecognizeTwoNoteChord(s, r, key);

    // A set with both thirds and a fifth holds both triads. It goes to RecognizeOtherChord, as
    // does a set with neither.
    bool major = HasMajorTriad(s, r);
    bool minor = HasMinorTriad(s, r);
    if (major && !minor) return RecognizeMajorTriadChord(s, r);
    if (minor && !major) return RecognizeMinorTriadChord(s, r, key);
    return RecognizeOtherChord(s, r, key);
}

std::string ChordTypeSuffix(int type)
{
    bool simple = Simple();
    switch (type) {
    case 0: return "m";
    case 1: return simple ? "m" : "m7";
    case 2: return "";
    case 3: return simple ? "" : "maj7";
    case 4: return "";
    case 5: return "7";
    case 6: return "m7b5";
    case 7: return simple ? "sus4" : "7sus4";
    case 8: return "7";
    case 9: return simple ? "7" : "7b5";
    default: return "?";
    }
}

// Needs the major third, no fourth and every note in the major scale on the root. True with an
// empty text is a match; on false the text is left as it was.
bool MajorSuffix(std::string& text, PitchClassSet s, int root)
{
    Intervals h{s, root};
    if (!MajorScaleContainsSet(s, root, s.size()) || !h[4] || h[5]) return false;
    if (Simple()) {
        text = "";
    } else if (!h[11]) {
        text = h[2] && h[9] ? "6/9" : h[2] ? "add9" : h[9] ? "6" : "";
    } else {
        text = h[2] && h[9] ? "6/9" : h[2] ? "maj9" : h[9] ? "maj7/6" : "maj7";
    }
    return true;
}

std::string DominantSuffix(PitchClassSet s, int root)
{
    // The root is the fifth degree of this scale, so the minor seventh fits and the major seventh
    // does not.
    Intervals h{s, root};
    if (!MajorScaleContainsSet(s, root + 5, s.size())) return "";
    if (!h[4]) {
        // With no third, the fourth takes its place: {0, 5, 7} becomes "sus4", and an added 10
        // makes it "7sus4" unless names are simple.
        if (!h[5]) return "";
        return !h[10] || Simple() ? "sus4" : "7sus4";
    }
    if (!h[10]) return "";
    if (Simple()) return "7";
    if (h[2] && h[9]) return "13";
    if (h[9]) return "7/6";
    if (h[2]) return "9";
    return "7";
}

std::string LydianDominantSuffix(PitchClassSet s, int root)
{
    // The fourth mode of melodic minor: 0, 2, 4, 6, 7, 9 and 10 above the root. It admits the
    // raised fourth that DominantSuffix rejects.
    Intervals h{s, root};
    if (!MelodicMinorScaleContainsSet(s, root + 7, s.size())) return "";
    if (h[4]) {
        if (h[6]) {
            if (Simple()) return h[7] ? "7" : "7b5";
            if (h[10] && h[2]) return h[9] ? "13#11" : "9#11";
            return "7b5";
        }
        return h[10] ? "7" : "";
    }
    return h[6] && h[10] && h[2] ? "9#11" : "";
}

std::string MinorSuffix(PitchClassSet s, int root)
{
    // The major scale a whole tone below the root allows 0, 2, 3, 5, 7, 9 and 10, so a minor sixth
    // or a major seventh rules this family out.
    Intervals h{s, root};
    if (!MajorScaleContainsSet(s, root + 10, s.size()) || !h[3]) return "";
    if (!h[10]) {
        if (Simple() || !h[9]) return "m";
        return h[2] ? "m6/9" : "m6";
    }
    if (Simple()) return "m";
    if (h[2]) return "m9";
    if (h[5]) return "m7/4";
    return h[9] ? "m7/6" : "m7";
}

std::string MinorMajorSuffix(PitchClassSet s, int root)
{
    // Takes the minor chords with a major seventh, which does not fit the scale MinorSuffix asks
    // for.
    Intervals h{s, root};
    if (!MelodicMinorScaleContainsSet(s, root, s.size()) || !h[3]) return "";
    if (Simple()) return "m";
    if (h[11]) return h[2] ? "m(M9)" : "m(M7)";
    if (h[9]) return h[2] ? "m/9" : "m6";
    return "";
}

std::string AlteredSuffix(PitchClassSet s, int root)
{
    // h4 third, h8 augmented fifth, h10 seventh, h3 sharp ninth, h1 flat
    // ninth, h6 flat fifth.
    Intervals h{s, root};
    // With third and seventh present and no augmented fifth, an altered ninth is enough. This
    // comes before the scale test, so notes outside the scale do not prevent the name.
    if (!h[8] && h[4] && h[10]) {
        if (Simple()) return "7";
        if (h[3]) return "7#9";
        if (h[1]) return h[6] ? "7b9b5" : "7b9";
    }
    // Melodic minor a semitone above the root gives the altered scale on it: 0, 1, 3, 4, 6, 8 and
    // 10.
    if (!MelodicMinorScaleContainsSet(s, root + 1, s.size())) return "";
    if (!h[4]) return h[1] && h[10] && !h[3] ? "7b9" : "";
    if (Simple()) return "7";
    if (!h[10]) return h[8] ? "aug" : "";
    if (h[8]) {
        if (h[3]) return "7#9#5";
        return h[1] ? "7b9#5" : "7aug";
    }
    if (h[3]) return "7#9";
    if (h[1]) return h[6] ? "7b9b5" : "7b9";
    return "";
}

std::string HalfDiminishedSuffix(PitchClassSet s, int root)
{
    // A half-diminished chord stands on the seventh degree of a major scale, so the scale tested
    // begins one semitone above the root.
    Intervals h{s, root};
    if (!MajorScaleContainsSet(s, root + 1, s.size()) || h[1]) return "";
    return !h[3] || h[6] ? "m7b5" : "";
}

std::string DiminishedSuffix(PitchClassSet s, int root)
{
    Intervals h{s, root};
    int f = int(h[0]) + int(h[3]) + int(h[6]) + int(h[9]);
    if (f == 4) return "dim";
    // Since f counts members of the set, reaching its size means there are no other notes: {0, 3,
    // 6} passes with 3 of 3, {0, 3, 6, 7} fails with 3 of 4.
    if (OctatonicScaleContainsSet(s, root, s.size()) && f >= s.size()) return "dim";
    return "";
}

// Reads the root as the bass of a chord built on another note. The number after "//" is how far
// the bass lies above that chord's root. An empty text means no match and lets the callers go on
// to the next family.
std::string InversionSuffix(PitchClassSet s, int root, MusicKey key)
{
    Intervals h{s, root};
    const int n = s.size();
    const bool simple = Simple();
    const int tonic = DegreeTonic(key);
    const int majorTonic = PitchClass(key.sharps * 7);

    // A minor third and a minor sixth above the bass are the fifth and root of a major chord: over
    // E they are G and C, and 4 - 4 = 0 gives C.
    if (h[3] && h[8]) {
        if (n == 3) return "//4";
        if (n >= 4 && !h[4] && !h[2] && !h[9]) return h[6] && !simple ? "7//4" : "//4";
        return "";
    }
    if (h[5] && h[9]) {
        if (n == 3) return "//7";
        if (n >= 4 && h[3] && !h[11] && !h[10] && !h[8] && !h[6] && !h[1]) return simple ? "//7" : "7//7";
    }
    if (h[2] && h[9] && h[6] && n == 4) return "//10";

    bool skipToRuleSix = false;
    if (h[2] && h[5] && h[10]) {
        if (n == 4) return "//2";
        if (n >= 5 && h[9]) return simple ? "//2" : "maj//2";
        skipToRuleSix = true;
    }
    if (!skipToRuleSix && n == 4) {
        if (h[7] && h[11] && h[2]) return "//5";
        if (h[1] && h[6] && h[10]) return "//6";
        if (h[4] && h[8] && h[11]) return "//8";
    }

    if (!(h[4] && h[9])) {
        if (h[5] && h[8] && n == 3) return "m//7";
    } else {
        // A minor seventh beside third and sixth suggests a dominant chord on this root, which is
        // left to DominantSuffix.
        if (h[10]) return "";
        if (n == 3) {
            // The same three notes are a sixth chord or a minor chord over its third, depending on
            // the key: in C major {0, 4, 9} on C is "6", while {2, 6, 11} on D is "m//3", B minor
            // with D in the bass.
            bool onTonic = !key.minor && root == tonic;
            bool onDominant = root == PitchClass(tonic + 7);
            if (onTonic || onDominant) return simple ? "" : "6";
            return "m//3";
        }
    }

    if (h[9] && h[2] && h[5]) {
        // The one use of the remembered chord: when one of the two sets holds the other and the
        // bass is the fifth of a major key, the harmony is named after the tonic, as a full name.
        bool samePitches = gCurrentChordSet.includes(gPreviousChordSet) || gPreviousChordSet.includes(gCurrentChordSet);
        if (samePitches && !key.minor && root == PitchClass(majorTonic + 7)) return "^" + SpellNote(key, majorTonic, 0);
        if (n == 4) return "m//10";
    }
    if (h[1] && h[5] && h[10]) return "m//2";
    if (n == 4 && h[7] && h[10] && h[2]) return "m//5";
    return "";
}

// Starts from the type the key implies for this root and corrects it by the notes present. In C
// major, D starts as minor, but with F sharp and C it becomes type 5, "7".
std::string KeyDegreeChordSuffix(PitchClassSet s, int root, MusicKey key)
{
    Intervals h{s, root};
    const auto& table = key.minor ? kMinorKeyDegreeTypes : kMajorKeyDegreeTypes;
    int t = table[size_t(PitchClass(root - DegreeTonic(key)))];

    bool skipToStepThree = false;
    if (t == 8) {
        // A major seventh or minor third contradicts a dominant chord, so the type becomes 10,
        // which is written "?".
        if (h[11] || h[3]) {
            t = 10;
            skipToStepThree = true;
        } else if (!h[10]) {
            t = 2;
        }
    }
    if (!skipToStepThree) {
        switch (t) {
        case 0:
            if (h[4]) t = h[10] ? 5 : 4;
            break;
        case 2:
            t = h[10] ? 5 : h[11] ? 3 : 2;
            break;
        case 4:
            t = h[11] ? 3 : (h[3] && !h[4]) ? 0 : h[10] ? 5 : 4;
            break;
        default:
            break;
        }
    }
    if (t == 0 && h[10]) t = 1;
    // A fourth without a third turns a dominant into its suspended form; this must follow the
    // switch, which settles types 4 and 5.
    if ((t == 4 || t == 5) && h[5] && !h[4]) t = 7;
    // Both types need the flat fifth; without it the key's suggestion is dropped and the result is
    // "?".
    if (t == 6 || t == 9) {
        if (!h[6]) t = 10;
        else if (h[3]) t = 6;
        else if (h[4]) t = 9;
    }
    return ChordTypeSuffix(t);
}

std::string GuessSeventhChord(PitchClassSet set, MusicKey key)
{
    if (set.size() <= 3) return "";
    for (int x : GuessOrder(set)) {
        Intervals h{set, x};
        // Only the root, thirds, perfect fifth and sevenths may remain. {0, 4, 7, 9} is tried as
        // 4, 7, 9, 0 and 9 is the first to pass, giving Am7.
        if (h[1] || h[2] || h[5] || h[6] || h[8] || h[9]) continue;
        if (!h[10] && !h[11]) continue;
        if (h[3] == h[4]) continue;
        std::string name = SpellNote(key, x, 0);
        if (Simple()) return name + (h[3] ? "m" : "");
        if (h[3]) return name + (h[10] ? "m7" : "m(M7)");
        return name + (h[10] ? "7" : "maj7");
    }
    return "";
}

std::string GuessTriadChord(PitchClassSet set, MusicKey key)
{
    if (set.size() <= 2) return "";
    for (int x : GuessOrder(set)) {
        Intervals h{set, x};
        // Needs a perfect fifth and exactly one kind of third; further notes are ignored.
        if (!h[7] || h[3] == h[4]) continue;
        return SpellNote(key, x, 0) + (h[3] ? "m" : "");
    }
    return "";
}

PitchClassSet TransposePitchClassSet(PitchClassSet set, int n)
{
    PitchClassSet moved;
    for (int x : set) moved.insert(x + n);
    return moved;
}

bool HasInterval(PitchClassSet set, int root, int n)
{
    return set.contains(root + n);
}

// The vector must be in ascending order, or the binary search may miss a member.
bool ContainsPitchClass(const std::vector<uint8_t>& sortedSet, int n, int root)
{
    return std::binary_search(sortedSet.begin(), sortedSet.end(), uint8_t(PitchClass(root + n)));
}

bool HasMajorTriad(PitchClassSet set, int root)
{
    return HasInterval(set, root, 4) && HasInterval(set, root, 7);
}

bool HasMinorTriad(PitchClassSet set, int root)
{
    return HasInterval(set, root, 3) && HasInterval(set, root, 7);
}

// One set can hold several triads: {0, 4, 7, 9} has a major one on 0 and a minor one on 9, so mode
// 2 gives 2 and mode 0 gives 1.
int CountTriadRoots(PitchClassSet set, int mode)
{
    if (set.size() < 3) return 0;
    int count = 0;
    for (int x : set) {
        if (!set.contains(x + 7)) continue;
        bool major = set.contains(x + 4);
        bool minor = set.contains(x + 3);
        if ((mode == 0 && major) || (mode == 1 && minor) || (mode == 2 && (major || minor))) ++count;
    }
    return count;
}

bool OctatonicScaleContainsSet(PitchClassSet set, int root, int n)
{
    return ScaleContainsSet(kOctatonicScale, set, root, n);
}

bool MelodicMinorScaleContainsSet(PitchClassSet set, int root, int n)
{
    return ScaleContainsSet(kMelodicMinorScale, set, root, n);
}

bool MajorScaleContainsSet(PitchClassSet set, int root, int n)
{
    return ScaleContainsSet(kMajorScale, set, root, n);
}
