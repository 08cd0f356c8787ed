// Ticks to bars, beats and milliseconds over the signature and tempo lists.

#include "SongFixture.h"

#include "engine/PlaybackCompanions.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/PositionText.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A time signature and the tick it starts at. The denominator is the plain note value, so 6/8 is
// held as 6 and 8, and a beat of it lasts 768 / 8 = 96 ticks.
struct Signature {
    int32_t tick;
    int numerator;
    int denominator;
};

struct Position {
    int bar;
    int beat;
    int tickInBeat;
    bool operator==(const Position&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Position& p)
{
    return out << "bar " << p.bar << " beat " << p.beat << " tick " << p.tickInBeat;
}

// Builds a song that holds nothing but these signatures. With an empty list the song reads as 4/4,
// which the cases without signatures rely on.
void BuildSignatures(const std::vector<Signature>& signatures)
{
    SongBuilder song;
    for (const Signature& s : signatures) song.timeSignature(s.tick, s.numerator, s.denominator);
    song.build();
}

// Takes the bar from the return value and the beat and tick from the formatted text, so one
// comparison covers both outputs. The buffer holds the 13 characters of the text plus a closing
// zero for sscanf. The text stops counting bars at 9999, so the printed bar is compared with the
// returned one only below 10000. A text that cannot be read fails here through EXPECT, since
// ASSERT cannot be used in a function that returns a value.
Position PositionOf(int32_t tick)
{
    char text[14] = {};
    const int bar = TickToBarBeatTick(text, tick, nullptr, nullptr);
    Position p{};
    int textBar = 0;
    EXPECT_EQ(std::sscanf(text, "%4d%3d %3d", &textBar, &p.beat, &p.tickInBeat), 3) << text;
    p.bar = bar;
    if (bar < 10000) {
        EXPECT_EQ(textBar, bar) << text;
    }
    return p;
}

class SongTimeTest : public SongFixture {};

// Tick 3072 is bar 1, beat 1, and bars before it count down through 0 into negative numbers. In
// the case of tick 0 under 3/4, a bar is 576 ticks and six bars back from 3072 is tick -384. That
// bar is number -5, and tick 0 lies 384 ticks into it, which is beat 3. A signature change takes
// effect on its own tick: 4223 is still the last tick of bar 2, 4224 the first of bar 3.
TEST_F(SongTimeTest, BarsAndBeatsOfTheSignatureCases)
{
    struct Case {
        std::vector<Signature> signatures;
        int32_t tick;
        Position expected;
        int numerator;
    };
    const Case cases[] = {
        {{}, 3072, {1, 1, 0}, 4},
        {{}, 2304, {0, 1, 0}, 4},
        {{}, 3072 + 96, {1, 1, 96}, 4},
        {{}, 0, {-3, 1, 0}, 4},
        {{{3072, 3, 4}}, 3072, {1, 1, 0}, 3},
        {{{3072, 3, 4}}, 3456, {1, 3, 0}, 3},
        {{{3072, 3, 4}}, 3648, {2, 1, 0}, 3},
        {{{3072, 3, 4}}, 0, {-5, 3, 0}, 3},   // the lead-in is 5 bars and 1 beat of 3/4
        {{{3072, 3, 4}, {4224, 4, 4}}, 4224, {3, 1, 0}, 4},
        {{{3072, 3, 4}, {4224, 4, 4}}, 4223, {2, 3, 191}, 3},
        {{{3072, 3, 4}, {4224, 4, 4}}, 4224 + 768 + 200, {4, 2, 8}, 4},
        {{{3072, 6, 8}}, 3072 + 5 * 96 + 1, {1, 6, 1}, 6},
    };
    for (const Case& c : cases) {
        BuildSignatures(c.signatures);
        int numerator = 0;
        int denominator = 0;
        BarOfTick(c.tick, &numerator, &denominator);
        EXPECT_EQ(PositionOf(c.tick), c.expected) << "tick " << c.tick;
        EXPECT_EQ(numerator, c.numerator) << "tick " << c.tick;
    }
}

// The layout is four characters for the bar, three for the beat, a space, three for the tick and
// two trailing spaces. Numbers are set to the right, so the columns stay in place as they grow.
TEST_F(SongTimeTest, PositionTextHasFixedWidth)
{
    BuildSignatures({});
    char text[14] = {};
    TickToBarBeatTick(text, 3072, nullptr, nullptr);
    EXPECT_EQ(std::string(text, 13), "   1  1   0  ");
    TickToBarBeatTick(text, 3072 + 12344 * 768 + 2 * 192 + 5, nullptr, nullptr);  // bar 12345
    EXPECT_EQ(std::string(text, 13), "9999  3   5  ");
    TickToBarBeatTick(text, 0, nullptr, nullptr);
    EXPECT_EQ(std::string(text, 13), "  -3  1   0  ");

    struct Case {
        void (*format)(char*, int);
        int value;
        const char* expected;
    };
    const Case cases[] = {
        {FormatThreeChars, 0, "  0"},   {FormatThreeChars, 7, "  7"},    {FormatThreeChars, 99, " 99"},
        {FormatThreeChars, 100, "100"}, {FormatThreeChars, 999, "999"},  {FormatThreeChars, -1, " -1"},
        {FormatThreeChars, -9, " -9"},  {FormatThreeChars, -10, "-10"},  {FormatThreeChars, -99, "-99"},
        {FormatBarNumber, 1, "   1"},   {FormatBarNumber, 999, " 999"},  {FormatBarNumber, 1000, "1000"},
        {FormatBarNumber, 9999, "9999"}, {FormatBarNumber, 12345, "9999"}, {FormatBarNumber, -5, "  -5"},
        {FormatTwoDigits, 5, " 5"},     {FormatTwoDigits, 10, "10"},     {FormatTwoDigits, 99, "99"},
    };
    for (const Case& c : cases) {
        // The filler shows any write beyond the field, a closing zero included. The formatters
        // fill a slot inside a longer text, where an extra zero would cut off what follows.
        char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
        c.format(buffer, c.value);
        const size_t width = std::string(c.expected).size();
        EXPECT_EQ(std::string(buffer, width), c.expected) << c.value;
        EXPECT_EQ(buffer[width], '#') << "wrote past its width for " << c.value;
    }
}

// Tempi are in hundredths of a BPM and a quarter note is 192 ticks, so 12000 gives 500 ms for
// ticks 3072 to 3264. The percentage changes the speed, not the duration: 100 doubles the tempo
// and halves the time, -50 does the reverse. Fractions are dropped, as 90 BPM shows with 666.67 ms
// read as 666. With a later tempo, each stretch is timed at its own tempo and the stretches are
// added up.
TEST_F(SongTimeTest, MillisecondsAtTempiAndTempoChanges)
{
    struct Case {
        int32_t tempo;
        int32_t laterTempo;  // 0 = no tempo map
        int16_t percent;
        int32_t tick;
        uint32_t ms;
    };
    const Case cases[] = {
        {12000, 0, 0, 3072, 0},
        {12000, 0, 0, 3264, 500},
        {12000, 0, 100, 3264, 250},
        {12000, 0, -50, 3264, 1000},
        {6000, 0, 0, 3264, 1000},
        {9000, 0, 0, 3264, 666},
        {12000, 0, 0, 2000, 0},                    // the lead-in is before time zero
        {12000, 0, 0, 3072 + 3000000, 7812500},    // a segment beyond 32-bit products
        {12000, 6000, 0, 3072 + 768 + 192, 3000},  // 2 s at 120, then 1 s at 60
        {12000, 6000, 0, 3072 + 384, 1000},        // before the change
        {12000, 6000, 100, 3072 + 768 + 192, 1500},
    };
    for (const Case& c : cases) {
        SongBuilder song;
        song.tempo(3072, c.tempo);
        // The second tempo starts one 4/4 bar into the song, so a tick in the first bar must not
        // be affected by it.
        if (c.laterTempo) song.tempo(3072 + 768, c.laterTempo);
        song.build();
        state().tempoChangePercent = c.percent;
        EXPECT_EQ(TickToMilliseconds(c.tick), c.ms) << "tempo " << c.tempo << " tick " << c.tick << " percent " << c.percent;
        state().tempoChangePercent = 0;
    }
}

// The desktop asks for places by the time the top bar shows: a time gives
// back the last tick shown at it, a bar's start its own bar, at every tempo
// and tempo change; the count-in before bar 1 is time before the song.
TEST_F(SongTimeTest, TimesGiveBackTheTicksTheyAreShownAt)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> tempi;  // tick, BPM x 100
        int16_t percent;
    };
    const Case cases[] = {
        {"120 BPM", {{3072, 12000}}, 0},
        {"50, 40, 150, 75 BPM", {{3072, 5000}, {3072 + 3 * 768, 4000}, {3072 + 6 * 768, 15000}, {3072 + 9 * 768, 7500}}, 0},
        {"the same 37 percent faster", {{3072, 5000}, {3072 + 3 * 768, 4000}, {3072 + 6 * 768, 15000}, {3072 + 9 * 768, 7500}}, 37},
        {"300 BPM at half speed", {{3072, 30000}, {3072 + 100, 29000}}, -50},
    };
    // The last case changes tempo 100 ticks into bar 1, off both the beat and the bar line, so a
    // lookup that assumes changes on bar lines would fail there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongBuilder song;
        for (auto [tick, tempo] : c.tempi) song.tempo(tick, tempo);
        // The note starts at bar 41, so the song has content out to the last tick the loop below
        // can pick.
        song.note(1, 3072 + 40 * 768, 96, 0, 60, 100).build();
        state().tempoChangePercent = c.percent;
        std::mt19937 random(7);
        // The first 40 rounds take the starts of bars 1 to 40, the rest random ticks in the same
        // range. The generator is seeded alike for each case, so a failure comes back on the next
        // run.
        for (int i = 0; i < 400; ++i) {
            const int32_t tick = i < 40 ? TickOfBar(i + 1) : std::uniform_int_distribution<int32_t>(3072, 3072 + 40 * 768)(random);
            const uint32_t ms = TickToMilliseconds(tick);
            const int32_t found = MillisecondsToTick(ms);
            // Together these three checks leave one possible answer as long as times do not run
            // backwards: the found tick is not before the one asked for, shows the same
            // millisecond, and its successor shows a later one.
            ASSERT_GE(found, tick) << "tick " << tick;
            ASSERT_EQ(TickToMilliseconds(found), ms) << "tick " << tick;
            ASSERT_GT(TickToMilliseconds(found + 1), ms) << "tick " << tick << ": the last tick shown at that time";
            if (i < 40) ASSERT_EQ(BarStartTick(found), tick) << "bar " << i + 1;
        }
        // The last case leaves the speed at half, and the fixed times checked after the loop hold
        // only at the plain 120 BPM.
        state().tempoChangePercent = 0;
    }

    SongBuilder song;
    song.tempo(3072, 12000).note(1, 3072 + 40 * 768, 96, 0, 60, 100).build();
    EXPECT_EQ(BarStartTick(MillisecondsToTick(60000)), TickOfBar(31)) << "a minute at 120 BPM is 30 bars";
    EXPECT_EQ(MillisecondsToTick(1000.5), 3072 + 384) << "between two ticks' times: the earlier";
    EXPECT_EQ(MillisecondsToTick(0), 3072);
    EXPECT_EQ(MillisecondsToTick(-3), 3072);
    EXPECT_EQ(TickToSignedMilliseconds(3072 - 768), -2000) << "a count-in bar is before time zero";
    EXPECT_EQ(TickToMilliseconds(3072 - 768), 0u);
}

