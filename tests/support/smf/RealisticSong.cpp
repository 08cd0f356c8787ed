/*
 * Makes up a whole multi-track song from one seed, and the same seed gives the same bytes.
 * RealisticSong draws the shape and the chords first, then calls one function per part; each adds
 * events at absolute ticks to a TimedTrack, whose Build sorts them and turns them into distances
 * for the file. One Dice is passed by reference through all of it, so a throw added, dropped or
 * moved changes everything drawn after it.
 */
#include "support/smf/RealisticSong.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace smf {
namespace {

// A small generator of our own, so that every library gives the same songs.
class Dice {
public:
    // The odd multiplier keeps different seeds at different states, and the added constant gives
    // seed 0 a state other than 0, where the shifts in Next() would stay for good.
    explicit Dice(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // n must be above 0; the result runs from 0 to n - 1.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
    // Both ends can come up: Between(1, 3) gives 1, 2 or 3.
    int Between(int low, int high) { return low + Below(high - low + 1); }
    bool Chance(int percent) { return Below(100) < percent; }

private:
    uint32_t state_;
};

// Which 8-bar sections a part plays in (real arrangements leave parts out).
class Sections {
public:
    Sections(Dice& dice, int percent)
    {
        // All eight sections are thrown for, and the first is then switched on regardless, so a
        // part is heard from the start of the song.
        for (auto& on : on_) on = dice.Chance(percent);
        on_[0] = true;
    }
    // The eight sections cover 64 bars and then repeat: bar 70 is in section 8, which reads entry
    // 0 again.
    bool Plays(int bar) const { return on_[size_t(bar / 8) % on_.size()]; }

private:
    std::array<bool, 8> on_{};
};

// The bytes begin with the status byte, which Build reads, so they must not be empty.
struct Timed {
    uint32_t tick;
    Bytes bytes;
};

// One track's events at absolute ticks, written out in tick order (events
// of one tick keep the order they were added in) with delta times, and with
// running status where the song's writer uses it.
class TimedTrack {
public:
    explicit TimedTrack(bool runningStatus) : runningStatus_(runningStatus) {}
    void Add(uint32_t tick, Bytes bytes) { events_.push_back({tick, std::move(bytes)}); }
    // Without data2 the message has a single data byte, as a program change needs. Data is cut to
    // 7 bits, so that it can't be taken for a status byte.
    void Channel(uint32_t tick, int kind, int channel, int data1, int data2 = -1)
    {
        Bytes b{static_cast<uint8_t>(kind | channel), static_cast<uint8_t>(data1 & 0x7F)};
        if (data2 >= 0) b.push_back(static_cast<uint8_t>(data2 & 0x7F));
        Add(tick, std::move(b));
    }
    void Meta(uint32_t tick, uint8_t type, const Bytes& data)
    {
        // A meta event is 0xFF, its type, the length of its data as a variable-length number, then
        // the data.
        Bytes b{0xFF, type};
        Bytes length = Vlq(static_cast<uint32_t>(data.size()));
        b.insert(b.end(), length.begin(), length.end());
        b.insert(b.end(), data.begin(), data.end());
        Add(tick, std::move(b));
    }
    void Text(uint32_t tick, uint8_t type, const std::string& text) { Meta(tick, type, Bytes(text.begin(), text.end())); }

