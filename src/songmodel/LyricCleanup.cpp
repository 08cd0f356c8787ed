#include "songmodel/LyricCleanup.h"

#include <algorithm>
#include <cctype>

#include "songmodel/ChordEvent.h"

namespace {

using Events = std::vector<CKaraokeEvent>;

// Syllables without spaces in a song of more than this many are words that
// need spaces between them, when fewer than a tenth carry spaces.
constexpr size_t kUnspacedMinimumEvents = 50;
// Title area: the header texts of a karaoke file stand up to here.
constexpr int32_t kTitleAreaEndTick = kSongStartTick + kTicksPerQuarter;  // 3264
constexpr std::string_view kTitleAreaMarks[] = {"@", "tp://", "www.", "(c)"};
// Syllables of the first bar are separate words.
constexpr int32_t kFirstBarEndTick = kSongStartTick + kTicksPerWhole;  // 3840

const std::string kLineFeedText(1, kLineFeedChar);

bool EndsWithLineBreak(std::string_view text)
{
    return !text.empty() && (text.back() == kCarriageReturnChar || text.back() == kLineFeedChar);
}

bool StartsWith(std::string_view text, char c)
{
    return !text.empty() && text.front() == c;
}

bool EndsWith(std::string_view text, char c)
{
    return !text.empty() && text.back() == c;
}

// The previous event ends its line, unless it already ends one.
void EndLineOf(Events& kept)
{
    if (!kept.empty() && !EndsWithLineBreak(kept.back().text)) kept.back().text += kCarriageReturnChar;
}

struct LyricStatistics {
    bool unspacedWords = false;
    bool hasLineMarks = false;  // texts beginning with "/"
};

// Pass 1: the statistics, and " \" or " /" lose the space in front of the mark.
LyricStatistics CountAndTidyMarks(CKaraokeModel& model)
{
    size_t n = 0, endingSpaces = 0, leadingSpaces = 0, lineMarks = 0;
    for (CKaraokeEvent& e : model.events) {
        std::string& t = e.text;
        if (t.empty()) continue;
        ++n;
        if (EndsWith(t, ' ')) ++endingSpaces;
        if (StartsWith(t, ' ')) ++leadingSpaces;
        if (t.size() > 1 && t[0] == ' ' && (t[1] == '\\' || t[1] == '/')) t.erase(0, 1);
        if (StartsWith(t, '/')) ++lineMarks;
    }
    LyricStatistics stats;
    stats.hasLineMarks = lineMarks > 0;
    stats.unspacedWords = n > kUnspacedMinimumEvents && (endingSpaces + leadingSpaces) * 10 < n &&
                          model.highByteCount < model.asciiWordCount;
    return stats;
}

// Pass 2: "%" chord marks leave the lyrics, "<" starts a line, an
// information line ends the one before.
void TakeChordMarksAndLineStarts(CKaraokeModel& model)
{
    Events kept;
    kept.reserve(model.events.size());
    for (size_t i = 0; i < model.events.size(); ++i) {
        CKaraokeEvent& e = model.events[i];
        if (StartsWith(e.text, '%')) {
            if (model.WantsFileChords()) {
                auto chord = std::make_shared<CKaraokeChordEvent>(e.text, e.tick, KeyAtTick(e.tick), false);
                if (chord->isChord) model.chords.push_back(std::move(chord));
            }
            continue;
        }
        if (StartsWith(e.text, '<')) {
            std::erase_if(e.text, [](char c) { return c == '<' || c == '>'; });
            EndLineOf(kept);
            if (e.text.empty()) e.text = kLineFeedText;
        } else if (e.info == 1 && i > 0) {
            EndLineOf(kept);
        }
        kept.push_back(std::move(e));
    }
    model.events = std::move(kept);
}

// Passes 3 and 4: a mark at the start of a syllable ends the line before it
// and goes; a syllable left empty goes too. `atMark` sees each marked one.
template <typename AtMark>
void TakeLeadingMarks(Events& events, char mark, AtMark&& atMark)
{
    Events kept;
    kept.reserve(events.size());
    for (CKaraokeEvent& e : events) {
        if (StartsWith(e.text, mark)) {
            e.text.erase(0, 1);
            EndLineOf(kept);
            atMark(kept, e);
            if (e.text.empty()) continue;
        }
        kept.push_back(std::move(e));
    }
    events = std::move(kept);
}

// Pass 3: "\" opens a paragraph; songs that also mark lines with "/" show it
// as an empty line.
void TakeParagraphMarks(CKaraokeModel& model, bool hasLineMarks)
{
    TakeLeadingMarks(model.events, '\\', [hasLineMarks](Events& kept, const CKaraokeEvent& e) {
        if (hasLineMarks) kept.emplace_back(kLineFeedText, e.tick, e.info);
    });
}

// Pass 4: "/" at the start of a syllable starts a line.
void TakeLeadingLineMarks(CKaraokeModel& model)
{
    TakeLeadingMarks(model.events, '/', [](Events&, const CKaraokeEvent&) {});
}

// Pass 5: "/" at the end ends the line, "//" also adds an empty line.
void TakeTrailingLineMarks(CKaraokeModel& model)
{
    Events kept;
    kept.reserve(model.events.size());
    for (size_t i = 0; i < model.events.size(); ++i) {
        CKaraokeEvent& e = model.events[i];
        if (!EndsWith(e.text, '/')) {
            kept.push_back(std::move(e));
            continue;
        }
        const bool paragraph = e.text.size() >= 2 && e.text[e.text.size() - 2] == '/';
        e.text.resize(e.text.size() - (paragraph ? 2 : 1));
        const int32_t tick = e.tick;
        const uint8_t info = e.info;
        kept.push_back(std::move(e));
        EndLineOf(kept);
        if (paragraph && i + 1 < model.events.size()) kept.emplace_back(kLineFeedText, tick, info);
    }
    model.events = std::move(kept);
}

// Pass 6: "^" alone ends a line ("^" twice: an empty line); a syllable
// ending with "^" is joined to a spaced next word.
void TakeJoiningMarks(CKaraokeModel& model)
{
    Events& events = model.events;
    Events kept;
    kept.reserve(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        CKaraokeEvent& e = events[i];
        const bool hasNext = i + 1 < events.size();
        if (e.text == "^") {
            EndLineOf(kept);
            if (hasNext && events[i + 1].text == "^") {
                e.text = kLineFeedText;
                kept.push_back(std::move(e));
                ++i;
            }
            continue;
        }
        if (e.text.size() > 1 && EndsWith(e.text, '^')) {
            e.text.pop_back();
            if (hasNext) events[i + 1].text.insert(0, 1, ' ');
        }
        kept.push_back(std::move(e));
    }
    events = std::move(kept);
}

void EndLastLine(Events& events, bool lineFeedEnds)
{
    if (events.empty()) return;
    std::string& t = events.back().text;
    if (EndsWith(t, kCarriageReturnChar) || (lineFeedEnds && EndsWith(t, kLineFeedChar))) return;
    t += kCarriageReturnChar;
}

// Pass 8: words written without spaces get one after each. A syllable that
// already ends with a space keeps just that one.
void SpaceUnspacedWords(Events& events)
{
    for (size_t i = 1; i < events.size(); ++i) {
        if (!StartsWith(events[i].text, ' ') && !EndsWith(events[i - 1].text, ' ')) events[i - 1].text += ' ';
    }
}

// Pass 9: a leading space belongs at the end of the syllable before.
void MoveLeadingSpacesBack(Events& events)
{
    Events kept;
    kept.reserve(events.size());
    for (CKaraokeEvent& e : events) {
        if (StartsWith(e.text, ' ')) {
            e.text.erase(0, e.text.find_first_not_of(' '));
            if (!kept.empty() && !EndsWith(kept.back().text, ' ')) kept.back().text += ' ';
            if (e.text.empty()) continue;
        }
        kept.push_back(std::move(e));
    }
    events = std::move(kept);
}

// A stable sort by tick. The events come as a few runs already in tick
// order (the title, then each track's), so only their places are sorted and
// every event is then moved once, rather than many times by the sort.
void SortByTick(Events& events)
{
    auto byTick = [](const CKaraokeEvent& a, const CKaraokeEvent& b) { return a.tick < b.tick; };
    if (std::is_sorted(events.begin(), events.end(), byTick)) return;
    std::vector<uint32_t> order(events.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return events[a].tick < events[b].tick; });
    Events sorted;
    sorted.reserve(events.size());
    for (uint32_t i : order) sorted.push_back(std::move(events[i]));
    events = std::move(sorted);
}

