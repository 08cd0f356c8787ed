#include "songmodel/LyricExtraction.h"

#include <algorithm>
#include <cctype>

#include "songmodel/ChordDetection.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/ConductorLookups.h"
#include "songmodel/EventChain.h"
#include "songmodel/KaraokeCells.h"
#include "songmodel/LyricCleanup.h"
#include "songmodel/LyricSettings.h"
#include "songmodel/MusicNames.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

namespace {

// Texts before the end of bar 1 (and ticks of the title area) are headers,
// not lyrics or information lines.
constexpr int32_t kFirstBarLastTick = kSongStartTick + kTicksPerWhole - 1;  // 3839
// Chord names in lyrics count from the second beat of the song on.
constexpr int32_t kChordsInLyricsAfterTick = kSongStartTick + kTicksPerQuarter - 1;  // 3263
// A track is busy with lyrics above this many text and lyric events, or
// above this many per bar.
constexpr int kBusyTrackEvents = 150;
constexpr double kBusyEventsPerBar = 1.5;
// From this many texts of one kind on, a track's texts count as lyrics
// (line marks) or as information lines (plain texts).
constexpr int kTextsThatDecide = 3;
// The classic karaoke text events start like this.
constexpr std::string_view kKMidiMark = "@KMIDI";
constexpr size_t kSysExSyncMarksPerTrack = 100;
// What a track loses when its texts are not the song's lyrics.
constexpr int32_t kTrackTextBits = kTrackHasText | kTrackHasLyrics | kTrackTextsAreKarLyrics;
// Room for the lyric events of a usual song, so the list does not grow step by step.
constexpr size_t kEventsReserved = 512;

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

TrackHeader& SongTrack(int track)
{
    return gSongStore->slots[0].tracks[track];
}

// The events of a used track of slot 0 from `lowest` on (EventChain.h), in chain order.
template <typename Visit>
void ForEachTrackEvent(int track, uint8_t lowest, Visit&& visit)
{
    const TrackHeader& header = SongTrack(track);
    if (!header.inUse || !header.first) return;
    ForEachEventFrom(header.first, lowest, visit);
}

void CopySettings(CKaraokeModel& model)
{
    model.showMarkers = gShowMIDIMarkerEvents ? 1 : 0;
    model.showChords = gCollectChordEvents ? 1 : 0;
    model.chordsInBrackets = gDetectChordsWithinBrackets ? 1 : 0;
    model.chordsWithoutBrackets = gDetectChordsNoBrackets ? 1 : 0;
    gChordUseGermanH = gUseGermanHChordCharacter ? 1 : 0;
    gChordSimplifyEnharmonics = gEnharmonicChordSimplifications ? 1 : 0;
    gChordPreferFlats = gPreferFlatChords ? 1 : 0;
    gChordUseDoReMi = gUseDoReMiChords ? 1 : 0;
    model.SetAutoDetect(gAutoDetectChords != 0);
    model.SetChordResolution(gAutoDetectChordResolution);
    model.SetSimpleChordNames(gAutoDetectUseSimpleChords != 0);
    model.SetAutomaticResolution(gAutoDetectUseAutomaticChordResolution != 0);
    model.preferEmbedded = gAutoDetectPreferEmbeddedChords ? 1 : 0;
}

void ClearTextBits(CKaraokeModel& model)
{
    for (int32_t& flags : model.trackFlags) flags &= ~kTrackTextBits;
}

// Step 3 of the classification: when several tracks are busy with lyrics,
// only the busiest keeps them (karaoke files often carry a second copy).
void KeepBusiestLyricTrack(CKaraokeModel& model, const std::array<int, kKaraokeTrackCount>& counts, int bars)
{
    auto busy = [&](int count) { return count > kBusyTrackEvents || double(count) / bars > kBusyEventsPerBar; };
    int busyTracks = 0;
    int busiest = 0;
    for (int t = 0; t < kKaraokeTrackCount; ++t) {
        if (busy(counts[size_t(t)])) ++busyTracks;
        if (counts[size_t(t)] > counts[size_t(busiest)]) busiest = t;
    }
    if (busyTracks < 2) return;
    for (int t = 0; t < kKaraokeTrackCount; ++t) {
        if (t != busiest && busy(counts[size_t(t)])) model.trackFlags[size_t(t)] &= ~kTrackTextBits;
    }
}

// Step 4: with no lyric source yet, chord SysEx or plain texts decide.
void ChooseSourceFromOtherTracks(CKaraokeModel& model, const std::array<int, kKaraokeTrackCount>& counts, int bars)
{
    for (int t = 0; t < kKaraokeTrackCount; ++t) {
        int32_t& flags = model.trackFlags[size_t(t)];
        if (flags & (kTrackHasXFChordSysEx | kTrackHasKaraokeChordSysEx)) {
            model.source = kLyricSourceChordSysExOnly;
        } else if (flags & kTrackTextsAreInfoLines) {
            model.source = kLyricSourceTextEvents;
            // Many plain texts are the lyrics themselves, not information lines.
            if (counts[size_t(t)] > bars / 2) flags &= ~kTrackTextsAreInfoLines;
        }
    }
}

// "(_12_-_Chorus_)" and CR: an information line at the bar nearest the tick.
std::string InformationLineText(std::string_view text, int32_t tick)
{
    int32_t barStart = BarStartTick(tick);
    int32_t barLength = BarLengthAt(tick);
    int32_t nearest = barLength > 0 && 2 * int64_t(tick - barStart) >= barLength ? barStart + barLength : barStart;
    char position[16] = {};
    TickToBarBeatTick(position, nearest, nullptr, nullptr);
    std::string_view bar(position, 4);
    bar.remove_prefix(std::min(bar.find_first_not_of(' '), bar.size()));
    std::string line = "(_";
    line.append(bar);
    line += "_-_";
    line.append(text);
    line += "_)";
    line += kCarriageReturnChar;
    return line;
}

void AddInformationLine(CKaraokeModel& model, std::string text, int32_t tick)
{
    if (tick <= kFirstBarLastTick) return;
    size_t start = text.find_first_not_of("< ");
    if (start == std::string::npos) return;
    size_t end = text.find_last_not_of(' ');
    std::string_view kept = std::string_view(text).substr(start, end + 1 - start);
    model.events.emplace_back(InformationLineText(kept, tick), tick, 1);
}

struct TrackChordKinds {
    bool textsAreChords = false;   // a pure chord track: its texts are chords, not lyrics
    bool lyricsHoldChords = false; // lyrics with some whole-chord syllables
};

TrackChordKinds ClassifyTrackChords(CKaraokeModel& model, int track, int32_t flags)
{
    TrackChordKinds kinds;
    if (!model.showChords || model.source == kLyricSourceKaraokeSysEx) return kinds;
    const bool text = flags & kTrackHasText;
    const bool lyric = flags & kTrackHasLyrics;
    if (text != lyric) {
        if (model.chordsWithoutBrackets) {
            kinds.lyricsHoldChords = IsChordTrack(track, kTextKindText | kTextKindLyric, 5);
        }
    } else if (text && lyric && IsChordTrack(track, kTextKindText, 95)) {
        ExtractChordTextEvents(model, track, kTextKindText, model.chords);
        kinds.textsAreChords = true;
    }
    return kinds;
}

// The song-start tick carries a file's header texts, which are no lyrics;
// "%" marks a chord there, and in a ".kar" track a syllable mark ("\" or
// "/") marks the song's first syllable, which is sung from the very start.
bool IsHeaderText(std::string_view text, int32_t tick, int32_t trackFlags)
{
    if (tick != kSongStartTick || text[0] == '%') return false;
    return !((trackFlags & kTrackTextsAreKarLyrics) && (text[0] == '\\' || text[0] == '/'));
}

// Step 3f: one lyric syllable, its chords taken out first.
void AddLyricCandidate(CKaraokeModel& model, EventCell* cell, int32_t flags, const TrackChordKinds& kinds,
                       bool& madeTitle)
{
    std::string text = EventTextToCString(model, cell);
    const int32_t tick = cell->tick;
    if (model.showChords && tick > kChordsInLyricsAfterTick) {
        bool takenWhole = kinds.lyricsHoldChords && ExtractChordsNoBrackets(model, text, model.chords, tick);
        if (!takenWhole && model.chordsInBrackets) ExtractChordsInBrackets(model, text, model.chords, tick);
    }
    if (text.empty()) return;
    if (text[0] == '@') {
        if (text.size() >= 3 && text[1] == 'T') {
            model.events.emplace_back(text.substr(2) + kCarriageReturnChar, tick, 0);
            madeTitle = true;
        }
        return;
    }
    if (IsHeaderText(text, tick, flags)) return;
    model.events.emplace_back(std::move(text), tick, 0);
}

void ExtractTrack(CKaraokeModel& model, int track, bool& madeTitle)
{
    const int32_t flags = model.trackFlags[size_t(track)];
    const TrackChordKinds kinds = ClassifyTrackChords(model, track, flags);
    model.pendingSysExLines = 0;
    model.syncMarks.clear();
    model.syncMarks.reserve(kSysExSyncMarksPerTrack);

    // Only the karaoke SysEx lyrics need channel messages (their timing marks).
    const bool sysExLyrics = flags & (kTrackHasKaraokeSysExText | kTrackHasKaraokeChordSysEx);
    ForEachTrackEvent(track, sysExLyrics ? kEveryEvent : kNonChannelEvents, [&](EventCell* cell) {
        if (cell->status == kStatusSequencerSpecific && (flags & kTrackHasXFChordMeta) && model.WantsFileChords()) {
            AddXFChordFromMeta(model, cell, model.chords);
        }
        if (cell->status == kStatusSysEx && (flags & kTrackHasXFChordSysEx) && model.WantsFileChords()) {
            AddXFChordFromSysEx(model, cell, model.chords);
        }
        if (sysExLyrics) ReadKaraokeSysExLyrics(model, cell);
        if (cell->status != kStatusText) return;

        const uint8_t kind = cell->aux;
        const bool lyricCandidate = (kind == kTextKindLyric && (flags & kTrackHasLyrics)) ||
                                    (kind == kTextKindText && (flags & kTrackHasText) && !kinds.textsAreChords);
        if ((flags & kTrackTextsAreInfoLines) || !lyricCandidate) {
            bool shown = kind == kTextKindMarker || (kind == kTextKindText && (flags & kTrackTextsAreInfoLines));
            if (model.showMarkers && shown) AddInformationLine(model, EventTextToCString(model, cell), cell->tick);
            return;
        }
        AddLyricCandidate(model, cell, flags, kinds, madeTitle);
    });
}

void BuildChordRows(CKaraokeModel& model)
{
    model.chordsFromFile = 0;
    if (!model.showChords) return;
    if (model.WantsFileChords() && !model.chords.empty()) {
        BuildChordLines(model);
        model.chordsFromFile = 1;
    } else if (model.autoDetect) {
        // Detected chords take the place of the file's.
        model.chords.clear();
        DetectChords(model.analyser, model.chords);
        BuildChordLines(model);
    }
}

void AddSongNameTitle(CKaraokeModel& model)
{
    const char* name = gSongStore->slots[0].name;
    if (name[0] == 0) return;
    std::string title(name, strnlen(name, kNameCapacity - 1));
    model.events.emplace_back(title + kCarriageReturnChar, kSongStartTick, 0);
    model.events.emplace_back(std::string(1, kLineFeedChar), kSongStartTick, 0);
}

}  // namespace

