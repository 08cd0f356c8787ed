/*
 * Turns chord names found in a song's text cells, lyric syllables and XF messages into events for
 * the lyrics views' chord row. The extractors pick out candidate text, the event's constructor
 * cleans it and decides whether it is a chord, and events that pass are appended to the caller's
 * list. Each event keeps the key in force at its tick, which the display functions later use to
 * transpose it. The track functions read slot 0 of gCurrentSong, so a song must be loaded before
 * they run.
 */
#include "songmodel/ChordEvent.h"

#include "songmodel/ChordText.h"
#include "songmodel/ConductorLookups.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeCells.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

#include <memory>
#include <vector>

namespace {

// A chord name longer than this, once its brackets are off, is lyrics.
constexpr size_t kMaxChordTextLength = 10;

bool IsNoteLetter(char c) { return c >= 'A' && c <= 'G'; }

bool IsBracketPair(char open, char close) { return (open == '[' && close == ']') || (open == '(' && close == ')'); }

void AddChord(KaraokeChordList& list, std::string text, int32_t tick)
{
    auto event = std::make_shared<CKaraokeChordEvent>(std::move(text), tick, KeyAtTick(tick), false);
    // The constructor has already run CleanText, so isChord is settled here. Text that fails is
    // dropped and the caller is not told.
    if (event->isChord) list.push_back(std::move(event));
}

std::string WithoutBracketsAndBreaks(std::string_view text)
{
    std::string out;
    for (char c : text)
        if (c != '(' && c != ')' && c != '[' && c != ']' && c != '\n' && c != ' ' && c != '\r') out += c;
    return out;
}

// Every text cell of a slot-0 track whose kind is among `kinds`.
template <typename Visit>
void ForEachTextCell(int track, uint8_t kinds, Visit visit)
{
    const TrackHeader& header = gCurrentSong->slot->tracks[track];
    // An unused or empty track visits no cell, so IsChordTrack then counts 0 texts and answers
    // false.
    if (!header.inUse || header.first == nullptr) return;
    ForEachEventFrom(header.first, kNonChannelEvents, [&](EventCell* cell) {
        if (cell->status == kStatusText && (cell->aux & kinds) != 0) visit(cell);
    });
}

} // namespace

CKaraokeChordEvent::CKaraokeChordEvent(std::string text, int32_t tick, MusicKey key, bool literal)
    : CKaraokeEvent(std::move(text), tick, 0), literal(literal ? 1 : 0), key(key)
{
    if (!literal) CleanText();
}

// Drops spaces and line breaks, then one leading '%', then one matching pair of outer brackets:
// "%[Am7]" becomes "Am7" and counts as a chord. The stored text is replaced even when it turns out
// to be no chord.
void CKaraokeChordEvent::CleanText()
{
    isChord = 0;
    std::string t;
    for (char c : text)
        if (c != '\n' && c != '\r' && c != ' ') t += c;
    if (!t.empty() && t[0] == '%') t.erase(0, 1);
    // Something must stand between the brackets: "()" keeps them and then fails the note letter
    // test.
    if (t.size() > 2 && IsBracketPair(t.front(), t.back())) {
        t = t.substr(1, t.size() - 2);
        if (t.size() > kMaxChordTextLength) {
            // isChord stays 0 here even if the text happens to begin with a letter from A to G.
            text = std::move(t);
            return;
        }
    }
    isChord = !t.empty() && IsNoteLetter(t[0]);
    text = std::move(t);
}

std::string TransposeChordText(const CKaraokeChordEvent& event, int semitones)
{
    return TransposeChordText(event.text, event.key, semitones);
}

std::string ChordDisplayText(const CKaraokeChordEvent& event, int semitones)
{
    return event.literal ? event.text : TransposeChordText(event, semitones);
}

bool KaraokeEventsEqual(const CKaraokeEvent& a, const CKaraokeEvent& b)
{
    if (a.text.empty() || a.text != b.text) return false;
    // Only b's type picks the rule, so the order of the arguments matters when just one of them is
    // a chord event.
    if (dynamic_cast<const CKaraokeChordEvent*>(&b) != nullptr)
        return BarOfTick(a.tick, nullptr, nullptr) == BarOfTick(b.tick, nullptr, nullptr);
    return a.tick == b.tick;
}