// Bar 3 starts at 3072 + 2 * 576 = 4224, where 4/4 begins and bars grow to 768 ticks. Bar numbers
// below 1 give the start of bar 1, and a bar far beyond the song gives kMaxSongTick, although its
// true tick would not fit in 32 bits.
TEST_F(SongTimeTest, BarStartsAndBarTicks)
{
    BuildSignatures({{3072, 3, 4}, {4224, 4, 4}});
    EXPECT_EQ(TickOfBar(1), 3072);
    EXPECT_EQ(TickOfBar(0), 3072);
    EXPECT_EQ(TickOfBar(3), 4224);
    EXPECT_EQ(TickOfBar(4), 4224 + 768);
    EXPECT_EQ(TickOfBar(1 << 30), kMaxSongTick);
    EXPECT_EQ(BarStartTick(3700), 3648);
    EXPECT_EQ(NextBarStartTick(3700), 4224);
    EXPECT_EQ(BarStartTick(3000), 2496);  // in the lead-in, on the song's grid
    EXPECT_EQ(BarLengthAt(3100), 576);
    EXPECT_EQ(BarLengthAt(5000), 768);
}

// A plain bar walker: bar 1 at tick 3072, each bar as long as the signature in
// effect at its start, signatures changing on bar lines; the lead-in counts
// back in the first signature.
struct BarWalker {
    struct BarStart {
        int32_t tick;
        int bar;
        Signature signature;
    };
    // One entry for each bar in rising tick order. It must hold at least bar 1 before at() is
    // asked for a tick from 3072 on.
    std::vector<BarStart> bars;
    Signature first;

