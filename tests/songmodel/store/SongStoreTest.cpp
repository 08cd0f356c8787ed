// Song slots, reset, song end and locating across block edges.

#include "SongFixture.h"

#include "engine/Requests.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongStore.h"

#include <random>
#include <vector>

namespace {

// Builds small songs and checks what the song store and the player state hold after a reset, a
// reload, a locate or a track being freed. SongBuilder writes a song into slot 0, ResetSong puts
// the defaults back, and LocateSong moves the player state, the track cursors and the cached loop
// start to a tick. Store and player state are global, so values a test needs, such as the loop
// settings, are set before the call that reads them. Songs start at tick 3072, and a quarter note
// has 192 ticks.
class SongStoreTest : public SongFixture {};

// Keeps each reported tick in order, so a test sees how often the position was reported as well as
// its value.
struct RecordingPositionListener final : ShownPositionListener {
    std::vector<int32_t> positions;
    void setShownPosition(int32_t tick) override { positions.push_back(tick); }
};

TEST_F(SongStoreTest, ResetEmptiesEverySlotAndRestoresTheDefaults)
{
    SongBuilder song;
    song.tempo(3072, 9000).tempo(4000, 8000).timeSignature(3072, 3, 4).timeSignature(3648, 5, 8).keySignature(3072, -2, true);
    song.note(0, 3072, 96, 0, 60, 100).note(5, 4000, 96, 9, 36, 100).trackName(5, "Drums").build();
    ASSERT_TRUE(gSongLoaded);
    ASSERT_TRUE(gSongStore->slots[0].tracks[5].inUse);
    EXPECT_EQ(gSongStore->slots[0].tracks[5].channel, 9);

    RecordingPositionListener listener;
    SetShownPositionListener(&listener);
    state().loopOn = 1;
    state().stopAtSongEnd = 0;  // a repeating song: the loop goes with it
    LocateSong(5000, 0);
    ResumePlayback();           // as a song that plays when the next one is read
    ResetSong();
    // The listener is a local object, so it is taken out before the test can leave this scope.
    SetShownPositionListener(nullptr);
    // One entry is expected although LocateSong(5000) also ran with the listener set: just the
    // reset reports a position.
    EXPECT_EQ(listener.positions, std::vector<int32_t>{3072});
    EXPECT_EQ(state().loopOn, 0);
    for (const SongSlot& slot : gSongStore->slots)
        for (const TrackHeader& track : slot.tracks) ASSERT_FALSE(track.inUse);
    int32_t tempo = 0;
    // A tick far past both tempo changes finds the default at tick 0, which shows that the old
    // tempo events are gone.
    EventCell* cell = TempoAtTick(100000, &tempo);
    EXPECT_EQ(tempo, 12000);
    EXPECT_EQ(cell->tick, 0);
    EXPECT_FALSE(gSongLoaded);
    EXPECT_EQ(gSongTempo, 12000);
    EXPECT_EQ(state().tempoMapOn, 0);
    EXPECT_EQ(state().hasSignatureChanges, 0);
    EXPECT_EQ(state().signatureList, &gConductorLists[0].initialSignature);
    EXPECT_EQ(state().signatureList->first->data1, 4);
    EXPECT_TRUE(IsEndCell(gConductorLists[0].keySignatures.first));
    // -1 stands for a song without events; 0 would be a valid tick.
    EXPECT_EQ(LastEventTick(0), -1);
    EXPECT_EQ(SongEndBar(0), -1);
    EXPECT_EQ(state().nextTick, 3072);
    EXPECT_EQ(state().targetTick, 3072);
    // The accumulator holds the tick shifted left by 12 bits, so it has to move together with
    // nextTick and targetTick.
    EXPECT_EQ(state().positionAccumulator, uint64_t{3072} << 12);
    EXPECT_EQ(state().stopped.load(), 1) << "an emptied store is not played on";

    state().loopOn = 1;
    state().stopAtSongEnd = 1;  // a loop the user set stays
    ResetSong();
    EXPECT_EQ(state().loopOn, 1);
    state().loopOn = 0;
}

TEST_F(SongStoreTest, AStoreShutDownAndMadeAgainHoldsNoSong)
{
    SongBuilder().note(0, 3072, 96, 0, 60, 100).build();
    ASSERT_TRUE(gSongLoaded);
    ShutdownSongStore();
    // The flag is checked both before and after the new store is made, so neither step may leave
    // the old song marked as loaded.
    EXPECT_FALSE(gSongLoaded);
    ASSERT_TRUE(InitSongStore());
    EXPECT_FALSE(gSongLoaded);
    StopMIDITimer();
}

TEST_F(SongStoreTest, LoadingAndResettingAgainReusesTheSameBlocks)
{
    // One load writes 16 tracks of 400 notes, 6400 notes in all, plus two tempo events.
    auto load = [] {
        SongBuilder song;
        for (int track = 0; track < 16; ++track)
            for (int i = 0; i < 400; ++i) song.note(track, 3072 + i * 48, 24, track, 60, 90);
        song.tempo(3072, 10000).tempo(5000, 11000).build();
    };
    load();
    // Taken after the first load. The five that follow stay within this number when each gives
    // back the blocks of the song before.
    const int batches = gEventBlockPool.batchCount;
    for (int i = 0; i < 5; ++i) load();
    EXPECT_EQ(gEventBlockPool.batchCount, batches);
}

TEST_F(SongStoreTest, SongEndIsTheBarLineAfterTheLastEvent)
{
    struct Case {
        int32_t lastTick;
        int numerator;
        int32_t end;
    };
    // A 4/4 bar has 768 ticks and a 3/4 bar 576. An event 575 ticks into a 3/4 song is still in
    // the first bar, so the song ends at 3072 + 576; an event exactly on a bar line opens a bar
    // that belongs to the song.
    const Case cases[] = {
        {3072 + 100, 4, 3072 + 768},
        {3072 + 768, 4, 3072 + 2 * 768},  // on a bar line: one bar later
        {3072 + 575, 3, 3072 + 576},
        {3072, 3, 3072 + 576},
    };
    for (const Case& c : cases) {
        SongBuilder song;
        song.timeSignature(3072, c.numerator, 4).controller(2, 3072, 0, 7, 100).controller(3, c.lastTick, 1, 7, 90).build();
        // The other controller, on track 2, lies at 3072, so the result has to be the latest tick
        // over all tracks.
        EXPECT_EQ(LastEventTick(0), c.lastTick);
        EXPECT_EQ(SongEndBar(0), c.end) << c.lastTick;
        EXPECT_EQ(state().songEnd, c.end);
    }
    SongBuilder song;
    // A track that has just a name holds no event, so the song has no end, and FirstNoteTick falls
    // back to the song start.
    song.trackName(0, "empty").build();
    EXPECT_EQ(LastEventTick(0), -1);
    EXPECT_EQ(SongEndBar(0), -1);
    EXPECT_EQ(FirstNoteTick(), 3072);
}

TEST_F(SongStoreTest, LocateHoldsTheTickAndSetsTheBeatPosition)
{
    struct Case {
        int32_t tick;
        int numerator;
        int32_t position;
        int beatInBar;
        int tickInBeat;
    };
    // Beats count from 0. Tick 3000 is 696 after the bar line at 2304, which is 3 * 192 + 120:
    // beat 3, tick 120. Tick 3848 is 200 into the second 3/4 bar: beat 1, tick 8. Ticks outside
    // the range are held to 0 and kMaxSongTick.
    const Case cases[] = {
        {2304, 4, 2304, 0, 0},           // one bar before the song start
        {3000, 4, 3000, 3, 120},         // inside the lead-in: on the song's grid
        {-50, 4, 0, 0, 0},
        {0x7FFFFFFF, 4, kMaxSongTick, 0, 0},
        {3072 + 576 + 200, 3, 3848, 1, 8},
    };
    for (const Case& c : cases) {
        SongBuilder song;
        song.timeSignature(3072, c.numerator, 4).note(0, 3072, 10, 0, 60, 1).build();
        LocateSong(c.tick, 0);
        EXPECT_EQ(state().nextTick, c.position) << c.tick;
        EXPECT_EQ(state().targetTick, c.position);
        EXPECT_EQ(state().positionAccumulator, static_cast<uint64_t>(c.position) << 12);
        // Track 40 has no events in this song, yet its tick is set like the others.
        EXPECT_EQ(state().trackTick[40], c.position);
        EXPECT_EQ(state().beatsPerBar, c.numerator);
        EXPECT_EQ(state().ticksPerBeat, 192);
        // The beat at the upper limit depends on where kMaxSongTick falls in its bar, so the table
        // gives none for it.
        if (c.position != kMaxSongTick) {
            EXPECT_EQ(state().beatInBar, c.beatInBar) << c.tick;
            EXPECT_EQ(state().tickInBeat, c.tickInBeat) << c.tick;
        }
        EXPECT_EQ(state().playingSong, gCurrentSong);
    }
}

TEST_F(SongStoreTest, LocateFollowsTheTempoMapAndCachesTheLoopStart)
{
    SongBuilder song;
    song.tempo(3072, 12000).tempo(3072 + 768, 6000).timeSignature(3072, 4, 4).timeSignature(3072 + 768, 3, 4);
    for (int i = 0; i < 100; ++i) song.controller(1, 3072 + i * 40, 0, 1, i);
    song.build();
    state().loopOn = 1;
    // Set before LocateSong, which works out the cached loop values from it.
    state().loopStart = 3072 + 768 + 100;
    LocateSong(3072 + 800, 0);
    EXPECT_EQ(state().currentTempo, 6000);
    EXPECT_EQ(state().rate, RateForTempo(6000));
    EXPECT_EQ(state().signatureList->cursor->data1, 3);
    // The tempo change lies 32 ticks before the located tick and is the last one not after it.
    EXPECT_EQ(state().tempoList->tempo.cursor->tick, 3072 + 768);

    const TrackHeader& track = gSongStore->slots[0].tracks[1];
    EXPECT_EQ(track.cursor->tick, 3072 + 20 * 40);  // an event on the tick itself
    // Events come every 40 ticks and the loop starts 868 after 3072, so the next event is number
    // 22, at 880. The track's tick below stays on the loop start itself.
    EXPECT_EQ(state().loopTrackCursor[1]->tick, 3072 + 22 * 40);
    EXPECT_EQ(state().loopTrackTick[1], 3072 + 868);
    EXPECT_EQ(state().tempoList->tempo.loopTempo, 6000);
    const ConductorList& signatures = *state().signatureList;
    EXPECT_EQ(signatures.loopBeatsPerBar, 3);
    // The loop start lies 100 ticks after the signature change, so it is still in beat 0 of that
    // bar.
    EXPECT_EQ(signatures.loopBeat, 0);
    EXPECT_EQ(signatures.loopTickInBeat, 100);
    EXPECT_EQ(state().loopStartSong, gCurrentSong);
    state().loopOn = 0;
}

TEST_F(SongStoreTest, LocateNeverPutsACursorPastEventsStillToPlay)
{
    // Dense tracks with runs of one tick and SysEx payloads, so runs and
    // payloads straddle block edges; every cursor must be the first event at
    // or after the locate tick.
    std::mt19937 random(99);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    SongBuilder song;
    // The expected ticks of each track, kept in the order the events are added.
    std::vector<std::vector<int32_t>> ticks(8);
    for (int track = 0; track < 8; ++track) {
        int32_t tick = 3072;
        for (int i = 0; i < 300; ++i) {
            // The tick moves on for one event in four, which gives runs of about four events on
            // one tick.
            if (pick(0, 3) == 0) tick += pick(1, 30);
            if (pick(0, 6) == 0)
                song.sysEx(track, tick, std::vector<uint8_t>(static_cast<size_t>(pick(2, 40)), 0x22));
            else
                song.controller(track, tick, track, 10, 64);
            ticks[track].push_back(tick);
        }
    }
    song.build();
    for (int probe = 0; probe < 300; ++probe) {
        // Targets range from before the first event to 3000 ticks into the song, which can be past
        // a track's last event.
        const int32_t target = pick(3000, 3072 + 3000);
        LocateSong(target, 0);
        for (int track = 0; track < 8; ++track) {
            const EventCell* cursor = gSongStore->slots[0].tracks[track].cursor;
            int32_t expected = -1;
            // The ticks ascend, so the first match is the earliest event still to play.
            for (int32_t t : ticks[track])
                if (t >= target) {
                    expected = t;
                    break;
                }
            if (expected < 0) {
                ASSERT_TRUE(IsEndCell(cursor)) << "track " << track << " target " << target;
                continue;
            }
            ASSERT_TRUE(IsEventStart(cursor));
            ASSERT_EQ(cursor->tick, expected) << "track " << track << " target " << target;
            // Equal ticks alone would not show that the cursor is on the first event of a run; the
            // event before it must be earlier than the target, or be the head cell.
            const EventCell* previous = PreviousEvent(const_cast<EventCell*>(cursor));
            ASSERT_TRUE(IsHeadCell(previous) || previous->tick < target) << "track " << track << " target " << target;
        }
    }
}

TEST_F(SongStoreTest, TrackNamesAreHeldToOneHundredCharacters)
{
    SongBuilder song;
    song.controller(0, 3072, 0, 7, 1).build();
    // 150 characters go in and the first 100 are kept.
    SetTrackName(0, 0, std::string(150, 'n').c_str());
    EXPECT_EQ(std::string(gSongStore->slots[0].tracks[0].name), std::string(100, 'n'));
    // Freeing clears the use flag, the chain pointer and the name together, so nothing of the
    // track is left in its slot.
    FreeTrack(0, 0);
    EXPECT_FALSE(gSongStore->slots[0].tracks[0].inUse);
    EXPECT_EQ(gSongStore->slots[0].tracks[0].first, nullptr);
    EXPECT_STREQ(gSongStore->slots[0].tracks[0].name, "");
}

}  // namespace