int32_t KaraokeSongEndTick()
{
    int end = SongEndBar(0);
    return end == -1 ? kMaxSongTick : end;
}

void ApplyLyricsSettings(LyricTrackMask tracks)
{
    if (gKaraokeModel) ApplyLyricsSettings(*gKaraokeModel, tracks);
}

void ApplyLyricsSettings(CKaraokeModel& model, LyricTrackMask tracks)
{
    // The rebuild asks for the bar of every note and chord and the key of
    // every bar; the conductor lists do not change while it runs.
    ConductorIndexScope conductorIndex;
    CopySettings(model);
    ClassifyLyricTracks(model, tracks);
    if (model.source != kLyricSourceNone) ExtractLyricLines(model);
    ++model.generation;
}

void ClassifyLyricTracks(CKaraokeModel& model, LyricTrackMask tracks)
{
    model.source = kLyricSourceNone;
    model.trackFlags.fill(0);
    model.events.clear();
    model.lines.clear();
    model.chords.clear();
    std::array<int, kKaraokeTrackCount> counts{};
    if (!gSongStore) return;

    bool lyricSeen = false;
    for (int t = 0; t < kKaraokeTrackCount; ++t) {
        // A track of channel messages only gives no flag and counts nothing.
        if (((tracks >> t) & 1) == 0) continue;
        int32_t& flags = model.trackFlags[size_t(t)];
        int lineMarkTexts = 0;
        int plainTexts = 0;
        bool sysExLyrics = false;
        ForEachTrackEvent(t, kNonChannelEvents, [&](EventCell* cell) {
            if (sysExLyrics) return;
            switch (cell->status) {
            case kStatusSysEx: {
                if (IsKaraokeChordSysEx(cell)) flags |= kTrackHasKaraokeChordSysEx;
                if (IsXFChordSysEx(cell)) flags |= kTrackHasXFChordSysEx;
                std::string text;
                if (IsKaraokeTextSysEx(cell) && ReadKaraokeSysExText(cell, text, 1) && !StartsWith(text, "?")) {
                    flags |= kTrackHasKaraokeSysExText;
                    sysExLyrics = true;
                }
                break;
            }
            case kStatusText: {
                const uint8_t kind = cell->aux;
                if (kind == kTextKindText || kind == kTextKindLyric) ++counts[size_t(t)];
                if (kind == kTextKindLyric) {
                    model.source = kLyricSourceTextEvents;
                    flags = (flags | kTrackHasLyrics) & ~kTrackTextsAreInfoLines;
                    lyricSeen = true;
                } else if (kind == kTextKindMarker) {
                    model.source = kLyricSourceTextEvents;
                    flags |= kTrackHasMarkers;
                } else if (kind == kTextKindText) {
                    flags |= kTrackHasText;
                    std::string text = EventTextToCString(model, cell);
                    if (StartsWith(text, kKMidiMark) || StartsWith(text, "@L") || StartsWith(text, "<") ||
                        StartsWith(text, "%")) {
                        model.source = kLyricSourceTextEvents;
                        flags &= ~kTrackTextsAreInfoLines;
                        if (text[0] == '@') flags |= kTrackTextsAreKarLyrics;
                    } else if (StartsWith(text, "\\") || StartsWith(text, "/")) {
                        if (++lineMarkTexts >= kTextsThatDecide) {
                            model.source = kLyricSourceTextEvents;
                            flags = (flags & ~kTrackTextsAreInfoLines) | kTrackTextsAreKarLyrics;
                        }
                    } else if (!text.empty() && !lyricSeen && model.source != kLyricSourceTextEvents &&
                               cell->tick > kFirstBarLastTick) {
                        if (++plainTexts >= kTextsThatDecide) flags |= kTrackTextsAreInfoLines;
                    }
                }
                break;
            }
            case kStatusSequencerSpecific:
                if (IsXFChordMeta(cell)) flags |= kTrackHasXFChordMeta;
                break;
            default:
                break;
            }
        });
        if (sysExLyrics) {
            // Karaoke SysEx lyrics win over every text and lyric event.
            ClearTextBits(model);
            model.source = kLyricSourceKaraokeSysEx;
            return;
        }
    }

    // The song's bars, its end found once (every track's last event).
    const int bars = std::max(1, BarOfTick(KaraokeSongEndTick(), nullptr, nullptr));
    KeepBusiestLyricTrack(model, counts, bars);
    if (model.source == kLyricSourceNone) ChooseSourceFromOtherTracks(model, counts, bars);
    if (model.source == kLyricSourceNone && model.showChords && model.autoDetect) {
        // A song without lyrics shows the chords detected from its notes.
        model.chordsFromFile = 0;
        DetectChords(model.analyser, model.chords);
        BuildChordLines(model);
    }
}

