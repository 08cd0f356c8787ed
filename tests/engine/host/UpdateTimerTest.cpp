/*
 * Tests the engine's periodic update: posting clicks and lyrics, refreshing the player, running
 * the count-down and acting on a song that has ended. The tests play the sequencer's part by
 * writing flags, positions and clicks into the shared gPlayerState, then call updateTimerSelector
 * directly or let virtual time fire the timer. Results are read from notifications, from what the
 * fixture's player, owner and screens recorded, and from the same shared state. The flags have to
 * be set before the update runs, because it clears the end reports it handles.
 */
#include "EngineHostFixture.h"

#include "engine/CueGlobals.h"
#include "engine/RingBuffer.h"
#include "platform/foundation/Clock.h"
#include "engine/SynthOutput.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongAlerts.h"
#include "support/foundation/NotificationRecorder.h"
#include "support/foundation/VirtualTime.h"

namespace enginehost_test {
namespace {

class UpdateTimer : public EngineHostTest {
protected:
    // The update timer was made before the virtual clock: schedule it again on it.
    UpdateTimer() { engine->setPlaying(false); }
    // Members are constructed before the constructor body runs, so the virtual clock is already in
    // place when setPlaying(false) schedules the timer again.
    fndtest::VirtualTime time;
};

// Takes the integer carried by each notification, in order of arrival. It may only be used for
// notifications that carry an integer, since the value is dereferenced unchecked.
std::vector<int64_t> Numbers(const fndtest::NotificationRecorder& recorder)
{
    std::vector<int64_t> out;
    for (const auto& r : recorder.received()) out.push_back(*r.notification.userInfo.asInteger());
    return out;
}

// Up to two waiting clicks are posted as they are. From three on they are dropped and a single 0
// is posted instead, so {3, 2, 2} gives {0}. An empty ring posts nothing, and in each case the
// ring is empty afterwards.
TEST_F(UpdateTimer, ClickValuesArePostedInTurnButABacklogIsDroppedForOneEnd)
{
    struct Case {
        std::vector<uint32_t> waiting;
        std::vector<int64_t> posted;
    };
    const Case cases[] = {{{3}, {3}}, {{3, 2}, {3, 2}}, {{3, 2, 2}, {0}}, {{3, 2, 2, 2, 3}, {0}}, {{}, {}}};
    for (const Case& c : cases) {
        // A recorder made anew for each case holds only the posts of that case.
        fndtest::NotificationRecorder metronome(kVisualMetronomeNotification);
        for (uint32_t v : c.waiting) gPlayerState->clickRing->Write(&v, 1);
        engine->updateTimerSelector();
        EXPECT_EQ(Numbers(metronome), c.posted) << c.waiting.size() << " waiting";
        EXPECT_EQ(gPlayerState->clickRing->Count(), 0);
    }
}

TEST_F(UpdateTimer, TextEventsReachTheLyricsWhenTheirDelayedStampIsDue)
{
    fndtest::NotificationRecorder text(kNotifyMainWindowAboutNewTextEvent);
    gPlayerState->textClockStart = fnd::Clock::nowSeconds();
    // The delay is added when an event is queued. The first two events, queued at 0 ms, are due at
    // 500 ms, and the third, queued at 100 ms, is due at 600 ms.
    gPlayerState->lyricsDelayMs = 500;
    QueueTextEventTick(3072);
    QueueTextEventTick(3264);
    time.advanceMs(100);
    QueueTextEventTick(3456);
    // Clearing the delay now shows that events already queued keep the stamp they were given.
    gPlayerState->lyricsDelayMs = 0;

    time.advanceMs(399);
    engine->updateTimerSelector();
    EXPECT_TRUE(Numbers(text).empty()) << "499 ms after queueing nothing is due";
    time.advanceMs(1);
    engine->updateTimerSelector();
    EXPECT_EQ(Numbers(text), (std::vector<int64_t>{3264})) << "both due entries, announced by the last";
    // The recorder keeps earlier posts, so the list grows from {3264} to {3264, 3456} at 600 ms.
    time.advanceMs(100);
    engine->updateTimerSelector();
    EXPECT_EQ(Numbers(text), (std::vector<int64_t>{3264, 3456}));
}

TEST_F(UpdateTimer, ThePlayerIsRefreshedOnEveryStoppedTick)
{
    // A stopped engine ticks every 0.5 s, so 2000 ms give four refreshes.
    time.runMs(2000);
    EXPECT_EQ(player.refreshes, 4);
    EXPECT_EQ(engine->updateTimerInterval(), 0.5);
}

TEST_F(UpdateTimer, ReachingTheLastTickStopsWithItsAlert)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("a.mid"), &owner));
    // This flag is how the sequencer reports the last tick. The update clears it, returns the
    // position to the song start and records the alert.
    gPlayerState->maxBarReached = 1;
    gPlayerState->nextTick = 9000;
    engine->updateTimerSelector();
    EXPECT_EQ(gPlayerState->maxBarReached, 0);
    EXPECT_EQ(gPlayerState->nextTick, kSongStartTick);
    ASSERT_FALSE(RecordedSongAlerts().empty());
    EXPECT_EQ(RecordedSongAlerts().back(), "You have reached max bar length.");
}

