/*
 * Builds small karaoke songs in code, one for each way a file can carry its words or chords.
 * TimedTrack takes events at absolute ticks and hands them to a track builder as the deltas a MIDI
 * file stores. End() closes a track, and Song() puts the conductor in front of the others. Within
 * one track the calls must follow time order, because each delta is measured from the event
 * before.
 */
#include "support/karaoke/KaraokeFiles.h"

namespace karaoke {

TimedTrack& TimedTrack::Meta(uint32_t tick, uint8_t type, std::string_view text)
{
    track_.Text(Delta(tick), type, text);
    return *this;
}

TimedTrack& TimedTrack::MetaBytes(uint32_t tick, uint8_t type, const smf::Bytes& data)
{
    track_.Meta(Delta(tick), type, data);
    return *this;
}

TimedTrack& TimedTrack::SysEx(uint32_t tick, const smf::Bytes& body)
{
    track_.SysEx(Delta(tick), body);
    return *this;
}

TimedTrack& TimedTrack::Control(uint32_t tick, int channel, int controller, int value)
{
    track_.Control(Delta(tick), channel, controller, value);
    return *this;
}

TimedTrack& TimedTrack::Program(uint32_t tick, int channel, int program)
{
    track_.Program(Delta(tick), channel, program);
    return *this;
}

TimedTrack& TimedTrack::NoteOn(uint32_t tick, int channel, int note)
{
    // The velocity is fixed at 100; it must not be 0, which MIDI reads as a note off.
    track_.NoteOn(Delta(tick), channel, note, 100);
    return *this;
}

TimedTrack& TimedTrack::NoteOff(uint32_t tick, int channel, int note)
{
    track_.NoteOff(Delta(tick), channel, note);
    return *this;
}

// Closes a copy, so the track itself stays open and can take more events afterwards.
smf::TrackBuilder TimedTrack::End() const
{
    smf::TrackBuilder t = track_;
    t.EndOfTrack();
    return t;
}

// Events at 768, 768 and 960 give deltas 768, 0 and 192. The subtraction is unsigned: a tick
// before the last one would wrap to a huge delta.
uint32_t TimedTrack::Delta(uint32_t tick)
{
    uint32_t delta = tick - last_;
    last_ = tick;
    return delta;
}

// The type is the fifth byte and the text follows with no length or terminator, so an empty text,
// as in a timing mark, gives a body of just five bytes.
smf::Bytes KaraokeSysEx(uint8_t type, std::string_view text)
{
    smf::Bytes body;
    body.reserve(5 + text.size());
    for (uint8_t b : {uint8_t(0x00), uint8_t(0x20), uint8_t(0x24), uint8_t(0x00), type}) body.push_back(b);
    for (char c : text) body.push_back(uint8_t(c));
    return body;
}

smf::Bytes XFChord(uint8_t root, uint8_t type, uint8_t bass, uint8_t bassType)
{
    return {0x43, 0x7B, 0x01, root, type, bass, bassType};
}

smf::TrackBuilder ConductorTrack(const std::string& name)
{
    smf::TrackBuilder t;
    if (!name.empty()) t.TrackName(0, name);
    // The time signature's denominator is a power of two, so 4 and 2 mean 4/4. The tempo is
    // microseconds per quarter note: 500000 is half a second, 120 BPM.
    t.TimeSignature(0, 4, 2).Tempo(0, 500000).EndOfTrack();
    return t;
}

smf::FileBuilder Song(const smf::TrackBuilder& conductor, std::initializer_list<smf::TrackBuilder> tracks)
{
    smf::FileBuilder file(1, 192);
    file.Track(conductor);
    for (const auto& t : tracks) file.Track(t);
    return file;
}

smf::FileBuilder KarSong()
{
    TimedTrack words;
    words.Text(0, "@KMIDI KARAOKE FILE").Text(0, "@LENGL").Text(0, "@TTest Song").Text(0, "@TSinger");
    // By the .kar convention a backslash starts a new paragraph and a slash a new line; leading
    // spaces separate words, and a text without one continues the word before.
    words.Text(kBar, "\\Hello").Text(kBar + kBeat, " world").Text(kBar + 2 * kBeat, "/how");
    words.Text(kBar + 3 * kBeat, " are").Text(2 * kBar, " you");
    return Song(ConductorTrack("Sequence Name"), {words.End()});
}

smf::FileBuilder LyricMetaSong()
{
    // Line breaks come in three shapes here: CR and LF in separate events 96 ticks apart, CR LF
    // inside one syllable, and a lone CR.
    TimedTrack lyrics;
    lyrics.Lyric(kBar, "Twin").Lyric(kBar + 96, "kle ").Lyric(kBar + 2 * 96, "star\r").Lyric(kBar + 3 * 96, "\n");
    lyrics.Lyric(kBar + 4 * 96, "How ").Lyric(kBar + 5 * 96, "I\r\n").Lyric(kBar + 6 * 96, "won");
    lyrics.Lyric(kBar + 7 * 96, "der\r");
    return Song(ConductorTrack(), {lyrics.End()});
}

smf::FileBuilder KaraokeSysExSong()
{
    TimedTrack t;
    // A block of four lines sent ahead; each timing mark releases the next.
    t.SysEx(0, KaraokeSysEx(4, "Hello world")).SysEx(0, KaraokeSysEx(5, "How are you"));
    t.SysEx(0, KaraokeSysEx(6, "Fine")).SysEx(0, KaraokeSysEx(7, "Bye"));
    // The mark and the chord share a tick, and stay in the order in which they are added.
    t.SysEx(kBar, KaraokeSysEx(8, "")).SysEx(kBar, KaraokeSysEx(1, "C"));
    t.Control(kBar, 0, 31, 5).Control(kBar + 96, 0, 31, 10).Control(kBar + 160, 0, 31, 127);
    t.SysEx(kBar + 384, KaraokeSysEx(8, "")).SysEx(kBar + 384, KaraokeSysEx(1, "G7"));
    // Position 5 falls inside "are".
    t.Control(kBar + 384, 0, 31, 3).Control(kBar + 432, 0, 31, 5).Control(kBar + 480, 0, 31, 6);
    t.Control(kBar + 576, 0, 31, 9).Control(kBar + 660, 0, 31, 0);
    // The last two marks release "Fine" at file tick 1536 and "Bye" at 1728, song ticks 4608 and
    // 4800. Neither line gets controller marks.
    t.SysEx(2 * kBar, KaraokeSysEx(8, "")).SysEx(2 * kBar + kBeat, KaraokeSysEx(8, ""));
    return Song(ConductorTrack("Not shown"), {t.End()});
}

smf::FileBuilder XFChordSong()
{
    TimedTrack lyrics;
    lyrics.Lyric(kBar, "Hel").Lyric(kBar + kBeat, "lo\r").Lyric(3 * kBar, "end\r");
    TimedTrack chords;
    // Root 0x31 is C and 0x35 is G; type 0x00 is major and 19 a seventh. With the default bass of
    // 0x7F the chord has no separate bass.
    chords.MetaBytes(kBar, 0x7F, XFChord(0x31, 0x00)).MetaBytes(2 * kBar, 0x7F, XFChord(0x35, 19));
    // The chord comes 24 ticks after the syllable at bar 4: file tick 2328, against 2304 for the
    // lyric.
    chords.MetaBytes(3 * kBar + 24, 0x7F, XFChord(0x31, 19, 0x33, 34));
    return Song(ConductorTrack(), {lyrics.End(), chords.End()});
}

smf::FileBuilder BracketChordSong()
{
    TimedTrack lyrics;
    // One chord opens its syllable and the other stands in the middle of one. The round brackets
    // further down hold a sung word, not a chord.
    lyrics.Lyric(kBar, "[C]Twin").Lyric(kBar + kBeat, "kle\r").Lyric(2 * kBar, "la[G]la\r");
    lyrics.Lyric(3 * kBar, "(Hello)\r");
    return Song(ConductorTrack(), {lyrics.End()});
}

smf::FileBuilder ChordSyllableSong()
{
    TimedTrack lyrics;
    const char* syllables[] = {"Am", "We ", "all ", "live ", "F", "in ", "a ", "yel", "G7", "low ", "sub", "ma", "rine\r"};
    uint32_t tick = kBar;
    // Chord names take a time slot like any word: "Am" is at 768, "We " at 864, and the last of
    // the 13 syllables at 768 + 12 * 96 = 1920.
    for (const char* s : syllables) {
        lyrics.Lyric(tick, s);
        tick += 96;
    }
    return Song(ConductorTrack(), {lyrics.End()});
}

smf::FileBuilder SingAlongSong()
{
    static const char* const kWords[kSingAlongLines][4] = {
        {"[C]Twin", "kle ", "lit", "tle star\r"}, {"[G]How ", "I ", "won", "der\r"},
        {"[Am]What ", "you ", "are ", "so\r"},    {},
        {"[C]Like ", "a ", "dia", "mond\r"},      {"[G]In ", "the ", "sky ", "bright\r"},
        {"[Am]When ", "the ", "sun ", "sets\r"},  {"[F]Then ", "you ", "shine ", "again\r"},
    };
    TimedTrack words;
    for (int line = 0; line < kSingAlongLines; ++line) {
        if (line == 3) {
            // One long syllable: a narrow view splits it at its spaces.
            words.Lyric(kBar * 4, "[F]Up above the world so high\r");
            continue;
        }
        for (int s = 0; s < 4; ++s) words.Lyric(kBar * uint32_t(line + 1) + kBeat * uint32_t(s), kWords[line][s]);
    }

    // Each part: its set-up at the start, then a note on every beat of bars 1 to 10.
    auto part = [](int channel, int program, int note) {
        TimedTrack t;
        t.Program(0, channel, program).Control(0, channel, 7, 100).Control(0, channel, 10, 64);
        t.Control(0, channel, 91, 40).Control(0, channel, 93, 0);
        // 40 beats are ten 4/4 bars. Each note lasts half a beat, so it ends before the same note
        // is struck again; the last ends at 39 * 192 + 96 = 7584.
        for (uint32_t beat = 0; beat < 40; ++beat) {
            t.NoteOn(beat * kBeat, channel, note);
            t.NoteOff(beat * kBeat + kBeat / 2, channel, note);
        }
        return t.End();
    };
    // Channels count from 0 here, so 9 is MIDI channel 10, the drums.
    return Song(ConductorTrack("Sing Along"), {words.End(), part(0, 0, 72), part(1, 33, 36), part(9, 0, 38)});
}

}  // namespace karaoke
