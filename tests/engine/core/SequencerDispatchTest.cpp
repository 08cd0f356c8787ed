// What the sequencer sends for each tick: channel, transpose, mute and solo,
// late events, sounding notes and the end of the song.

#include "PassOracle.h"

#include "engine/PlayerState.h"
#include "engine/Requests.h"
#include "engine/Sequencer.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using enginetest::PlaybackHarness;
using enginetest::SentMessage;
constexpr auto BytesOnly = &PlaybackHarness::BytesOnly;
using enginetest::WakeMsOfTick;
constexpr int32_t S = kSongStartTick;


using Lines = std::vector<std::string>;

TEST(SequencerDispatch, PlaysANoteAtItsTickAndEndsTheSong)
{
    PlaybackHarness h;
    SongBuilder().note(0, S, 192, 0, 60, 100).build();
    h.play();
    h.runMs(3000);
    // One beat at 120 BPM is 500 ms; at 3145/4096 ticks per 2 ms pass the
    // position reaches tick 3264 on pass 251.
    EXPECT_EQ(h.takeText(), "2 90 3C 64\n504 90 3C 00\n");
    EXPECT_EQ(gPlayerState->songEnded, 1);
    EXPECT_EQ(gPlayerState->stopped.load(), 1);
}

TEST(SequencerDispatch, TransposesNotesExceptOnDrumChannelsAndClamps)
{
    struct Case {
        int transpose;
        int channel;
        uint8_t status; // note-on or key pressure
        uint8_t note;
        const char* sent;
    };
    const Case cases[] = {
        {2, 0, 0x90, 60, "90 3E 64"},  {50, 0, 0x90, 90, "90 7F 64"}, {50, 9, 0x90, 90, "99 5A 64"},
        {-100, 1, 0x90, 20, "91 00 64"}, {-3, 2, 0xA0, 64, "A2 3D 64"}, {7, 3, 0xB0, 10, "B3 0A 64"},
        {0, 9, 0x90, 36, "99 24 64"},      {200, 4, 0x90, 10, "94 7F 64"}, {-300, 4, 0x90, 120, "94 00 64"},
    };
    for (const Case& c : cases) {
        PlaybackHarness h;
        SongBuilder().message(0, S, static_cast<uint8_t>(c.status | c.channel), c.note, 100).build();
        gCurrentSong->transpose = c.transpose;
        h.play();
        h.runMs(4);
        EXPECT_EQ(BytesOnly(h.take()), Lines{c.sent}) << "transpose " << c.transpose << " channel " << c.channel;
        gCurrentSong->transpose = 0;
    }
}

TEST(SequencerDispatch, MuteAndSoloDropNotesOnlyAlwaysMutedDropsEverything)
{
    enum Setting { kNone, kMuteChannel1, kSoloChannel2, kAlwaysMuteChannel1 };
    struct Case {
        Setting setting;
        Lines sent;
    };
    const Case cases[] = {
        {kNone, {"C0 05 00", "B0 07 64", "90 3C 64", "91 40 64"}},
        {kMuteChannel1, {"C0 05 00", "B0 07 64", "91 40 64"}},
        {kSoloChannel2, {"C0 05 00", "B0 07 64", "91 40 64"}},
        {kAlwaysMuteChannel1, {"91 40 64"}},
    };
    for (const Case& c : cases) {
        PlaybackHarness h;
        SongBuilder().program(0, S, 0, 5).controller(0, S, 0, 7, 100).noteOn(0, S, 0, 60, 100).noteOn(1, S, 1, 64, 100).build();
        PlayerState& s = *gPlayerState;
        if (c.setting == kMuteChannel1) s.mutedChannels[0] = 1;
        if (c.setting == kSoloChannel2) {
            s.soloChannels[1] = 1;
            s.anySolo = 1;
        }
        if (c.setting == kAlwaysMuteChannel1) s.alwaysMutedChannels[0] = 1;
        h.play();
        h.runMs(4);
        EXPECT_EQ(BytesOnly(h.take()), c.sent) << "setting " << c.setting;
    }
}

TEST(SequencerDispatch, DrumNoteOnsGoFirstOnlyWhenNoOtherDrumMessageShareTheTick)
{
    struct Case {
        bool drumNoteOffToo;
        Lines sent;
    };
    const Case cases[] = {
        {false, {"99 26 64", "90 3C 64", "B0 0B 50"}},
        {true, {"90 3C 64", "B0 0B 50", "99 24 00", "99 26 64"}},
    };
    for (const Case& c : cases) {
        PlaybackHarness h;
        SongBuilder b;
        b.noteOn(0, S + 10, 0, 60, 100).controller(0, S + 10, 0, 11, 80);
        if (c.drumNoteOffToo) b.note(1, S, 10, 9, 36, 100);
        b.noteOn(1, S + 10, 9, 38, 100).noteOn(2, S + 200, 0, 1, 1).build();
        h.play();
        while (gPlayerState->nextTick <= S + 10) h.runMs(2);
        auto sent = BytesOnly(h.take());
        if (c.drumNoteOffToo) sent.erase(sent.begin()); // the drum note-on at S
        EXPECT_EQ(sent, c.sent) << (c.drumNoteOffToo ? "with a drum note-off" : "drum note-on alone");
    }
}