TEST_F(UpdateTimer, StopLeavesThePositionAtTheSongStartAndCanLeaveFullScreen)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("a.mid"), &owner));
    gDismissFullScreenAtSongEnd = true;
    gPlayerState->nextTick = 5000;
    gCuePosition.store(5000);
    std::vector<bool> playing;
    fnd::ObserverToken token = engine->addObserver("playing", [&](const fnd::KeyValueChange& c) { playing.push_back(*c.newValue.asBool()); });
    // The second stop finds the engine already stopped and still dismisses and notifies, hence two
    // of each below.
    engine->stop();
    engine->stop();
    EXPECT_EQ(gPlayerState->nextTick, kSongStartTick);
    EXPECT_EQ(gPlayerState->targetTick, kSongStartTick);
    // The accumulator holds the tick with 12 fraction bits, so it has to be moved together with
    // nextTick and targetTick.
    EXPECT_EQ(gPlayerState->positionAccumulator, static_cast<uint64_t>(kSongStartTick) << 12);
    EXPECT_EQ(gCuePosition.load(), kSongStartTick);
    EXPECT_EQ(player.dismissals, 2);
    EXPECT_EQ(playing, (std::vector<bool>{false, false}));
}

// With no song loaded, both ways of starting leave the engine stopped, and no count-down sheet
// appears.
TEST_F(UpdateTimer, TransportWithoutASongChangesNoSequencerState)
{
    engine->play();
    EXPECT_FALSE(engine->isPlaying());
    engine->pauseContinue();
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_TRUE(screens.sheet.empty());
}

TEST_F(UpdateTimer, ACountDownShowsForeverThenTheSecondsLeftThenStarts)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("a.mid", 8), &owner));
    engine->setDelayBeforePlaybackSec(45);
    gAutoShowView = 1;
    engine->pauseContinue();
    EXPECT_FALSE(engine->isPlaying()) << "the sequencer waits for the count-down";
    EXPECT_TRUE(engine->monitorInBackground()) << "a count-down keeps the engine awake in the background";
    EXPECT_EQ(screens.autoSwitches, 1);
    ASSERT_EQ(screens.sheet.size(), 1u);
    EXPECT_EQ(screens.sheet[0], "present Delay playback.|Forever|Play");

    time.runMs(45'000);
    ASSERT_GE(screens.sheet.size(), 3u);
    // The first entry presents the sheet and the last dismisses it, so the labels lie between
    // them. The size check above keeps this range valid.
    std::vector<std::string> labels(screens.sheet.begin() + 1, screens.sheet.end() - 1);
    // Every half second until 30.5 s left rounds to 31: "Forever".
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Forever"), 29);
    const auto firstCount = std::find(labels.begin(), labels.end(), "30 seconds left...");
    ASSERT_NE(firstCount, labels.end());
    // Once the seconds are shown, the label does not go back to "Forever".
    EXPECT_EQ(std::find(firstCount, labels.end(), "Forever"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "2 seconds left..."), labels.end());
    EXPECT_EQ(labels.back(), "1 second left...");
    EXPECT_EQ(screens.sheet.back(), "dismiss");
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_FALSE(engine->isDelaySheetShowing());
    // The count-down has started playback, so the sequencer is marked as stopped before the test
    // ends.
    gPlayerState->stopped.store(1);
}