    TrackBuilder Build(uint32_t endTick)
    {
        // Must be stable: SetUp's bank select has to stay ahead of its program change at tick 0,
        // and a pitch bend's reset ahead of the next note.
        std::stable_sort(events_.begin(), events_.end(), [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
        TrackBuilder track;
        uint32_t at = 0;
        uint8_t running = 0;
        for (const Timed& e : events_) {
            const uint8_t status = e.bytes[0];
            // A channel message with the status of the one before leaves it out: a note-on 0x91
            // followed by its note-off as 0x91 with velocity 0 writes two data bytes for the
            // second.
            if (status < 0xF0 && runningStatus_ && status == running) {
                track.Event(e.tick - at, Bytes(e.bytes.begin() + 1, e.bytes.end()));
            } else {
                track.Event(e.tick - at, e.bytes);
            }
            if (status < 0xF0) running = status;
            else if (status == 0xF0) running = 0;
            at = e.tick;
        }
        // Unsigned, so an event past endTick would make the difference wrap; the track then ends
        // at its last event.
        track.EndOfTrack(endTick > at ? endTick - at : 0);
        return track;
    }

private:
    bool runningStatus_;
    std::vector<Timed> events_;
};

constexpr const char* kWords[] = {"love", "night", "dream", "heart", "fire", "river", "home", "light",
                                  "rain", "sky", "road", "time", "away", "again", "tonight", "forever"};
constexpr const char* kSyllables[] = {"ba", "by", "hold", "me", "close", "and", "ne", "ver", "let", "go",
                                      "un", "der", "the", "mo", "on", "we", "are", "danc", "ing", "slow"};

// What the parts have in common, drawn once so that their bars, pitches and way of writing
// note-offs agree.
struct Shape {
    int division;
    int beatsPerBar;
    int bars;
    uint32_t microsecondsPerQuarter;
    int scaleRoot;
    bool runningStatus;
    bool offAsZeroVelocity;
};

Shape ShapeOf(Dice& dice)
{
    // 480 stands twice and so comes up twice as often as the others.
    static constexpr int kDivisions[] = {96, 120, 192, 240, 384, 480, 480, 960};
    Shape s{};
    s.division = kDivisions[dice.Below(8)];
    s.beatsPerBar = dice.Chance(80) ? 4 : 3;
    const int bpm = dice.Between(72, 168);
    const int seconds = dice.Between(120, 300);
    // 180 seconds at 120 bpm are 360 beats, or 90 bars of 4/4. The lowest throws (120 seconds, 72
    // bpm, 4/4) still give 36.
    s.bars = std::max(8, seconds * bpm / 60 / s.beatsPerBar);
    // 120 bpm gives 500000. The slowest, 72 bpm, gives 833333, which fits the three bytes of a
    // tempo event.
    s.microsecondsPerQuarter = static_cast<uint32_t>(60'000'000 / bpm);
    s.scaleRoot = dice.Below(12);
    s.runningStatus = dice.Chance(75);
    s.offAsZeroVelocity = dice.Chance(70);
    return s;
}

void Note(TimedTrack& t, const Shape& s, uint32_t tick, uint32_t length, int channel, int note, int velocity)
{
    note = std::clamp(note, 0, 127);
    // At least 1, since a note-on with velocity 0 means note-off.
    t.Channel(tick, 0x90, channel, note, std::clamp(velocity, 1, 127));
    if (s.offAsZeroVelocity) t.Channel(tick + length, 0x90, channel, note, 0);
    else t.Channel(tick + length, 0x80, channel, note, 64);
}

void SetUp(TimedTrack& t, Dice& dice, int channel, int program)
{
    // Bank select (controllers 0 and 32) takes effect with the next program change, so it is added
    // before it.
    if (dice.Chance(40)) {
        t.Channel(0, 0xB0, channel, 0, 0);
        t.Channel(0, 0xB0, channel, 32, 0);
    }
    t.Channel(0, 0xC0, channel, program);
    t.Channel(0, 0xB0, channel, 7, dice.Between(70, 110));
    t.Channel(0, 0xB0, channel, 10, dice.Between(20, 108));
    if (dice.Chance(80)) t.Channel(0, 0xB0, channel, 91, dice.Between(0, 80));
    if (dice.Chance(60)) t.Channel(0, 0xB0, channel, 93, dice.Between(0, 40));
}

// The chord of each bar: a degree of the scale, as pitch classes above the root.
std::vector<int> Progression(Dice& dice, int bars)
{
    static constexpr int kDegrees[] = {0, 5, 7, 9, 2, 4};
    std::array<int, 4> pattern{};
    // Four throws make a pattern that repeats every four bars: with 0, 9, 5, 7, bar 6 gets 5. The
    // result has one entry per bar, so the parts can index it by bar.
    for (int& d : pattern) d = kDegrees[dice.Below(6)];
    std::vector<int> chords;
    for (int bar = 0; bar < bars; ++bar) chords.push_back(pattern[size_t(bar % 4)]);
    return chords;
}

TrackBuilder Conductor(Dice& dice, const Shape& s, uint32_t end)
{
    TimedTrack t(false);
    const uint32_t bar = static_cast<uint32_t>(s.division * s.beatsPerBar);
    t.Text(0, 0x03, "Song " + std::to_string(dice.Below(1000)));
    if (dice.Chance(50)) t.Text(0, 0x02, "(c) 1998 Nobody Music");
    // The second byte is a power of two: 2 means quarters.
    t.Meta(0, 0x58, {static_cast<uint8_t>(s.beatsPerBar), 2, 24, 8});
    // The key is a signed count of sharps or flats stored in one byte: -3, three flats, becomes
    // 0xFD.
    t.Meta(0, 0x59, {static_cast<uint8_t>(static_cast<int8_t>(dice.Between(-4, 4))), 0});
    Bytes tempo;
    AppendBigEndian(tempo, s.microsecondsPerQuarter, 3);
    t.Meta(0, 0x51, tempo);
    const int changes = dice.Chance(40) ? dice.Between(1, 30) : 0;
    for (int i = 0; i < changes; ++i) {
        Bytes other;
        AppendBigEndian(other, s.microsecondsPerQuarter + static_cast<uint32_t>(dice.Between(0, 40000)), 3);
        // Changes fall on bar starts and only hold or slow the first tempo: at 120 bpm the slowest
        // is 540000, about 111 bpm. Of two on one bar the later throw wins, as it is written last.
        t.Meta(bar * static_cast<uint32_t>(dice.Below(s.bars)), 0x51, other);
    }
    for (int b = 0; b < s.bars; b += 16) t.Text(bar * static_cast<uint32_t>(b), 0x06, b == 0 ? "Intro" : "Verse");
    return t.Build(end);
}

TrackBuilder Drums(Dice& dice, const Shape& s, uint32_t end)
{
    TimedTrack t(s.runningStatus);
    t.Text(0, 0x03, "Drums");
    SetUp(t, dice, 9, 0);
    const Sections sections(dice, 85);
    const uint32_t eighth = static_cast<uint32_t>(s.division / 2);
    const bool hats = dice.Chance(60);
    for (int b = 0; b < s.bars; ++b) {
        if (!sections.Plays(b)) continue;
        for (int e = 0; e < 2 * s.beatsPerBar; ++e) {
            uint32_t tick = static_cast<uint32_t>(b * s.beatsPerBar * s.division) + static_cast<uint32_t>(e) * eighth;
            // Without `hats` the hi-hat plays on the beats alone, not on every eighth.
            if (hats || e % 2 == 0) Note(t, s, tick, eighth / 2, 9, 42, dice.Between(60, 100));
            // In eighths, the bass drum falls on beats 1 and 3 and the snare on 2 and 4; a 3/4 bar
            // has one snare.
            if (e % 4 == 0) Note(t, s, tick, eighth / 2, 9, 36, 110);
            if (e % 4 == 2) Note(t, s, tick, eighth / 2, 9, 38, 100);
        }
        // A crash on the last eighth of each 8-bar section: at division 480 in 4/4, bar 7 puts it
        // at 15360 - 240 = 15120.
        if (b % 8 == 7) Note(t, s, static_cast<uint32_t>((b + 1) * s.beatsPerBar * s.division) - eighth, eighth, 9, 49, 120);
    }
    return t.Build(end);
}

TrackBuilder Bass(Dice& dice, const Shape& s, const std::vector<int>& chords, uint32_t end)
{
    TimedTrack t(s.runningStatus);
    t.Text(0, 0x03, "Bass");
    SetUp(t, dice, 1, dice.Between(32, 39));
    const Sections sections(dice, 80);
    // Quarters or eighths, thrown once for the whole part.
    const uint32_t step = static_cast<uint32_t>(s.division / (dice.Chance(50) ? 1 : 2));
    const int steps = s.beatsPerBar * s.division / static_cast<int>(step);
    for (int b = 0; b < s.bars; ++b)
        if (sections.Plays(b))
        for (int e = 0; e < steps; ++e) {
            // Every fourth step of a bar plays the fifth above the root; a 3/4 bar in quarters has
            // three steps and so stays on the root.
            const int note = 36 + s.scaleRoot + chords[size_t(b)] + (e % 4 == 3 ? 7 : 0);
            // The ten ticks less free a repeated key before it is struck again; the shortest step,
            // 48 ticks at division 96, still leaves 38.
            Note(t, s, static_cast<uint32_t>(b * s.beatsPerBar * s.division) + static_cast<uint32_t>(e) * step,
                 step - 10, 1, note, dice.Between(80, 110));
        }
    return t.Build(end);
}

// Plays one of two accompaniments: with `pedal`, a chord every two beats under the sustain pedal;
// without it, one chord held for the bar, with a swell now and then.
TrackBuilder Chords(Dice& dice, const Shape& s, const std::vector<int>& chords, int channel, int program,
                    bool pedal, uint32_t end)
{
    TimedTrack t(s.runningStatus);
    t.Text(0, 0x03, "Chords " + std::to_string(channel));
    SetUp(t, dice, channel, program);
    const Sections sections(dice, pedal ? 75 : 50);
    const uint32_t beat = static_cast<uint32_t>(s.division);
    for (int b = 0; b < s.bars; ++b) {
        if (!sections.Plays(b)) continue;
        const uint32_t barTick = static_cast<uint32_t>(b * s.beatsPerBar) * beat;
        if (pedal) {
            t.Channel(barTick, 0xB0, channel, 64, 127);
            // The pedal lifts five ticks before the bar ends, so the old chord is let go before
            // the next bar presses it again.
            t.Channel(barTick + beat * static_cast<uint32_t>(s.beatsPerBar) - 5, 0xB0, channel, 64, 0);
        }
        for (int beatIndex = 0; beatIndex < s.beatsPerBar; beatIndex += pedal ? 2 : s.beatsPerBar) {
            const int root = 60 + s.scaleRoot + chords[size_t(b)];
            const uint32_t length = pedal ? 2 * beat - 20 : beat * static_cast<uint32_t>(s.beatsPerBar) - 20;
            // A major triad, with the major seventh added to about three chords in ten; the throw
            // is made for that interval only.
            for (int interval : {0, 4, 7, 11})
                if (interval != 11 || dice.Chance(30))
                    Note(t, s, barTick + static_cast<uint32_t>(beatIndex) * beat, length, channel, root + interval,
                         dice.Between(50, 90));
        }
        // Every fourth bar expression rises from 70 to 119 in eight steps, half a beat apart.
        if (!pedal && b % 4 == 0)
            for (int i = 0; i < 8; ++i)
                t.Channel(barTick + static_cast<uint32_t>(i) * beat / 2, 0xB0, channel, 11, 70 + 7 * i);
    }
    return t.Build(end);
}

TrackBuilder Melody(Dice& dice, const Shape& s, int channel, uint32_t end)
{
    static constexpr int kScale[] = {0, 2, 4, 5, 7, 9, 11, 12};
    TimedTrack t(s.runningStatus);
    t.Text(0, 0x03, "Melody");
    SetUp(t, dice, channel, dice.Between(0, 80));
    const Sections sections(dice, 50);
    const uint32_t beat = static_cast<uint32_t>(s.division);
    const uint32_t barTicks = beat * static_cast<uint32_t>(s.beatsPerBar);
    // Starts after four bars of introduction. The tick moves on by each note's or rest's own
    // length, so notes may cross bar lines.
    for (uint32_t tick = 4 * barTicks; tick < static_cast<uint32_t>(s.bars) * barTicks;) {
        const uint32_t length = beat / 2 * static_cast<uint32_t>(dice.Between(1, 3));
        // A silent section is crossed in the same thrown lengths, so where the melody comes back
        // in isn't tied to a beat.
        if (!sections.Plays(static_cast<int>(tick / barTicks))) {
            tick += length;
            continue;
        }
        // One throw per statement: the order of a call's arguments is the compiler's.
        const int note = 67 + s.scaleRoot + kScale[dice.Below(8)];
        Note(t, s, tick, length - 5, channel, note, dice.Between(70, 120));
        if (dice.Chance(10)) {
            for (int i = 0; i < 6; ++i) {
                // A bend has 14 bits with 8192 as its centre, sent low 7 bits first: the last
                // step, 9692, goes out as 92 and 75.
                const int bend = 8192 + i * 300;
                t.Channel(tick + static_cast<uint32_t>(i) * length / 6, 0xE0, channel, bend & 0x7F, bend >> 7);
            }
            // Back to the centre (64 * 128 = 8192) on the tick where the next note may start, or
            // that note would sound out of tune.
            t.Channel(tick + length, 0xE0, channel, 0, 64);
        }
        if (dice.Chance(5)) t.Channel(tick, 0xB0, channel, 1, dice.Between(0, 60));
        tick += length;
    }
    return t.Build(end);
}

// A verse line per two bars: lyric events with a space after each word and
// CR at the line end, or ".kar" texts with "\" paragraphs and "/" lines.
TrackBuilder Words(Dice& dice, const Shape& s, bool karStyle, uint32_t end)
{
    TimedTrack t(false);
    const uint32_t beat = static_cast<uint32_t>(s.division);
    if (karStyle) {
        t.Text(0, 0x01, "@KMIDI KARAOKE FILE");
        t.Text(0, 0x01, "@LENGL");
        t.Text(0, 0x01, "@TSong Title");
        t.Text(0, 0x01, "@TNobody");
    } else {
        t.Text(0, 0x03, "Words");
    }
    int line = 0;
    for (int b = 4; b + 2 <= s.bars; b += 2, ++line) {
        if (b % 16 >= 12) continue;  // instrumental bars between verses
        uint32_t tick = static_cast<uint32_t>(b * s.beatsPerBar) * beat;
        const int words = dice.Between(4, 7);
        for (int w = 0; w < words; ++w) {
            std::string word = dice.Chance(50) ? kWords[dice.Below(16)] : kSyllables[dice.Below(20)];
            std::string text = word;
            if (karStyle) {
                if (w == 0) text = (line % 4 == 0 ? "\\" : "/") + text;
                else text = " " + text;
            } else {
                text += w + 1 == words ? "\r" : " ";
            }
            t.Text(tick, karStyle ? 0x01 : 0x05, text);
            // Words are half a beat or a beat apart. A seventh word can come six beats in, which
            // in 3/4 is the tick of the next line; having been added earlier, it stays ahead of
            // it.
            tick += beat / 2 + static_cast<uint32_t>(dice.Below(2)) * beat / 2;
        }
    }
    return t.Build(end);
}

}  // namespace

Bytes RealisticSong(uint32_t seed)
{
    Dice dice(seed);
    const Shape s = ShapeOf(dice);
    const std::vector<int> chords = Progression(dice, s.bars);
    // One bar past the last, so that the final notes can end before the tracks do.
    const uint32_t end = static_cast<uint32_t>((s.bars + 1) * s.beatsPerBar * s.division);
    FileBuilder file(1, s.division);
    file.Track(Conductor(dice, s, end));
    const int lyrics = dice.Below(10);  // 0-5 lyric events, 6-7 ".kar" texts, 8-9 none
    if (lyrics < 8) file.Track(Words(dice, s, lyrics >= 6, end));
    file.Track(Drums(dice, s, end));
    file.Track(Bass(dice, s, chords, end));
    file.Track(Chords(dice, s, chords, 2, dice.Between(0, 7), true, end));
    file.Track(Chords(dice, s, chords, 3, dice.Between(48, 55), false, end));
    file.Track(Melody(dice, s, 4, end));
    // A song without words gets at least two extra parts, so there are seven tracks or more either
    // way.
    const int extra = dice.Between(lyrics < 8 ? 1 : 2, 9);
    for (int i = 0; i < extra; ++i) {
        const int channel = 5 + i;
        // The fifth extra part would land on channel 9, the drums' own, and moves to 15, which is
        // free because the extras reach only 13.
        if (i % 2 == 0) file.Track(Chords(dice, s, chords, channel == 9 ? 15 : channel, dice.Between(0, 100), false, end));
        else file.Track(Melody(dice, s, channel == 9 ? 14 : channel, end));
    }
    return file.Build();
}

}  // namespace smf