TEST(SequencerDispatch, EventsBehindTheTrackPositionAreSkippedButNoteOffsSysExAndTextStillGo)
{
    PlaybackHarness h;
    SongBuilder()
        .noteOn(0, S, 0, 60, 100)
        .controller(0, S, 0, 7, 90)
        .noteOff(0, S + 2, 0, 60)
        .message(0, S + 3, 0x80, 61, 0)
        .sysEx(0, S + 4, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7})
        .lyric(0, S + 5, "la")
        .noteOn(0, S + 20, 0, 62, 100)
        .build();
    // Leave the track's cursor at its start while the song stands at S + 10,
    // as after an edit that inserted events behind the position.
    LocateSong(S + 10, 0);
    TrackHeader& track = gSongStore->slots[0].tracks[0];
    track.cursor = track.first;
    h.play();
    h.runMs(40);
    // The note-on with velocity 0 counts as a note-on and is skipped; the
    // SysEx goes out during the scan, before the tick's queued messages.
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"F0 43 10 4C 00 00 7E 00 F7", "80 3D 00", "90 3E 64"}));
    uint64_t entry = 0;
    ASSERT_EQ(gPlayerState->textRing->Read(&entry, 1), 1) << "the late lyric still moves the lyrics";
    EXPECT_EQ(UnpackTextEventStamp(entry).tick, static_cast<uint32_t>(S + 10));
}

TEST(SequencerDispatch, AWakeFifteenSecondsLateJumpsToThePresentAndPlaysOnFromItsPosition)
{
    PlaybackHarness h;
    SongBuilder().note(0, S + 192, 10, 0, 60, 100).note(0, S + 384, 10, 0, 62, 100).build();
    h.play();
    h.runMs(100);
    const int32_t before = gPlayerState->nextTick;
    h.wakeAfter(15'000);
    // One pass only: the skipped song time is dropped, not replayed.
    EXPECT_LE(gPlayerState->nextTick - before, 2);
    EXPECT_EQ(h.take().size(), 0u);
    const int64_t woke = h.elapsedMs();
    h.runMs(1200);
    const auto sent = h.take();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(PlaybackHarness::Format({{0, sent[0].bytes}}), "0 90 3C 64\n");
    // The note due about 400 ms after the position that was reached plays
    // about 400 ms after the late wake (one pass of the 15 s went by).
    EXPECT_NEAR(static_cast<double>(sent[0].ms - woke), static_cast<double>(WakeMsOfTick(S + 192) - 100 - 2), 4.0);
}

TEST(SequencerDispatch, TheHundredAndFirstSoundingNoteIsStillEndedByNotesOff)
{
    PlaybackHarness h;
    SongBuilder b;
    for (int i = 0; i < 101; ++i) b.noteOn(0, S + i, 0, i, 100);
    b.noteOn(0, S + 1000, 0, 1, 1).build();
    h.play();
    while (gPlayerState->nextTick <= S + 100) h.runMs(2);
    EXPECT_EQ(h.take().size(), 101u);
    RequestAllNotesOff(); // the timer thread is not running: served here
    const auto off = BytesOnly(h.take());
    ASSERT_EQ(off.size(), 101u);
    for (int i = 0; i < 100; ++i) {
        char expected[16];
        std::snprintf(expected, sizeof expected, "80 %02X 40", i);
        EXPECT_EQ(off[i], expected);
    }
    EXPECT_EQ(off[100], "B0 7B 00") << "the unrecorded note is ended by all-notes-off on its channel";
    RequestAllNotesOff();
    EXPECT_EQ(h.take().size(), 0u) << "nothing is left sounding";
}

TEST(SequencerDispatch, NotesOffFollowTheSoundingNotesOfEachTrackAndChannel)
{
    PlaybackHarness h;
    // Track 0 plays two channels (its channel is 16), track 1 one.
    SongBuilder()
        .noteOn(0, S, 0, 60, 100)
        .noteOn(0, S, 1, 61, 100)
        .noteOn(0, S, 0, 62, 100)
        .noteOff(0, S + 1, 0, 62)
        .noteOn(1, S, 1, 70, 100)
        .controller(1, S, 1, 64, 127)
        .noteOn(2, S + 1000, 0, 1, 1)
        .build();
    h.play();
    h.runMs(10);
    h.take();
    RequestChannelNotesOff(1);
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"81 3D 40", "81 46 40"}));
    RequestChannelNotesOff(kNoChannelRequest);
    RequestAllNotesOff();
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"80 3C 40", "B1 40 00"})) << "the held pedal is released too";
    RequestTrackNotesOff(0);
    EXPECT_EQ(h.take().size(), 0u);
}