TEST_F(UpdateTimer, ThePlayButtonOfTheCountDownStartsAtOnce)
{
    ASSERT_TRUE(engine->loadMidiFile(writeSong("a.mid", 8), &owner));
    engine->setDelayBeforePlaybackSec(10);
    engine->pauseContinue();
    time.runMs(1000);
    // Pressed after 1 s of 10, the button starts playback without waiting for the other 9 s. The
    // timer then runs at 0.02 s instead of the 0.5 s used while stopped.
    engine->delayBeforePlaybackSheetButtonPressed();
    EXPECT_TRUE(engine->isPlaying());
    EXPECT_EQ(screens.sheet.back(), "dismiss");
    EXPECT_EQ(engine->updateTimerInterval(), 0.02);
    gPlayerState->stopped.store(1);
}

// The song-end rules, applied with the sequencer stopped at the end of the song.
class SongEnd : public UpdateTimer {
protected:
    void SetUp() override
    {
        owner.songs = {writeSong("a.mid"), writeSong("b.mid"), writeSong("c.mid")};
        ASSERT_TRUE(owner.loadRow(0));
        // Clearing the record after the load leaves only calls made by the song end itself.
        owner.calls.clear();
    }
    // Reports an end the way the sequencer would and runs one update by hand, so no playback or
    // waiting is needed.
    void endSong()
    {
        gPlayerState->stopAtSongEnd = 1;
        gPlayerState->songEnded = 1;
        engine->updateTimerSelector();
    }
};

TEST_F(SongEnd, EachRuleMovesOnAsItSays)
{
    struct Case {
        int32_t rule;
        bool shrink;
        bool queued;
        std::vector<std::string> calls;
        std::string loaded;
        bool playing;
    };
    // Read by rule: 0 and 3 stay on the song unless shrink mode moves on, 1 takes the next, 4 a
    // random one, 2 replays without asking the owner, and 5 replays unless a song is queued. A
    // queued song goes before the next one, as the last row shows for rule 3 with shrink. Only the
    // replays leave the engine playing.
    const Case cases[] = {
        {0, false, false, {"shrink?"}, "a.mid", false},
        {0, true, false, {"shrink?", "next", "delete"}, "b.mid", false},
        {1, false, false, {"shrink?", "next", "delete"}, "b.mid", false},
        {4, false, false, {"shrink?", "random", "delete"}, "a.mid", false},
        {2, false, false, {}, "a.mid", true},
        {5, false, false, {"shrink?"}, "a.mid", true},
        {5, false, true, {"shrink?", "select 2", "delete"}, "c.mid", false},
        {3, false, false, {"shrink?"}, "a.mid", false},
        {3, true, false, {"shrink?", "next", "delete"}, "b.mid", false},
        {3, true, true, {"shrink?", "select 2", "delete"}, "c.mid", false},
    };
    for (const Case& c : cases) {
        // Earlier cases can leave b.mid or c.mid loaded, so each case starts again from row 0.
        ASSERT_TRUE(owner.loadRow(0));
        owner.calls.clear();
        owner.shrinkMode = c.shrink;
        gWhenSongEnds.store(c.rule);
        // Rows count from 0, so row 2 is c.mid, which the owner records as "select 2".
        if (c.queued) queue.setAll(IndexPath{0, 2}, &table, &owner);
        endSong();
        const std::string what = "rule " + std::to_string(c.rule) + (c.shrink ? " shrink" : "") + (c.queued ? " queued" : "");
        EXPECT_EQ(owner.calls, c.calls) << what;
        EXPECT_EQ(engine->filename(), c.loaded) << what;
        EXPECT_EQ(engine->isPlaying(), c.playing) << what;
        EXPECT_EQ(gPlayerState->songEnded, 0) << what;
        if (c.playing) {
            EXPECT_EQ(gPlayerState->nextTick, kSongStartTick) << what << ": replays from the start";
            gPlayerState->stopped.store(1);
        }
        // A song left in the queue would change the outcome of the next case.
        queue.nilifyAll();
    }
}

