/*
 * Turns a list of lyric lines into the lines a view displays, replacing the caller's list.
 * Too-wide lines are first broken between words made of whole syllables; a single-syllable line
 * that still does not fit is then broken at its spaces. The tidying passes follow in a fixed
 * order, and the sync track is written last. A line's joined text and its syllables' texts are
 * separate copies, so the passes that edit characters change both.
 */
#include "songmodel/KaraokeLayout.h"

#include "songmodel/KaraokeSyncTrack.h"
#include "songmodel/KaraokeTextMeasurer.h"
#include "songmodel/MusicNames.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Without a measurer (a tool or test that draws nothing) no text is too wide.
class NothingIsTooWide final : public KaraokeTextMeasure {
public:
    float TextWidth(std::string_view) override { return 0; }
    float LineSpace() const override { return 1; }
};

// Balanced wrapping: W / k per display line for lines 1 to k - 1, the full
// space from the k-th on. Greedy packing can need more than k lines (words
// of half, half and nine tenths of the space with k = 2); those use the full
// space too.
class BalancedTargets {
public:
    BalancedTargets(float wholeWidth, float space)
        : mSpace(std::max(1.0f, space)), mLines(std::max(1, int(std::ceil(wholeWidth / mSpace)))),
          mBalanced(wholeWidth / float(mLines))
    {
    }
    // Target of display line `index` (0-based).
    float Of(int index) const { return index + 1 < mLines ? mBalanced : mSpace; }

private:
    float mSpace;
    int mLines;
    float mBalanced;
};

constexpr char kSpace = ' ';

bool EndsWithSpace(std::string_view s) { return !s.empty() && s.back() == kSpace; }
bool StartsWithSpace(std::string_view s) { return !s.empty() && s.front() == kSpace; }

bool AllSpaces(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c == kSpace; });
}

// A tick of -1 is the removal mark set by RemoveBlankRepeats, so no line that is to stay may carry
// it here.
void RemoveMarked(std::vector<CKaraokeLine>& lines)
{
    std::erase_if(lines, [](const CKaraokeLine& l) { return l.tick == -1; });
}

} // namespace

std::string ConcatSyllableTexts(const std::vector<CKaraokeEvent>& syllables)
{
    std::string text;
    for (const auto& s : syllables) text += s.text;
    return text;
}

std::string TrimCharacters(std::string_view text, std::string_view set)
{
    auto first = text.find_first_not_of(set);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(set);
    return std::string(text.substr(first, last - first + 1));
}

// Syllables are gathered into words, and a word goes as a whole to the current display line or a
// new one, so each syllable keeps its own tick. A line without syllables adds nothing to out, and
// the caller then keeps the line itself.
void WrapKaraokeLine(KaraokeTextMeasure& drawer, const CKaraokeLine& line, std::vector<CKaraokeLine>& out)
{
    if (line.syllables.empty()) return;
    BalancedTargets targets(drawer.TextWidth(line.text), drawer.LineSpace());
    const CKaraokeEvent& firstSyllable = line.syllables.front();

    int index = 0;  // the current display line's number
    CKaraokeLine current;
    current.tick = firstSyllable.tick;
    current.info = firstSyllable.info;
    auto store = [&](CKaraokeLine& l, int number) {
        // The first display line is the model line's own start; the rest continue it.
        l.wrapped = number > 0 ? 1 : 0;
        out.push_back(std::move(l));
    };

    std::vector<CKaraokeEvent> word;
    std::string wordText;
    for (std::size_t i = 0; i < line.syllables.size(); ++i) {
        const CKaraokeEvent& syllable = line.syllables[i];
        word.push_back(syllable);
        wordText += syllable.text;
        // An empty syllable also closes the word, and the last one always does, so no word is left
        // over after the loop.
        bool endsWord = syllable.text.empty() || i + 1 == line.syllables.size() || EndsWithSpace(wordText);
        if (!endsWord) continue;

        // The first word is taken however wide it is, so an oversized word never leaves an empty
        // line before it.
        if (current.syllables.empty() || drawer.TextWidth(current.text + wordText) < targets.Of(index)) {
            current.text += wordText;
            current.syllables.insert(current.syllables.end(), word.begin(), word.end());
        } else {
            store(current, index);
            ++index;
            current = CKaraokeLine();
            current.tick = word.front().tick;
            current.info = firstSyllable.info;
            current.text = wordText;
            current.syllables = word;
        }
        word.clear();
        wordText.clear();
    }
    if (!current.syllables.empty()) store(current, index);
}

