// The bar, bar-start and key lookups answer from the conductor index exactly
// as the walks over the lists do.

#include "SongFixture.h"

#include "songmodel/ChordEvent.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/ConductorLookups.h"
#include "songmodel/SongTime.h"

#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Everything a lookup answers at a tick, and the bar starts.
struct Answers {
    std::vector<std::string> positions;  // text, bar, signature
    std::vector<int32_t> barStarts;      // BarStartTick, NextBarStartTick, BarLengthAt
    std::vector<int> keys;
    std::vector<int32_t> barTicks;       // TickOfBar
    bool operator==(const Answers&) const = default;
};

Answers Lookups(const std::vector<int32_t>& ticks, int lastBar)
{
    Answers a;
    for (int32_t tick : ticks) {
        char text[14] = {};
        int numerator = 0, denominator = 0;
        const int bar = TickToBarBeatTick(text, tick, &numerator, &denominator);
        a.positions.push_back(std::string(text, 13) + " " + std::to_string(bar) + " " + std::to_string(numerator) + "/" +
                              std::to_string(denominator));
        a.barStarts.push_back(BarStartTick(tick));
        a.barStarts.push_back(NextBarStartTick(tick));
        a.barStarts.push_back(BarLengthAt(tick));
        const MusicKey key = KeyAtTick(tick);
        a.keys.push_back(key.sharps * 2 + key.minor);
    }
    for (int bar = -2; bar <= lastBar; ++bar) a.barTicks.push_back(TickOfBar(bar));
    a.barTicks.push_back(TickOfBar(std::numeric_limits<int>::max()));
    return a;
}

class ConductorLookups : public SongFixture {};

TEST_F(ConductorLookups, TheIndexAnswersAsTheWalksOnRandomSongs)
{
    std::mt19937 random(15);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    static constexpr int kDenominators[] = {1, 2, 4, 8, 16, 32};
    for (int song = 0; song < 60; ++song) {
        SongBuilder builder;
        std::vector<int32_t> ticks = {0, 1, 3071, 3072, 3073};
        int32_t tick = kSongStartTick;
        const int signatures = pick(0, 40);
        for (int i = 0; i < signatures; ++i) {
            builder.timeSignature(tick, pick(1, 12), kDenominators[pick(0, 5)]);
            ticks.insert(ticks.end(), {tick - 1, tick, tick + 1});
            tick += pick(0, 3) == 0 ? 0 : pick(1, 3000);  // some share a tick, some lie off the bar lines
        }
        int32_t keyTick = pick(0, 4000);
        for (int i = pick(0, 40); i > 0; --i) {
            builder.keySignature(keyTick, pick(-9, 9), pick(0, 1) == 1);
            ticks.insert(ticks.end(), {keyTick - 1, keyTick, keyTick + 1});
            keyTick += pick(0, 2500);
        }
        builder.note(1, tick + 5000, 100, 0, 60, 90);
        builder.build();
        if (song % 10 == 9 && signatures > 3) {
            // A list out of tick order is left to the walks.
            EventCell* second = NextEvent(GetPlayerState()->signatureList->first);
            if (IsEventStart(second)) second->tick = kMaxSongTick - 1;
        }
        for (int i = 0; i < 200; ++i) ticks.push_back(pick(0, tick + 8000));

        const Answers walked = Lookups(ticks, 400);
        Answers indexed;
        {
            ConductorIndexScope index;
            ConductorIndexScope inner;  // a scope inside another shares its index
            indexed = Lookups(ticks, 400);
        }
        ASSERT_EQ(indexed, walked) << "song " << song;
        EXPECT_EQ(Lookups(ticks, 400), walked) << "song " << song << " after the scope closed";
    }
}

}  // namespace