TEST_F(SongEnd, TheNextSongLoadsWithoutStartingWhenTheRuleSaysStop)
{
    // This setting would normally start a song as it is loaded. Rule 0 has to override it for the
    // one load and then restore it.
    gSelectionStartsPlayback = true;
    gWhenSongEnds.store(0);
    owner.shrinkMode = true;
    endSong();
    EXPECT_EQ(engine->filename(), "b.mid");
    EXPECT_FALSE(engine->isPlaying());
    EXPECT_TRUE(gSelectionStartsPlayback) << "the setting is put back after the call";
}

// The sequencer has stopped at the end of the song (or of the tick range)
// and reported it, and the user acts before the update timer has seen the
// report: what the user did decides, and no next song loads or starts under it.
TEST_F(SongEnd, WhatTheUserDoesBeforeTheTimerSeesTheEndDecides)
{
    struct Action {
        const char* name;
        std::function<void()> act;
        std::string loaded;
        bool playing;
        int32_t tick;
    };
    const Action actions[] = {
        {"stop", [&] { engine->stop(); }, "a.mid", false, kSongStartTick},
        {"play", [&] { engine->play(); }, "a.mid", true, kSongStartTick},
        {"locate", [] { LocateSong(kSongStartTick + 384, 1); }, "a.mid", false, kSongStartTick + 384},
        {"another song", [&] { owner.loadRow(1); }, "b.mid", true, kSongStartTick},
    };
    // Rule 1 would ask the owner for the next song, so an empty call list below proves that the
    // pending end was dropped.
    gWhenSongEnds.store(1);
    for (const bool tickRange : {false, true}) {
        for (const Action& a : actions) {
            const std::string what = std::string(a.name) + (tickRange ? " after the last tick" : " after the song end");
            // Off while a.mid loads, so that the set-up does not start it, and on afterwards, so
            // that a song chosen by the user starts, as would a next song loaded by mistake.
            gSelectionStartsPlayback = false;
            ASSERT_TRUE(owner.loadRow(0)) << what;
            gSelectionStartsPlayback = true;
            owner.calls.clear();
            ClearRecordedSongAlerts();
            PlayerState& s = *gPlayerState;
            s.stopAtSongEnd = 1;
            const int32_t reached = tickRange ? kMaxSongTick : static_cast<int32_t>(s.songEnd);
            // The three position fields have to agree, as they would after the sequencer ran up to
            // this tick.
            s.nextTick = reached;
            s.targetTick = reached;
            s.positionAccumulator = static_cast<uint64_t>(reached) << 12;
            s.stopped.store(1);
            // Only the flag for the kind of end being tested is set, yet both have to be clear
            // after the update.
            if (tickRange)
                s.maxBarReached = 1;
            else
                s.songEnded = 1;

            a.act();
            engine->updateTimerSelector();
            EXPECT_EQ(owner.calls, std::vector<std::string>{}) << what;
            EXPECT_EQ(engine->filename(), a.loaded) << what;
            EXPECT_EQ(engine->isPlaying(), a.playing) << what;
            EXPECT_EQ(s.nextTick, a.tick) << what;
            EXPECT_TRUE(RecordedSongAlerts().empty()) << what;
            EXPECT_EQ(s.songEnded, 0) << what;
            EXPECT_EQ(s.maxBarReached, 0) << what;
            // "play" and "another song" leave the engine playing, so it is stopped before the next
            // round loads a.mid.
            s.stopped.store(1);
        }
    }
}

TEST_F(SongEnd, ASongThatEndsWhileInactiveLetsTheSynthesiserStop)
{
    engine->applicationWillResignActive();
    engine->applicationDidBecomeActive();
    gWhenSongEnds.store(0);
    gPlayerState->stopAtSongEnd = 1;
    engine->applicationWillResignActive();
    // Started by hand once the engine is inactive, so that the check below sees a running
    // synthesiser being stopped by the song end.
    StartOndrelSynth();
    gPlayerState->songEnded = 1;
    engine->updateTimerSelector();
    EXPECT_FALSE(IsSynthRunning());
    engine->applicationDidBecomeActive();
}

} // namespace
} // namespace enginehost_test