MusicKey KeyAtTick(int32_t tick) { return KeyInForceAt(tick); }

bool IsChordTrack(int track, uint8_t kinds, int percent)
{
    int texts = 0, chords = 0;
    ForEachTextCell(track, kinds, [&](EventCell* cell) {
        std::string text = ReadEventText(cell);
        if (text.empty()) return;
        ++texts;
        if (IsChordText(text)) ++chords;
    });
    // The share must lie above the limit, not on it: at 50 percent, 6 chords in 11 texts pass
    // (54.5), while 6 in 12 do not.
    return chords > 2 && texts > 10 && double(chords) / double(texts) * 100.0 > double(percent);
}

void ExtractChordTextEvents(CKaraokeModel& model, int track, uint8_t kinds, KaraokeChordList& list)
{
    ForEachTextCell(track, kinds, [&](EventCell* cell) {
        std::string text = EventTextToCString(model, cell);
        if (!text.empty() && !LooksLikeChordText(text)) AddChord(list, std::move(text), cell->tick);
    });
}

bool ExtractChordsNoBrackets(CKaraokeModel&, std::string& lyric, KaraokeChordList& list, int32_t tick)
{
    // The test works on a stripped copy, so after a false return the syllable is unchanged and can
    // still be shown as a lyric.
    std::string name = WithoutBracketsAndBreaks(lyric);
    if (!IsChordSymbol(name) || LooksLikeChordText(name)) return false;
    auto event = std::make_shared<CKaraokeChordEvent>(std::move(name), tick, KeyAtTick(tick), false);
    if (!event->isChord) return false;
    list.push_back(std::move(event));
    lyric.clear();
    return true;
}

void ExtractChordsInBrackets(CKaraokeModel&, std::string& lyric, KaraokeChordList& list, int32_t tick)
{
    size_t position = 0;
    while (position < lyric.size() && lyric[position] != '<') {
        size_t open = lyric.find_first_of("([", position);
        if (open == std::string::npos || open + 1 >= lyric.size()) return;
        size_t close = lyric.find(lyric[open] == '(' ? ')' : ']', open + 1);
        if (close == std::string::npos) return;
        // The first bracket that holds no chord name ends the scan, and any brackets after it stay
        // in the syllable.
        if (!IsChordText(std::string_view(lyric).substr(open + 1, close - open - 1))) return;

        AddChord(list, lyric.substr(open, close - open + 1), tick);
        // Keep neighbouring words apart: "la[C]la" becomes "la la".
        const bool keepSpace = open > 0 && close + 1 < lyric.size() && lyric[open - 1] != ' ';
        lyric.erase(open, close - open + 1);
        if (keepSpace) lyric.insert(open, 1, ' ');
        // The rest of the syllable has moved left to the cut, so the scan resumes there:
        // "[C][G]la" gives two chords and leaves "la".
        position = open;
    }
}

void AddXFChordFromMeta(CKaraokeModel&, EventCell* cell, KaraokeChordList& list)
{
    if (!IsXFChordMeta(cell)) return;
    std::vector<uint8_t> bytes = ReadSequencerSpecificBytes(cell);
    // Other lengths are not read as a chord; the exact size also keeps the reads up to index 9 in
    // range.
    if (bytes.size() != 10) return;
    // Stored with the letter B, never "H": the chord must stay a chord for the
    // list and the transposer, and the display respells it under German H.
    std::string text = XFChordText(bytes[6], bytes[7], bytes[8], bytes[9], false);
    if (!text.empty()) AddChord(list, std::move(text), cell->tick);
}

void AddXFChordFromSysEx(CKaraokeModel&, EventCell* cell, KaraokeChordList& list)
{
    if (!IsXFChordSysEx(cell)) return;
    std::vector<uint8_t> bytes = ReadSysExBytes(cell, 16);
    if (bytes.size() <= 8) return;
    std::string text = XFChordText(bytes[4], bytes[5], false);
    if (!text.empty()) AddChord(list, std::move(text), cell->tick);
}
