#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "songmodel/ChordAnalyser.h"
#include "songmodel/KaraokeEvents.h"

class CKaraokeChordEvent;

// Chord rows are shared, so a view that copied the list keeps drawing its
// chords while the model rebuilds its own.
using KaraokeChordList = std::vector<std::shared_ptr<CKaraokeChordEvent>>;

// Where the song's lyrics come from (CKaraokeModel::source).
enum : int32_t {
    kLyricSourceNone = 0,
    kLyricSourceTextEvents = 1,  // text, lyric and marker meta events
    kLyricSourceKaraokeSysEx = 2,
    kLyricSourceChordSysExOnly = 3,
};

// CKaraokeModel::trackFlags bits.
enum : int32_t {
    kTrackHasText = 0x01,
    kTrackHasLyrics = 0x02,
    kTrackHasMarkers = 0x04,
    kTrackHasKaraokeSysExText = 0x08,  // karaoke SysEx types 4-7
    kTrackTextsAreInfoLines = 0x10,
    kTrackHasXFChordSysEx = 0x20,
    kTrackHasKaraokeChordSysEx = 0x40,  // karaoke SysEx type 1
    kTrackHasXFChordMeta = 0x80,
    // Beyond the classification's eight: the track's texts are ".kar" lyrics
    // (it has "@KMIDI" or "@L" texts, or line-marked texts that made it the
    // lyric source).
    kTrackTextsAreKarLyrics = 0x100,
};

inline constexpr int kKaraokeTrackCount = 63;  // tracks 0-62 come from the file

// The karaoke document of the loaded song: its lyric events, lines and chords.
// Rebuilt from slot 0 by ApplyLyricsSettings; main thread only.
class CKaraokeModel {
public:
    CKaraokeModel();

    void SetAutoDetect(bool on);
    void SetChordResolution(int n) { analyser.SetResolution(n); }
    void SetSimpleChordNames(bool on) { analyser.SetSimpleChordNames(on); }
    void SetAutomaticResolution(bool on) { analyser.SetAutomaticResolution(on); }

    // The file's own chords are read when chords are shown and detection
    // does not take their place.
    bool WantsFileChords() const { return showChords && (!autoDetect || preferEmbedded); }

    uint8_t chordsFromFile = 0;     // 1: chords hold the file's own, 0: detected
    int32_t highByteCount = 0;      // lyric text bytes of 0x80 and above
    int32_t asciiWordCount = 0;     // ASCII letters and digits of lyric text
    int32_t pendingSysExLines = 0;  // karaoke SysEx lines waiting for their timing mark
    std::vector<SyncMark> syncMarks;
    ChordAnalyser analyser;
    uint8_t showChords = 1;
    uint8_t chordsInBrackets = 1;
    uint8_t chordsWithoutBrackets = 1;
    uint8_t autoDetect = 1;
    uint8_t preferEmbedded = 1;
    std::vector<CKaraokeEvent> events;
    std::vector<CKaraokeLine> lines;
    KaraokeChordList chords;        // in tick order; its size is the chord count
    int32_t source = kLyricSourceNone;
    uint8_t showMarkers = 1;
    std::array<int32_t, kKaraokeTrackCount> trackFlags{};
    // Goes up by one with every rebuild, so that a view can tell whether its
    // copy of the lines and chords is still the model's.
    uint32_t generation = 0;
};

// The one model of the player screen; tests and tools create their own.
// Null until the player screen makes it, and lyric extraction then does nothing.
extern std::shared_ptr<CKaraokeModel> gKaraokeModel;