TEST(SequencerDispatch, TheGeneratedSyncMarkIsNeverSentOtherLyricControllersAre)
{
    PlaybackHarness h;
    SongBuilder().controller(kSyncTrack, S, 0, 31, 126).controller(0, S + 1, 0, 31, 5).build();
    h.play();
    h.runMs(10);
    EXPECT_EQ(BytesOnly(h.take()), Lines{"B0 1F 05"});
    uint64_t entries[2] = {};
    ASSERT_EQ(gPlayerState->textRing->Read(entries, 2), 1) << "both move the lyrics";
    EXPECT_EQ(UnpackTextEventStamp(entries[0]).tick, static_cast<uint32_t>(S));
    EXPECT_EQ(UnpackTextEventStamp(entries[1]).tick, static_cast<uint32_t>(S + 1));
}

TEST(SequencerDispatch, TheSongEndStopsPlaybackAndEndsWhatStillSounds)
{
    PlaybackHarness h;
    SongBuilder().noteOn(0, S, 0, 60, 100).controller(0, S + 700, 0, 7, 100).build();
    h.play();
    h.runMs(2400); // the song ends on the bar line after its last event, 2 s in
    const auto sent = h.take();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(BytesOnly(sent).back(), "80 3C 40");
    EXPECT_EQ(gPlayerState->songEnded, 1);
    EXPECT_EQ(gPlayerState->stopped.load(), 1);
    EXPECT_EQ(gPlayerState->nextTick, S + 768) << "stopped on the bar line after the last event";
}

TEST(SequencerDispatch, AFullerTickThanTheQueueHoldsIsSentWholeInOrder)
{
    PlaybackHarness h;
    SongBuilder b;
    // 64 tracks x 70 notes on one tick: more than one queue's worth.
    for (int t = 0; t < 64; ++t)
        for (int n = 0; n < 70; ++n) b.noteOn(t, S, t % 9, n, 1 + t);
    b.noteOn(0, S + 100, 0, 1, 1).build();
    h.play();
    h.runMs(2);
    const auto sent = h.take();
    ASSERT_EQ(sent.size(), 64u * 70u);
    for (size_t i = 0; i < sent.size(); ++i) {
        const int t = static_cast<int>(i / 70);
        const int n = static_cast<int>(i % 70);
        ASSERT_EQ(sent[i].bytes, (std::vector<uint8_t>{static_cast<uint8_t>(0x90 | t % 9), static_cast<uint8_t>(n), static_cast<uint8_t>(1 + t)}))
            << "message " << i;
    }
}

TEST(SequencerDispatch, RequestsAreServedOnEveryEleventhPassPlayingOrStopped)
{
    PlaybackHarness h;
    SongBuilder().noteOn(0, S + 2000, 0, 1, 1).build();
    h.play();
    for (bool stopped : {false, true}) {
        if (stopped) SuspendPlayback();
        gPlayerState->reqAllNotesOffControllers.store(1);
        int passes = 0;
        while (gPlayerState->reqAllNotesOffControllers.load() != 0 && passes < 30) {
            h.runMs(2);
            ++passes;
        }
        EXPECT_GE(passes, 1);
        EXPECT_LE(passes, 11) << (stopped ? "stopped" : "playing");
        EXPECT_EQ(h.take().size(), 16u);
        // From one service to the next: exactly 11 passes.
        gPlayerState->reqAllNotesOffControllers.store(1);
        passes = 0;
        while (gPlayerState->reqAllNotesOffControllers.load() != 0 && passes < 30) {
            h.runMs(2);
            ++passes;
        }
        EXPECT_EQ(passes, 11) << (stopped ? "stopped" : "playing");
        h.take();
    }
}

TEST(SequencerDispatch, FastForwardDispatchesUpToATickWithoutWaiting)
{
    PlaybackHarness h;
    SongBuilder().program(0, S, 0, 3).noteOn(0, S + 10, 0, 60, 100).noteOn(0, S + 50, 0, 61, 100).build();
    EXPECT_EQ(FastForwardToTick(S), 0) << "not beyond the position";
    EXPECT_EQ(FastForwardToTick(kMaxSongTick), 0);
    EXPECT_EQ(FastForwardToTick(S + 20), 2);
    EXPECT_EQ(gPlayerState->nextTick, S + 20);
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"C0 03 00", "90 3C 64"}));
}

// A locate while playing writes the target, then the accumulator. A pass of
// the timer thread that falls between the two, stopped, must not work the
// target out again from the old accumulator: the first pass after resuming
// would play every event up to the old position at once.
TEST(SequencerDispatch, APassWhileStoppedLeavesTheTargetOfALocateInProgressAlone)
{
    PlaybackHarness h;
    SongBuilder b;
    for (int k = 0; k < 40; ++k) b.noteOn(0, S + 20 * k, 0, 40 + k, 100);
    b.build();
    h.play();
    h.runMs(1000); // about 380 ticks in
    h.take();
    PlayerState& s = *gPlayerState;
    ASSERT_EQ(SuspendPlayback(), 1);
    const uint64_t old = s.positionAccumulator;
    LocateSong(S + 40, 0);
    s.positionAccumulator = old; // as it still is between the locate's two writes
    h.runMs(2);
    s.positionAccumulator = static_cast<uint64_t>(S + 40) << 12;
    ResumePlayback();
    h.runMs(2);
    EXPECT_EQ(BytesOnly(h.take()), Lines{"90 2A 64"}) << "only the note at the new position";
}

} // namespace