    // Divides without a remainder for the denominators used here, 1 to 32; the shortest beat is 24
    // ticks.
    static int32_t BeatLength(const Signature& s) { return 768 / s.denominator; }

    Position at(int32_t tick) const
    {
        if (tick < 3072) {
            const int32_t barLength = first.numerator * BeatLength(first);
            // The division has to round down, not toward zero. In 4/4, tick 3071 is -1 from the
            // start and must give k = -1: bar 0, 767 ticks in, beat 4, tick 191. Rounding toward
            // zero would put it in bar 1 with a negative offset.
            const int32_t k = static_cast<int32_t>(FloorDiv(tick - 3072, barLength));
            const int32_t into = tick - (3072 + k * barLength);
            return {1 + k, into / BeatLength(first) + 1, into % BeatLength(first)};
        }
        const BarStart* start = &bars.front();
        for (const BarStart& b : bars)
            if (b.tick <= tick) start = &b;
        const int32_t into = tick - start->tick;
        return {start->bar, into / BeatLength(start->signature) + 1, into % BeatLength(start->signature)};
    }
};

// Compares the song's own lookup with the walker on 40 random songs of 60 bars. Each bar after the
// first has a one in five chance of a new signature, placed on the bar's first tick as the walker
// requires.
TEST_F(SongTimeTest, AgreesWithABarWalkerOverRandomSignatureLists)
{
    std::mt19937 random(2024);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int denominators[] = {1, 2, 4, 8, 16, 32};
    for (int round = 0; round < 40; ++round) {
        std::vector<Signature> signatures;
        BarWalker walker;
        Signature current{3072, pick(1, 12), denominators[pick(0, 5)]};
        signatures.push_back(current);
        walker.first = current;
        int32_t tick = 3072;
        for (int bar = 1; bar <= 60; ++bar) {
            if (bar > 1 && pick(0, 4) == 0) {
                current = {tick, pick(1, 12), denominators[pick(0, 5)]};
                signatures.push_back(current);
            }
            walker.bars.push_back({tick, bar, current});
            tick += current.numerator * BarWalker::BeatLength(current);
        }
        BuildSignatures(signatures);
        for (int probe = 0; probe < 200; ++probe) {
            // After the loop, tick is the end of bar 60, so the probes cover the lead-in and the
            // walked bars but nothing past them, where the walker would keep counting beats in its
            // last bar.
            const int32_t t = pick(0, tick - 1);
            ASSERT_EQ(PositionOf(t), walker.at(t)) << "round " << round << " tick " << t;
        }
        for (const BarWalker::BarStart& b : walker.bars) {
            ASSERT_EQ(TickOfBar(b.bar), b.tick) << "round " << round << " bar " << b.bar;
            // One tick past the start is still inside the bar, since the shortest possible bar is
            // 24 ticks.
            ASSERT_EQ(BarStartTick(b.tick + 1), b.tick) << "round " << round << " bar " << b.bar;
        }
    }
}

}  // namespace