bool IsInformation(const CKaraokeEvent& e)
{
    return e.info == 1;
}

// Step 2 of the finish: an information line stands on a line of its own
// between line feeds, before the lyric of the same tick.
void IsolateInformationLines(Events& events)
{
    Events out;
    out.reserve(events.size() + events.size() / 4);
    for (size_t i = 0; i < events.size(); ++i) {
        CKaraokeEvent e = std::move(events[i]);
        if (!IsInformation(e)) {
            out.push_back(std::move(e));
            continue;
        }
        // The lyrics this information event went ahead of stand after it.
        size_t at = out.size();
        while (at > 0 && out[at - 1].tick == e.tick && !IsInformation(out[at - 1])) --at;
        Events movedBack(std::make_move_iterator(out.begin() + std::ptrdiff_t(at)), std::make_move_iterator(out.end()));
        out.resize(at);

        const bool beforeIsBreak = at > 1 && IsEmptyOrLineBreak(out[at - 1].text);
        if (!beforeIsBreak) out.emplace_back(kLineFeedText, e.tick, 1);
        const int32_t tick = e.tick;
        out.push_back(std::move(e));
        const CKaraokeEvent* after =
            !movedBack.empty() ? &movedBack.front() : (i + 1 < events.size() ? &events[i + 1] : nullptr);
        if (!after || !IsEmptyOrLineBreak(after->text)) out.emplace_back(kLineFeedText, tick, 1);
        for (CKaraokeEvent& m : movedBack) out.push_back(std::move(m));
    }
    events = std::move(out);
}