bool ExtractLyricLines(CKaraokeModel& model)
{
    model.highByteCount = 0;
    model.asciiWordCount = 0;
    if (!gSongStore) {
        model.source = kLyricSourceNone;
        return false;
    }

    model.events.reserve(kEventsReserved);
    bool songNameTitle = false;
    if (model.source != kLyricSourceKaraokeSysEx) {
        size_t before = model.events.size();
        AddSongNameTitle(model);
        songNameTitle = model.events.size() != before;
    }
    bool madeTitle = false;
    for (int t = 0; t < kKaraokeTrackCount; ++t) {
        if (model.trackFlags[size_t(t)] != 0 && SongTrack(t).inUse) ExtractTrack(model, t, madeTitle);
    }

    if (madeTitle && songNameTitle) model.events.erase(model.events.begin(), model.events.begin() + 2);
    if (model.source == kLyricSourceTextEvents) {
        CleanKarLyrics(model);
        MoveLineStartsBack(model);
    } else if (model.source == kLyricSourceKaraokeSysEx) {
        DropLineBreakRuns(model);
    }
    // The chord rows are built after the clean-up, which takes the "%" chord
    // marks out of the lyrics: built before it, those chords would stand
    // after the rows' bar grid, out of tick order.
    BuildChordRows(model);
    if (model.events.empty() && model.chords.empty()) {
        model.source = kLyricSourceNone;
        return false;
    }
    FinishLyricLines(model);
    return true;
}

std::string EventTextToCString(CKaraokeModel& model, EventCell* cell)
{
    std::string text = ReadEventText(cell);
    for (unsigned char c : text) {
        if (c >= 0x80) ++model.highByteCount;
        else if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) ++model.asciiWordCount;
    }
    return text;
}

std::vector<std::string> SplitString(std::string_view text, char separator, bool keepEmpty)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (keepEmpty || !piece.empty()) pieces.emplace_back(piece);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return pieces;
}