// The program's end shuts the store down while screens may still draw one
// last frame with positions in it: they read a plain 4/4 song, never the
// freed lists.
TEST_F(SongTimeTest, AShutDownStoreReadsAsASongWithoutChanges)
{
    // The tempo map is switched on while its lists are gone, so the tempo checks below cannot pass
    // merely because the map was off. The tempo then has to come from gSongTempo.
    state().tempoMapOn = 1;
    ShutdownSongStore();
    char text[32] = {};
    int numerator = 0, denominator = 0;
    TickToBarBeatTick(text, kSongStartTick + 768 + 192, &numerator, &denominator);
    EXPECT_STREQ(text, "   2  2   0  ") << "bar 2, beat 2";
    EXPECT_EQ(numerator, 4);
    EXPECT_EQ(denominator, 4);
    EXPECT_EQ(BarStartTick(kSongStartTick + 1000), kSongStartTick + 768);
    int32_t tempo = 0;
    TempoAtTick(kSongStartTick, &tempo);
    EXPECT_EQ(tempo, gSongTempo);
    EXPECT_GT(TickToMilliseconds(kSongStartTick + 192), 0u);
    state().tempoMapOn = 0;
    // Sets the store up again, so that whatever runs after this test does not meet the one shut
    // down here.
    ASSERT_TRUE(EnsureSongStore());
}