// Step 3: a syllable led by white space is sung between its neighbours.
void CentreSpaceLedSyllables(Events& events)
{
    for (size_t i = 1; i < events.size(); ++i) {
        if (events[i].text.empty() || !std::isspace(static_cast<unsigned char>(events[i].text[0]))) continue;
        const int64_t before = events[i - 1].tick;
        const int64_t after = i + 1 < events.size() ? events[i + 1].tick : before;
        events[i].tick = int32_t((before + after) / 2);
    }
}

bool IsTitleAreaNotice(const CKaraokeEvent& e)
{
    if (e.info != 0 || e.tick > kTitleAreaEndTick) return false;
    return std::any_of(std::begin(kTitleAreaMarks), std::end(kTitleAreaMarks),
                       [&](std::string_view mark) { return e.text.find(mark) != std::string::npos; });
}

// Step 6: the texts of the first bar are separate words: each gets a space
// after it. Only a word cut into syllables within the bar stays whole
// ("lit", "tle "): neither piece holds a space between words (a trailing
// one only ends the word) and the next one goes on in lower case. Header
// texts ("Words by Jim", "Music by Bob") stay apart.
bool HasInnerSpace(std::string_view text)
{
    const size_t last = text.find_last_not_of(' ');
    return last != std::string_view::npos && text.substr(0, last).find(' ') != std::string_view::npos;
}

bool ContinuesAWord(const CKaraokeEvent& e, const CKaraokeEvent& next)
{
    return next.tick < kFirstBarEndTick && !HasInnerSpace(e.text) && !HasInnerSpace(next.text) &&
           !next.text.empty() && next.text[0] >= 'a' && next.text[0] <= 'z';
}

void SeparateFirstBarFromTheSong(Events& events)
{
    for (size_t i = 0; i < events.size(); ++i) {
        CKaraokeEvent& e = events[i];
        if (e.tick >= kFirstBarEndTick || EndsWith(e.text, ' ') || EndsWithLineBreak(e.text)) continue;
        if (i + 1 < events.size() && ContinuesAWord(e, events[i + 1])) continue;
        e.text += ' ';
    }
}

// Of two line feeds in a row only the second stays.
void RemoveLineFeedRepeats(Events& events)
{
    size_t kept = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (events[i].text == kLineFeedText && i + 1 < events.size() && events[i + 1].text == kLineFeedText) continue;
        if (kept != i) events[kept] = std::move(events[i]);
        ++kept;
    }
    events.erase(events.begin() + std::ptrdiff_t(kept), events.end());
}

void RemoveFirst(std::string& text, char c)
{
    size_t at = text.find(c);
    if (at != std::string::npos) text.erase(at, 1);
}

bool EndsALine(const CKaraokeEvent& e)
{
    return std::any_of(e.text.begin(), e.text.end(), [](char c) { return c == kCarriageReturnChar || c == kLineFeedChar; });
}

// The number of syllables and text bytes of the line that starts with events[first].
struct LineSize {
    size_t syllables = 0;
    size_t bytes = 0;
};
LineSize SizeOfLineAt(const Events& events, size_t first)
{
    LineSize size;
    for (size_t i = first; i < events.size(); ++i) {
        ++size.syllables;
        size.bytes += events[i].text.size();
        if (EndsALine(events[i]) || (i + 1 < events.size() && IsInformation(events[i + 1]))) break;
    }
    return size;
}