// Wrapping cannot break inside a syllable, so this pass runs after it. The pieces all carry the
// original line's tick and info, since one syllable has only one time.
void SplitOneSyllableLines(KaraokeTextMeasure& drawer, std::vector<CKaraokeLine>& lines)
{
    std::vector<CKaraokeLine> result;
    result.reserve(lines.size());
    for (auto& line : lines) {
        if (line.syllables.size() != 1 || drawer.FitsOnLine(line.text)) {
            result.push_back(std::move(line));
            continue;
        }
        const std::string& text = line.text;
        BalancedTargets targets(drawer.TextWidth(text), drawer.LineSpace());
        // Words run from a non-space character to the next space, which stays
        // with the word unless the word ends the text.
        std::vector<std::string> words;
        // In "la  di " the search from 0 finds a space at 2 and the next word at 4, so the first
        // word is "la " with one of the two spaces; nothing follows "di", so its trailing space is
        // dropped.
        for (std::size_t pos = text.find_first_not_of(kSpace); pos != std::string::npos;) {
            std::size_t space = text.find(kSpace, pos);
            std::size_t next = space == std::string::npos ? std::string::npos : text.find_first_not_of(kSpace, space);
            std::size_t end = space == std::string::npos ? text.size() : (next == std::string::npos ? space : space + 1);
            words.push_back(text.substr(pos, end - pos));
            pos = next;
        }
        std::vector<std::string> pieces;
        std::string piece;
        for (const auto& word : words) {
            // The number of finished pieces is the display line number of the piece being built.
            if (piece.empty() || drawer.TextWidth(piece + word) < targets.Of(int(pieces.size()))) {
                piece += word;
            } else {
                pieces.push_back(std::move(piece));
                piece = word;
            }
        }
        if (!piece.empty()) pieces.push_back(std::move(piece));
        if (pieces.empty()) {  // spaces only: nothing to split at, and the blank line must stay
            result.push_back(std::move(line));
            continue;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            CKaraokeLine split(CKaraokeEvent(pieces[i], line.tick, line.info));
            split.wrapped = i > 0 ? 1 : 0;
            result.push_back(std::move(split));
        }
    }
    lines = std::move(result);
}

void TrimLineSpaces(std::vector<CKaraokeLine>& lines)
{
    for (auto& line : lines) {
        if (!(StartsWithSpace(line.text) || EndsWithSpace(line.text)) || AllSpaces(line.text)) continue;
        line.text = TrimCharacters(line.text, " ");
        auto& s = line.syllables;
        // One pass can expose new spaces at the ends: the syllables " ", " la", "di " become "
        // la", "di" after the first pass and "la", "di" after the second. Emptied syllables go
        // together with their ticks.
        while (!s.empty() && (s.front().text.empty() || StartsWithSpace(s.front().text) || s.back().text.empty() ||
                              EndsWithSpace(s.back().text))) {
            s.front().text.erase(0, s.front().text.find_first_not_of(kSpace));  // npos: all of it
            auto lastKept = s.back().text.find_last_not_of(kSpace);
            s.back().text.erase(lastKept == std::string::npos ? 0 : lastKept + 1);
            std::erase_if(s, [](const CKaraokeEvent& e) { return e.text.empty(); });
        }
    }
}

void StripLeadingMarks(std::vector<CKaraokeLine>& lines)
{
    constexpr std::string_view kMarks = "\\/";
    // For a text of marks only the search gives npos; the minimum turns that into the full length,
    // so the text becomes empty.
    auto strip = [&](std::string& t) { t.erase(0, std::min(t.size(), t.find_first_not_of(kMarks))); };
    for (auto& line : lines) {
        if (line.text.empty() || kMarks.find(line.text.front()) == std::string_view::npos) continue;
        strip(line.text);
        if (!line.syllables.empty()) strip(line.syllables.front().text);
    }
}

void RemoveBlankRepeats(std::vector<CKaraokeLine>& lines)
{
    // Marking the earlier line of each blank pair keeps the last of a run: of three blanks the
    // first two go. Erasing waits until after the loop so that the indices stay valid.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (IsBlankString(lines[i].text) && IsBlankString(lines[i + 1].text)) lines[i].tick = -1;
    RemoveMarked(lines);
}

// Underscores at a line's ends survive as spaces because trimming has already run: "_la_" ends up
// as " la ".
void ReplaceUnderscores(std::vector<CKaraokeLine>& lines)
{
    for (auto& line : lines) {
        if (line.text.find('_') == std::string::npos) continue;
        std::replace(line.text.begin(), line.text.end(), '_', kSpace);
        for (auto& s : line.syllables) std::replace(s.text.begin(), s.text.end(), '_', kSpace);
    }
}

void LayoutKaraokeLines(KaraokeLayoutContext& context, const Rect& view, PKaraokeLanguage& converter, int lines,
                        std::vector<CKaraokeLine>& karaokeLines)
{
    lines = std::max(1, lines);
    std::unique_ptr<KaraokeTextMeasure> drawer;
    if (KaraokeTextMeasurer* measurer = InstalledKaraokeTextMeasurer())
        drawer = measurer->BeginMeasure(view, converter, lines);
    // Covers both a missing measurer and one that returned no measure.
    if (!drawer) drawer = std::make_unique<NothingIsTooWide>();

    std::vector<CKaraokeLine> laidOut;
    laidOut.reserve(karaokeLines.size());
    for (auto& line : karaokeLines) {
        if (!drawer->FitsOnLine(line.text)) {
            std::size_t before = laidOut.size();
            WrapKaraokeLine(*drawer, line, laidOut);
            if (laidOut.size() > before) continue;  // the display lines take its place
        }
        laidOut.push_back(std::move(line));
    }
    karaokeLines = std::move(laidOut);

    SplitOneSyllableLines(*drawer, karaokeLines);
    // Trimming comes before stripping so that a mark behind leading spaces is found: " /la"
    // becomes "/la", then "la".
    TrimLineSpaces(karaokeLines);
    StripLeadingMarks(karaokeLines);
    RemoveBlankRepeats(karaokeLines);
    ReplaceUnderscores(karaokeLines);
    // Comes last because the steps above still add and drop lines.
    WriteKaraokeSyncTrack(context, karaokeLines);
}
