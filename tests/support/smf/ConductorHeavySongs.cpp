/*
 * Builds two songs in memory whose conductor track can hold far more signatures than the music
 * needs, next to one or two plain tracks. Positions are worked out as absolute ticks, and each
 * track remembers its last one, because the builder takes the distance from the event before.
 */
#include "support/smf/ConductorHeavySongs.h"

#include <string>

namespace smf {
namespace {

constexpr uint32_t kQuarter = 192;
constexpr uint32_t kBar = 4 * kQuarter;

}  // namespace

Bytes ManyKeySignaturesSong(int keySignatures, int bars)
{
    TrackBuilder conductor;
    conductor.Tempo(0, 500000).TimeSignature(0, 4, 2);
    const uint64_t span = uint64_t(bars) * kBar;
    uint64_t at = 0;
    for (int i = 0; i < keySignatures; ++i) {
        // Spreads the signatures evenly, in 64 bits because span times i can pass 32: 8 signatures
        // over 4 bars (3072 ticks) fall every 384 ticks.
        const uint64_t tick = span * uint64_t(i) / uint64_t(keySignatures);
        conductor.KeySignature(uint32_t(tick - at), i % 15 - 7, i % 2);
        at = tick;
    }
    conductor.EndOfTrack();

    TrackBuilder words;
    uint64_t lastTick = 0;
    // Bars 1, 17, 33 open a lyric line with [C] and bars 9, 25, 41 close it with [G] and a CR.
    for (int bar = 1; bar < bars; bar += 8) {
        const uint64_t tick = uint64_t(bar) * kBar;
        words.Lyric(uint32_t(tick - lastTick), bar % 16 == 1 ? "[C]la " : "[G]la\r");
        lastTick = tick;
    }
    words.Lyric(uint32_t(span - kQuarter - lastTick), "end\r");
    words.EndOfTrack();
    FileBuilder file(1, int(kQuarter));
    file.Track(conductor).Track(words);
    return file.Build();
}

Bytes ManyTimeSignaturesSong(int signatures, int notes)
{
    TrackBuilder conductor;
    conductor.Tempo(0, 500000);
    for (int i = 0; i < signatures; ++i) {
        const bool three = i % 2 == 0;
        // The distance is the length of the bar before, hence the crossed numbers: a 3/4 bar
        // follows 384 ticks of 2/4.
        conductor.TimeSignature(i == 0 ? 0 : (three ? 2 : 3) * kQuarter, three ? 3 : 2, 2);
    }
    conductor.EndOfTrack();

    // Bass and piano take turns bar by bar: a bass note, then a chord of three.
    TrackBuilder bass, piano;
    bass.Program(0, 1, 33);
    piano.Program(0, 0, 0);
    static constexpr int kRoots[4] = {0, 5, 7, 9};
    uint32_t bassAt = 0, pianoAt = 0, barStart = 0;
    int written = 0;
    // Whole bars are written, so the count can pass `notes`: asking for 6 goes 1, 4, 5, 8.
    for (int bar = 0; written < notes; ++bar) {
        const uint32_t length = (bar % 2 == 0 ? 3 : 2) * kQuarter;
        const int root = kRoots[bar / 2 % 4];
        if (bar % 2 == 0) {
            // Ends one tick short of the bar: the first bass note stops at 575, the chord enters
            // at 576.
            bass.NoteOn(barStart - bassAt, 1, 36 + root, 90).NoteOff(length - 1, 1, 36 + root);
            bassAt = barStart + length - 1;
            ++written;
        } else {
            const int chord[3] = {60 + root, 64 + root, 67 + root};
            piano.NoteOn(barStart - pianoAt, 0, chord[0], 80).NoteOn(0, 0, chord[1], 80).NoteOn(0, 0, chord[2], 80);
            piano.NoteOff(length - 1, 0, chord[0]).NoteOff(0, 0, chord[1]).NoteOff(0, 0, chord[2]);
            pianoAt = barStart + length - 1;
            written += 3;
        }
        barStart += length;
    }
    bass.EndOfTrack();
    piano.EndOfTrack();
    FileBuilder file(1, int(kQuarter));
    file.Track(conductor).Track(piano).Track(bass);
    return file.Build();
}

}  // namespace smf