void BuildLines(CKaraokeModel& model)
{
    model.lines.clear();
    model.lines.reserve(size_t(std::count_if(model.events.begin(), model.events.end(), EndsALine)) + 1);
    CKaraokeLine line;
    bool startsLine = true;
    for (size_t i = 0; i < model.events.size(); ++i) {
        CKaraokeEvent& e = model.events[i];
        if (IsInformation(e)) {
            if (!line.syllables.empty()) {
                model.lines.push_back(std::move(line));
                line = CKaraokeLine();
            }
            line.tick = e.tick;
            line.info = 1;
        } else if (startsLine) {
            line.tick = e.tick;
            line.info = 0;
        }
        startsLine = false;
        if (line.syllables.empty()) {
            const LineSize size = SizeOfLineAt(model.events, i);
            line.syllables.reserve(size.syllables);
            line.text.reserve(line.text.size() + size.bytes);
        }
        const bool breaks = EndsALine(e);
        RemoveFirst(e.text, kCarriageReturnChar);
        RemoveFirst(e.text, kLineFeedChar);
        line.text += e.text;
        line.syllables.push_back(e);
        if (breaks) {
            model.lines.push_back(std::move(line));
            line = CKaraokeLine();
            startsLine = true;
        }
    }
    if (!line.syllables.empty()) model.lines.push_back(std::move(line));
}

}  // namespace

bool IsEmptyOrLineBreak(std::string_view text)
{
    return text.empty() || text == "\r" || text == "\n";
}

void DropLineBreakRuns(CKaraokeModel& model)
{
    std::erase_if(model.events, [](const CKaraokeEvent& e) { return e.text == "\r"; });
}

// Each pass rebuilds the event list; one that would find nothing to do in
// this song (most use only a few of the marks) is not run at all.
template <typename Test>
bool AnyEvent(const Events& events, Test&& test)
{
    return std::any_of(events.begin(), events.end(), test);
}

void CleanKarLyrics(CKaraokeModel& model)
{
    const LyricStatistics stats = CountAndTidyMarks(model);
    Events& events = model.events;
    if (AnyEvent(events, [&](const CKaraokeEvent& e) {
            return StartsWith(e.text, '%') || StartsWith(e.text, '<') || (e.info == 1 && &e != &events.front());
        }))
        TakeChordMarksAndLineStarts(model);
    if (AnyEvent(events, [](const CKaraokeEvent& e) { return StartsWith(e.text, '\\'); })) TakeParagraphMarks(model, stats.hasLineMarks);
    if (AnyEvent(events, [](const CKaraokeEvent& e) { return StartsWith(e.text, '/'); })) TakeLeadingLineMarks(model);
    if (AnyEvent(events, [](const CKaraokeEvent& e) { return EndsWith(e.text, '/'); })) TakeTrailingLineMarks(model);
    if (model.highByteCount < model.asciiWordCount && AnyEvent(events, [](const CKaraokeEvent& e) { return EndsWith(e.text, '^'); }))
        TakeJoiningMarks(model);
    EndLastLine(events, false);
    if (stats.unspacedWords) SpaceUnspacedWords(events);
    if (AnyEvent(events, [](const CKaraokeEvent& e) { return StartsWith(e.text, ' '); })) MoveLeadingSpacesBack(events);
}

void MoveLineStartsBack(CKaraokeModel& model)
{
    const bool anyLeads = std::any_of(model.events.begin(), model.events.end(), [](const CKaraokeEvent& e) {
        return StartsWith(e.text, kCarriageReturnChar) || StartsWith(e.text, ' ');
    });
    if (!anyLeads) return;
    Events kept;
    kept.reserve(model.events.size());
    for (CKaraokeEvent& e : model.events) {
        const bool leadsWithBreakOrSpace = StartsWith(e.text, kCarriageReturnChar) || StartsWith(e.text, ' ');
        if (!kept.empty() && leadsWithBreakOrSpace && !EndsWithLineBreak(kept.back().text)) {
            kept.back().text += e.text[0];
            e.text.erase(0, 1);
            if (e.text.empty()) continue;
        }
        kept.push_back(std::move(e));
    }
    model.events = std::move(kept);
}

void FinishLyricLines(CKaraokeModel& model)
{
    Events& events = model.events;
    SortByTick(events);
    events.erase(std::unique(events.begin(), events.end(),
                             [](const CKaraokeEvent& a, const CKaraokeEvent& b) { return KaraokeEventsEqual(a, b); }),
                 events.end());
    if (std::any_of(events.begin(), events.end(), IsInformation)) IsolateInformationLines(events);
    CentreSpaceLedSyllables(events);
    if (model.source == kLyricSourceKaraokeSysEx) {
        for (size_t i = 2; i < events.size(); ++i) {
            CKaraokeEvent& previous = events[i - 1];
            if (IsInformation(events[i]) && previous.info == 0 && !previous.text.empty() &&
                !EndsWith(previous.text, kCarriageReturnChar)) {
                previous.text += kCarriageReturnChar;
            }
        }
    }
    std::erase_if(events, IsTitleAreaNotice);
    SeparateFirstBarFromTheSong(events);
    RemoveLineFeedRepeats(events);
    EndLastLine(events, true);
    BuildLines(model);
}
