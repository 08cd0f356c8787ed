#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "songmodel/TimeBase.h"

// Line markers inside stored lyric text: CR ends a line, LF stands for an
// empty line (a paragraph break).
inline constexpr char kCarriageReturnChar = '\r';
inline constexpr char kLineFeedChar = '\n';

// One lyric event: a syllable, word, line break or information text. The text
// holds the bytes as stored in the file (any character set), with CR and LF
// as line markers. Chord events derive from it.
class CKaraokeEvent {
public:
    CKaraokeEvent() = default;
    CKaraokeEvent(std::string text, int32_t tick, uint8_t info = 0)
        : text(std::move(text)), tick(tick), info(info)
    {
    }
    CKaraokeEvent(const CKaraokeEvent&) = default;
    CKaraokeEvent(CKaraokeEvent&&) noexcept = default;
    CKaraokeEvent& operator=(const CKaraokeEvent&) = default;
    CKaraokeEvent& operator=(CKaraokeEvent&&) noexcept = default;
    virtual ~CKaraokeEvent() = default;

    std::string text;
    int32_t tick = 0;
    uint8_t info = 0;  // 1 for marker/information lines and the line feeds around them
};

// One lyric line: its syllables and their texts joined without CR and LF.
class CKaraokeLine {
public:
    CKaraokeLine() = default;
    // A line of one syllable, shown from that syllable's tick (the layout
    // makes these when it splits a long single-syllable line).
    explicit CKaraokeLine(const CKaraokeEvent& event)
        : text(event.text), syllables{event}, tick(event.tick), info(event.info), displayTick(event.tick)
    {
    }

    std::string text;
    std::vector<CKaraokeEvent> syllables;
    int32_t tick = kSongStartTick;  // tick of the first event
    uint8_t info = 0;
    uint8_t wrapped = 0;                   // set by the layout for continuation lines
    int32_t displayTick = kSongStartTick;
};

// A controller-31 syllable mark of the karaoke SysEx line being read.
struct SyncMark {
    uint8_t position = 0;  // character offset in the line
    int32_t tick = 0;
};
