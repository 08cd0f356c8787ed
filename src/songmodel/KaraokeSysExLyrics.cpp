#include <algorithm>
#include <optional>

#include "songmodel/ChordEvent.h"
#include "songmodel/KaraokeCells.h"
#include "songmodel/KaraokeMarkers.h"
#include "songmodel/LyricExtraction.h"

// Karaoke SysEx lyrics: whole lines arrive as SysEx text, a timing SysEx
// gives a waiting line its tick, and controller 31 on channel 1 marks the
// character positions at which the line's syllables are sung.

namespace {

constexpr size_t kMaxSysExText = 256;
// A line of 254 bytes or more has its last byte replaced by the CR instead.
constexpr size_t kMaxLineBeforeCR = 254;
// Lines made of question marks are placeholders of the file's editor.
constexpr int kPlaceholderQuestionMarks = 4;
// A type-4 line opens a block of four lines that wait for their timing marks.
constexpr int kLinesOfATypeFourBlock = 4;
constexpr uint8_t kLineCompleteLow = 0;
constexpr uint8_t kLineCompleteHigh = 127;

void AddSysExChord(CKaraokeModel& model, EventCell* cell)
{
    if (!model.WantsFileChords()) return;
    std::string text;
    if (!ReadKaraokeSysExText(cell, text, kMaxSysExText)) return;
    auto chord = std::make_shared<CKaraokeChordEvent>(text, cell->tick, KeyAtTick(cell->tick), false);
    if (chord->isChord) model.chords.push_back(std::move(chord));
}

void AddSysExLine(CKaraokeModel& model, EventCell* cell, uint8_t type)
{
    std::string text;
    if (!ReadKaraokeSysExText(cell, text, kMaxSysExText)) return;
    if (!text.empty() && text.back() == kLineFeedChar) text.back() = kCarriageReturnChar;
    else if (text.size() < kMaxLineBeforeCR) text += kCarriageReturnChar;
    else text.back() = kCarriageReturnChar;

    bool placeholder = text[0] == '?' && text.size() > 1 &&
                       std::count(text.begin(), text.end(), '?') >= kPlaceholderQuestionMarks;
    if (!placeholder) model.events.emplace_back(std::move(text), cell->tick, 0);
    if (type == kKaraokeSysExLine4) model.pendingSysExLines = kLinesOfATypeFourBlock;
}

void ApplyTimingMark(CKaraokeModel& model, int32_t tick)
{
    model.syncMarks.clear();
    const int p = model.pendingSysExLines;
    if (p >= 1 && size_t(p) <= model.events.size()) {
        for (size_t i = model.events.size() - size_t(p); i < model.events.size(); ++i) {
            if (model.events[i].info == 0) model.events[i].tick = tick;
        }
    }
    --model.pendingSysExLines;
}

// Sorted by position, ticks never falling, each position once.
std::vector<SyncMark> OrderedMarks(std::vector<SyncMark> marks)
{
    std::stable_sort(marks.begin(), marks.end(),
                     [](const SyncMark& a, const SyncMark& b) { return a.position < b.position; });
    std::vector<SyncMark> kept;
    for (const SyncMark& m : marks) {
        if (!kept.empty() && (m.tick < kept.back().tick || m.position == kept.back().position)) continue;
        kept.push_back(m);
    }
    return kept;
}

// The waiting line the marks belong to: counting back over lyric events,
// the (pendingSysExLines + 1)-th.
std::optional<size_t> MarkedLineIndex(const CKaraokeModel& model)
{
    int wanted = model.pendingSysExLines + 1;
    if (wanted < 1) return std::nullopt;
    for (size_t i = model.events.size(); i-- > 0;) {
        if (model.events[i].info != 0) continue;
        if (--wanted == 0) return i;
    }
    return std::nullopt;
}

// The line's syllables, or nothing when the line does not have the form
// the marks describe (the line is then left as it is).
std::optional<std::vector<CKaraokeEvent>> CutLineAtMarks(const CKaraokeEvent& line, const std::vector<SyncMark>& marks)
{
    std::vector<std::string> words = SplitString(line.text, ' ', false);
    if (words.empty() || words.back().back() != kCarriageReturnChar) return std::nullopt;
    words.back().pop_back();

    auto markTick = [&](size_t position) -> std::optional<int32_t> {
        for (const SyncMark& m : marks) {
            if (m.position == position) return m.tick;
        }
        return std::nullopt;
    };

    std::vector<CKaraokeEvent> syllables;
    int32_t tick = line.tick;
    size_t wordStart = 0;
    for (size_t w = 0; w < words.size(); ++w) {
        const std::string& word = words[w];
        const bool lastWord = w + 1 == words.size();
        size_t cut = 0;
        while (cut < word.size() || (cut == 0 && word.empty())) {
            size_t next = word.size();
            for (const SyncMark& m : marks) {
                if (m.position > wordStart + cut && m.position < wordStart + word.size()) {
                    next = m.position - wordStart;
                    break;
                }
            }
            std::string text = word.substr(cut, next - cut);
            if (next == word.size()) text += lastWord ? kCarriageReturnChar : ' ';
            if (auto t = markTick(wordStart + next)) tick = *t;
            syllables.emplace_back(std::move(text), tick, 0);
            if (next == word.size()) break;
            cut = next;
        }
        wordStart += word.size();
    }
    return syllables;
}

void CompleteMarkedLine(CKaraokeModel& model)
{
    std::vector<SyncMark> marks = OrderedMarks(std::move(model.syncMarks));
    model.syncMarks.clear();
    std::optional<size_t> index = MarkedLineIndex(model);
    if (!index) return;  // damaged file: no line waits for these marks
    auto syllables = CutLineAtMarks(model.events[*index], marks);
    if (!syllables) return;  // the line's last word lacks its CR
    auto at = model.events.erase(model.events.begin() + std::ptrdiff_t(*index));
    model.events.insert(at, syllables->begin(), syllables->end());
}

}  // namespace

void ReadKaraokeSysExLyrics(CKaraokeModel& model, EventCell* cell)
{
    if (cell->status == kStatusSysEx) {
        uint8_t type = 0;
        if (!IsKaraokeSysExOfTypes(cell, {}, &type)) return;
        if (type == kKaraokeSysExChord) AddSysExChord(model, cell);
        else if (type >= kKaraokeSysExLine4 && type <= kKaraokeSysExLine7) AddSysExLine(model, cell, type);
        else if (type == kKaraokeSysExTiming) ApplyTimingMark(model, cell->tick);
        return;
    }
    if (!IsLyricSyncController(cell->status, cell->data1)) return;
    const uint8_t value = cell->data2;
    if (value != kLineCompleteLow && value != kLineCompleteHigh) {
        model.syncMarks.push_back({value, cell->tick});
    } else {
        CompleteMarkedLine(model);
    }
}
