#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/EventChain.h"
#include "songmodel/MixerEdits.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"
#include "songmodel/TrackInsertion.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// A track as "tick status data1 data2" lines; text and SysEx show their status only.
std::string Track(int track)
{
    std::ostringstream out;
    const TrackHeader& header = gSongStore->slots[0].tracks[track];
    for (EventCell* c = header.first; !IsEndCell(c); c = NextEvent(c)) {
        out << c->tick << ' ' << std::hex << std::uppercase << int(c->status);
        if (c->status < 0xF0) out << ' ' << int(c->data1) << ' ' << int(c->data2);
        out << std::dec << '\n';
    }
    return out.str();
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSavedOptions = gAfterLoadingOptions;
        ResetChannelMixerTables();
    }
    void TearDown() override { gAfterLoadingOptions = mSavedOptions; }
    int32_t mSavedOptions = 3;
    enginetest::PlaybackHarness mOutput; // records what the scan sends
};

// The plainest case: one channel-1 track with no set-up of its own.
void BuildBareTrack(SongBuilder& song)
{
    song.text(0, 3072, kTextKindText, "title").controller(0, 3072, 0, 121, 0).sysEx(0, 3100, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    song.note(0, 3200, 96, 0, 60, 100).lyric(0, 4000, "la");
    song.build();
}

TEST_F(ScanTest, MissingSetupIsInsertedAfterTheLastEarlyResetSysExOrText)
{
    gAfterLoadingOptions = 3;
    SongBuilder song;
    BuildBareTrack(song);
    mOutput.take();
    AnalyseLoadedSong();

    // One insertion after another: each lands right after the SysEx, so the
    // last one (expression) stands first.
    EXPECT_EQ(Track(0), "3072 F3\n3072 B0 79 0\n3100 F0\n"
                        "3100 B0 B 7F\n3100 B0 5B 28\n3100 B0 A 40\n3100 B0 5D 0\n3100 B0 7 64\n3100 C0 0 0\n"
                        "3200 90 3C 64\n3296 90 3C 0\n4000 F3\n");
    EXPECT_EQ(gSongChannelTable[kSongChannelVolume][0], 100);
    EXPECT_EQ(gSongChannelTable[kSongChannelPan][0], 64);
    EXPECT_EQ(gSongChannelTable[kSongChannelReverb][0], 40);
    EXPECT_EQ(gSongChannelTable[kSongChannelChorus][0], 0);
    EXPECT_EQ(gChannelSetupEndTick[0], 3100);
    EXPECT_EQ(gFirstNoteTick, 3200);
    EXPECT_EQ(gPlayerState->pendingVolume[0], 100);
    EXPECT_EQ(gPlayerState->mixerPending.load(), 1);
    EXPECT_NE(enginetest::PlaybackHarness::Format(mOutput.take()).find("B0 79 00"), std::string::npos) << "controllers reset";
}

TEST_F(ScanTest, EachOptionValueDoesWhatItSays)
{
    struct Case {
        int options;
        bool inserts, tablesApplied, resetSent;
    } cases[] = {{0, false, false, false}, {1, false, true, true}, {2, true, true, true}, {3, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        gAfterLoadingOptions = c.options;
        ResetChannelMixerTables();
        SongBuilder song;
        song.controller(0, 3072, 0, 7, 90).note(0, 3200, 96, 0, 60, 100).build();
        const std::string before = Track(0);
        mOutput.take();
        AnalyseLoadedSong();
        EXPECT_EQ(Track(0) != before, c.inserts);
        EXPECT_EQ(gPlayerState->pendingVolume[0] == 90, c.tablesApplied);
        EXPECT_EQ(gPlayerState->mixerPending.load() == 1, c.tablesApplied);
        EXPECT_EQ(!mOutput.take().empty(), c.resetSent);
        EXPECT_EQ(gSongChannelTable[kSongChannelVolume][0], 90); // found either way
    }
}

TEST_F(ScanTest, AChannelOfAnAnyChannelTrackGetsItsValuesThere)
{
    gAfterLoadingOptions = 2;
    SongBuilder song;
    song.note(0, 3072, 96, 0, 60, 100);                                   // channel 1 alone
    song.program(1, 3072, 0, 5).note(1, 3072, 96, 2, 64, 100).note(1, 3200, 96, 3, 67, 100); // channels 1, 3, 4
    song.build();
    ASSERT_EQ(gSongStore->slots[0].tracks[1].channel, 16);
    AnalyseLoadedSong();
    const std::string shared = Track(1);
    // Channel 3 and 4 are used only in track 1: everything of theirs goes there.
    for (const char* expected : {"C2 0 0", "B2 7 64", "C3 0 0", "B3 B 7F"})
        EXPECT_NE(shared.find(expected), std::string::npos) << expected << "\n" << shared;
    // Channel 1 has a track of its own: its program from track 1 counts, the rest goes into track 0.
    EXPECT_EQ(Track(0).find("C0"), std::string::npos);
    EXPECT_NE(Track(0).find("B0 7 64"), std::string::npos);
    EXPECT_EQ(shared.find("B0 7"), std::string::npos);
}

// A track kept for its name alone plays no channel: neither the set-up a
// channel lacks nor a fader's change goes into it.
TEST_F(ScanTest, ATrackOfANameAloneTakesNoChannelsEvents)
{
    gAfterLoadingOptions = 2;
    SongBuilder song;
    song.trackName(0, "Words by");
    song.note(1, 3072, 96, 2, 64, 100).note(1, 3200, 96, 3, 67, 100); // channels 3 and 4
    song.build();
    AnalyseLoadedSong();
    WriteMixerChangeToSong(0xB0, 3, 10, 12);
    EXPECT_EQ(Track(0), "");
    EXPECT_NE(Track(1).find("B2 7 64"), std::string::npos) << Track(1);
    EXPECT_NE(Track(1).find("B3 A C"), std::string::npos) << Track(1);
}

// A channel counts as setting its own expression where one would be
// inserted: before tick 6144, or at or before the insertion's tick, which is
// the track's first event when that lies later. So a song that starts late
// gets one at most once, and a load of its saved file adds none.
TEST_F(ScanTest, AnExpressionIsInsertedOnlyWhereTheChannelHasNoneAtOrBeforeIt)
{
    gAfterLoadingOptions = 2;
    struct Case {
        const char* what;
        int32_t expressionTick;  // 0: none
        int expressionTrack;
        bool inserted;
    } cases[] = {
        {"none at all", 0, 0, true},
        {"its own at the late first event", 8000, 0, false},
        {"its own in another track at that tick", 8000, 1, false},
        {"its own early", 5000, 1, false},
        {"its own only after the first event", 9000, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongBuilder song;
        song.program(0, 8000, 0, 5).controller(0, 8000, 0, 7, 90).controller(0, 8000, 0, 10, 64)
            .controller(0, 8000, 0, 91, 40).controller(0, 8000, 0, 93, 0).note(0, 8000, 96, 0, 60, 100);
        song.note(1, 10000, 96, 0, 62, 100);
        if (c.expressionTick != 0) song.controller(c.expressionTrack, c.expressionTick, 0, 11, 100);
        song.build();
        const std::string before = Track(0);
        AnalyseLoadedSong();
        const std::string after = Track(0);
        EXPECT_EQ(after != before, c.inserted) << after;
        if (c.inserted) {
            EXPECT_NE(after.find("8000 B0 B 7F"), std::string::npos) << after;
        }
        // What the first scan left needs nothing more.
        AnalyseLoadedSong();
        EXPECT_EQ(Track(0), after);
    }
}

// The metronome clicks on its channel of the song's output: a song that
// leaves that channel unused gives it a volume the click is heard at, at its
// load or once the clicks are turned on, and a song's own volume there stands.
TEST_F(ScanTest, AnUnusedClickChannelGetsAVolumeWhileClicksAreOn)
{
    const uint8_t clickChannel = gPlayerState->clickChannel;
    const int32_t when = gWhenToPlayClick.load();
    struct Case {
        bool clicksAtLoad, clicksAfterLoad;
        int drumVolume;   // of the song's channel 10; -1: the song leaves it unused
        int16_t expected;
    } cases[] = {{true, true, -1, kDefaultVolume}, {false, false, -1, 0}, {true, true, 30, 30},
                 {false, true, -1, kDefaultVolume}, {false, true, 30, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "clicks " << c.clicksAtLoad << " then " << c.clicksAfterLoad << ", channel 10 volume " << c.drumVolume);
        gWhenToPlayClick.store(c.clicksAtLoad ? 3 : 0);
        ApplyClickSettings();
        gPlayerState->clickChannel = 9;
        ResetChannelMixerTables();
        SongBuilder song;
        song.note(0, 3200, 96, 0, 60, 100);
        if (c.drumVolume >= 0) song.controller(1, 3072, 9, 7, static_cast<uint8_t>(c.drumVolume)).note(1, 3200, 96, 9, 36, 100);
        song.build();
        AnalyseLoadedSong();
        gWhenToPlayClick.store(c.clicksAfterLoad ? 3 : 0);
        ApplyClickSettings();
        EXPECT_EQ(gPlayerState->sentVolume[9], c.expected) << "what the mixer's fader moves to";
        EXPECT_EQ(gPlayerState->pendingVolume[9], c.expected) << "what the sequencer sends";
        EXPECT_EQ(gSongChannelTable[kSongChannelVolume][9], std::max(c.drumVolume, 0)) << "the song's own";
        gWhenToPlayClick.store(0);
        ApplyClickSettings();
        EXPECT_EQ(gPlayerState->sentVolume[9], c.expected) << "turning the clicks off takes nothing back";
    }
    gWhenToPlayClick.store(when);
    ApplyClickSettings();
    gPlayerState->clickChannel = clickChannel;
}

TEST_F(ScanTest, ASongWithoutNotesHasNoFirstNote)
{
    gAfterLoadingOptions = 0;
    SongBuilder song;
    song.controller(0, 3072, 0, 7, 90).build();
    AnalyseLoadedSong();
    EXPECT_EQ(gFirstNoteTick, kNoFirstNote);
    gPlayerState->nextTick = 3500;
    SkipToFirstNote();
    EXPECT_EQ(gPlayerState->nextTick, 3500);
}

TEST_F(ScanTest, SkipToFirstNoteSendsTheSetupAndMovesToTheNote)
{
    gAfterLoadingOptions = 0;
    SongBuilder song;
    song.program(0, 3072, 0, 5).controller(0, 3100, 0, 7, 90).note(0, 4000, 96, 0, 60, 100).build();
    AnalyseLoadedSong();
    mOutput.take();
    SkipToFirstNote();
    EXPECT_EQ(gPlayerState->nextTick, 4000);
    const std::string sent = enginetest::PlaybackHarness::Format(mOutput.take());
    EXPECT_NE(sent.find("C0 05"), std::string::npos) << sent;
    EXPECT_NE(sent.find("B0 07 5A"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("90 3C"), std::string::npos) << sent;
}

// Batching the scan's insertions must leave exactly what one insertion
// after another leaves, wherever the place is found.
TEST_F(ScanTest, InsertingManyAtOnceEqualsInsertingOneByOne)
{
    const std::vector<NewTrackEvent> events = {
        {0xC0, 0, 0, 0}, {0xB0, 0, 7, 100}, {0xB0, 0, 93, 0}, {0xB0, 0, 10, 64}, {0xB0, 0, 91, 40}, {0xB0, 0, 11, 127},
    };
    using Build = void (*)(SongBuilder&);
    const Build songs[] = {
        [](SongBuilder& s) { BuildBareTrack(s); },                                         // after a SysEx
        [](SongBuilder& s) { s.note(0, 3100, 96, 0, 60, 100).build(); },                 // before a first note
        [](SongBuilder& s) { s.controller(0, 3100, 0, 1, 5).note(0, 3100, 96, 0, 60, 100).build(); }, // after a first event
        [](SongBuilder& s) { s.text(0, 5000, kTextKindLyric, "late").note(0, 5000, 96, 0, 60, 100).build(); },
        [](SongBuilder& s) {                                                               // across block boundaries
            for (int i = 0; i < 70; ++i) s.controller(0, 3072, 0, 1, i % 100);
            s.note(0, 3500, 96, 0, 60, 100).build();
        },
    };
    for (size_t i = 0; i < std::size(songs); ++i) {
        SCOPED_TRACE(i);
        SongBuilder one;
        songs[i](one);
        for (const NewTrackEvent& e : events) InsertNewEventIntoExistingTrack(0, e.kind, e.channel, e.data1, e.data2);
        const std::string oneByOne = Track(0);
        SongBuilder all;
        songs[i](all);
        InsertNewEventsIntoExistingTrack(0, events);
        EXPECT_EQ(Track(0), oneByOne);
    }
}

TEST_F(ScanTest, AnInsertedProgramChangeCarriesNoStaleBytes)
{
    SongBuilder song;
    song.text(0, 3072, kTextKindText, "title").lyric(0, 4000, "moved").note(0, 4100, 96, 0, 60, 100).build();
    InsertNewEventIntoExistingTrack(0, 0xC0, 0, 7, 99);
    EventCell* program = NextEvent(gSongStore->slots[0].tracks[0].first);
    ASSERT_EQ(program->status, 0xC0);
    EXPECT_EQ(program->tick, 3072);
    EXPECT_EQ(program->data1, 7);
    EXPECT_EQ(program->data2, 0);
    EXPECT_EQ(program->aux, 0);
    EXPECT_EQ(ReadEventText(NextEvent(program)), "moved");
}

TEST_F(ScanTest, TheFirstVolumeFaderMoveTurnsVolumeRampsIntoExpression)
{
    gAfterLoadingOptions = 0;
    SongBuilder song;
    song.note(0, 3072, 96, 0, 60, 100).controller(0, 3200, 0, 7, 40).controller(0, 3300, 0, 7, 80)
        .controller(0, 3400, 0, 7, 60).note(0, 3500, 96, 0, 62, 100).build();
    AnalyseLoadedSong();
    WriteMixerChangeToSong(0xB0, 0, 7, 90);
    EXPECT_EQ(Track(0), "3072 B0 7 5A\n3072 90 3C 64\n3168 90 3C 0\n3200 B0 B 3F\n3300 B0 B 7F\n3400 B0 B 5F\n"
                        "3500 90 3E 64\n3596 90 3E 0\n");
    EXPECT_EQ(gVolumeConvertedToExpression[0], 1);
    EXPECT_EQ(gChannelMaxVolume[0], 80);
    // The next move rewrites that one controller; nothing more is inserted or converted.
    WriteMixerChangeToSong(0xB0, 0, 7, 70);
    const std::string after = Track(0);
    EXPECT_EQ(after.substr(0, 13), "3072 B0 7 46\n");
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 8);
}

TEST_F(ScanTest, MixerChangesRewriteTheSongsOwnSetupEvents)
{
    gAfterLoadingOptions = 0;
    SongBuilder song;
    song.program(0, 3072, 0, 5).controller(0, 3072, 0, 10, 20).note(0, 3100, 96, 0, 60, 100);
    song.program(1, 3072, 1, 9).note(1, 3100, 96, 1, 60, 100).note(1, 3100, 96, 2, 64, 100); // any-channel track
    song.note(2, 3100, 96, 3, 50, 100).build();
    AnalyseLoadedSong();
    WriteMixerChangeToSong(0xC0, 0, 33, 0);
    WriteMixerChangeToSong(0xB0, 0, 10, 100);
    WriteMixerChangeToSong(0xC0, 1, 44, 0);     // found in the any-channel track
    WriteMixerChangeToSong(0xB0, 2, 91, 12);    // nowhere: inserted into the any-channel track
    WriteMixerChangeToSong(0xB0, 5, 7, 1);      // an unused channel: nothing
    EXPECT_EQ(Track(0), "3072 C0 21 0\n3072 B0 A 64\n3100 90 3C 64\n3196 90 3C 0\n");
    EXPECT_NE(Track(1).find("3072 C1 2C 0"), std::string::npos) << Track(1);
    EXPECT_NE(Track(1).find("B2 5B C"), std::string::npos) << Track(1);
    EXPECT_EQ(Track(2), "3100 93 32 64\n3196 93 32 0\n");
}

TEST_F(ScanTest, AnInsertionWhilePlayingSuspendsAndResumesPlayback)
{
    gAfterLoadingOptions = 0;
    SongBuilder song;
    song.note(0, 3072, 96, 0, 60, 100).note(0, 3072 + 384, 96, 0, 62, 100).note(0, 3072 + 768, 96, 0, 64, 100).build();
    AnalyseLoadedSong();
    mOutput.play();
    mOutput.runMs(300); // past the first note
    mOutput.take();
    WriteMixerChangeToSong(0xB0, 0, 10, 30);
    EXPECT_EQ(gPlayerState->stopped.load(), 0) << "playback goes on";
    EXPECT_EQ(Track(0).substr(0, 13), "3072 B0 A 1E\n");
    mOutput.runMs(2000);
    const std::string sent = enginetest::PlaybackHarness::Format(mOutput.take());
    EXPECT_NE(sent.find("90 3E 64"), std::string::npos) << sent;
    EXPECT_NE(sent.find("90 40 64"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("90 3C 64"), std::string::npos) << "no note is played twice\n" << sent;
}

} // namespace
