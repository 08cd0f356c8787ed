#pragma once
// Karaoke songs as Standard MIDI File bytes, one per lyric source, at
// division 192 so that a file tick t is the song tick 3072 + t. The
// conductor chunk holds only meta events, so the first chunk after it is
// track 0 of the loaded song.

#include <cstdint>
#include <string>
#include <string_view>

#include "support/smf/SmfBuilder.h"

namespace karaoke {

inline constexpr uint32_t kBar = 768;   // a 4/4 bar in file ticks
inline constexpr uint32_t kBeat = 192;

// Events at absolute file ticks (which must not go backwards).
class TimedTrack {
public:
    TimedTrack& Text(uint32_t tick, std::string_view text) { return Meta(tick, 0x01, text); }
    TimedTrack& Lyric(uint32_t tick, std::string_view text) { return Meta(tick, 0x05, text); }
    TimedTrack& Marker(uint32_t tick, std::string_view text) { return Meta(tick, 0x06, text); }
    TimedTrack& Meta(uint32_t tick, uint8_t type, std::string_view text);
    TimedTrack& MetaBytes(uint32_t tick, uint8_t type, const smf::Bytes& data);
    // The body after F0; the closing F7 is added.
    TimedTrack& SysEx(uint32_t tick, const smf::Bytes& body);
    TimedTrack& Control(uint32_t tick, int channel, int controller, int value);
    TimedTrack& Program(uint32_t tick, int channel, int program);
    TimedTrack& NoteOn(uint32_t tick, int channel, int note);
    TimedTrack& NoteOff(uint32_t tick, int channel, int note);
    // The track closed with its end-of-track event.
    smf::TrackBuilder End() const;

private:
    uint32_t Delta(uint32_t tick);
    smf::TrackBuilder track_;
    uint32_t last_ = 0;
};

// Karaoke SysEx body: 00 20 24 00, the type (1 chord, 4-7 line, 8 timing
// mark), the text.
smf::Bytes KaraokeSysEx(uint8_t type, std::string_view text);
// XF chord meta data (type 7F): 43 7B 01, root, type, bass, bass type.
smf::Bytes XFChord(uint8_t root, uint8_t type, uint8_t bass = 0x7F, uint8_t bassType = 0);

// 4/4 at 120 BPM, named when a name is given (the song's sequence name).
smf::TrackBuilder ConductorTrack(const std::string& name = "");
// Format 1, division 192: the conductor, then the tracks.
smf::FileBuilder Song(const smf::TrackBuilder& conductor, std::initializer_list<smf::TrackBuilder> tracks);

// A ".kar" file named "Sequence Name": "@KMIDI", "@L" and two "@T" title
// texts at the start, then \Hello, " world", /how, " are", " you" a beat
// apart from bar 2 (file tick 768).
smf::FileBuilder KarSong();

// Lyric meta events with CR and LF inside syllables: Twin kle·star\r \n
// How·I\r\n won der\r, 96 ticks apart from bar 2.
smf::FileBuilder LyricMetaSong();

// Karaoke SysEx lines "Hello world", "How are you", "Fine", "Bye" sent
// ahead at the start; timing marks at bars 2 (3840), 4224, 4608 and 4800;
// controller-31 marks 5 and 10 (closed by 127) for the first line, 3, 5, 6
// and 9 (closed by 0) for the second; karaoke SysEx chords C and G7.
smf::FileBuilder KaraokeSysExSong();

// Lyrics Hel lo\r at bar 2 and end\r at bar 4 on track 0; XF chord meta
// events on track 1: C at bar 2, G7 at bar 3, C7/E 24 ticks after bar 4.
smf::FileBuilder XFChordSong();

// Lyrics with chords in brackets: [C]Twin kle\r at bar 2, la[G]la\r at bar
// 3, (Hello)\r at bar 4.
smf::FileBuilder BracketChordSong();

// A lyric track whose whole-chord syllables Am, F and G7 stand among the
// words of "We all live in a yellow submarine", 96 ticks apart from bar 2.
smf::FileBuilder ChordSyllableSong();

// A song to sing along with, named "Sing Along" (its sequence name): eight
// lyric lines (lyric events) of four syllables a beat apart, one line a bar
// from bar 2 (file tick 768), but the fourth, one long syllable; chords in
// brackets ([C], [G], [Am], [F] at each line's start); a melody on channel 1 (program 0, volume 100, pan
// 64, reverb 40, chorus 0), a bass on channel 2 (program 33) and drums on
// channel 10, a note on each beat from bar 1 to bar 10. 40 beats at 120 BPM.
smf::FileBuilder SingAlongSong();
inline constexpr int kSingAlongLines = 8;

}  // namespace karaoke
