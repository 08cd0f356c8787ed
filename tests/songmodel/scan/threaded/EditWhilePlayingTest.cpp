#include "engine/MIDITimer.h"
#include "engine/PlayerState.h"
#include "engine/Transport.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/EventChain.h"
#include "songmodel/MixerEdits.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"
#include "songmodel/TrackInsertion.h"
#include "support/songmodel/SongBuilder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Every insertion moves cells the sequencer thread is walking: it must
// suspend the sequencer, and the track must come out whole and in order.
TEST(EditWhilePlaying, InsertionsAndRewritesDuringPlaybackKeepTheTrackWhole)
{
    ASSERT_TRUE(EnsureSongStore());
    if (!IsMIDITimerRunning()) {
        ASSERT_EQ(StartMIDITimer(), 0);
    }
    const int32_t savedOptions = gAfterLoadingOptions;
    gAfterLoadingOptions = 0;
    constexpr int kNotes = 3000;
    SongBuilder song;
    for (int i = 0; i < kNotes; ++i) song.note(0, 3072 + 4 * i, 2, 0, 48 + i % 24, 100);
    song.build();
    AnalyseLoadedSong();

    SequencerPlay();
    constexpr int kEdits = 60;
    for (int i = 0; i < kEdits; ++i) {
        WriteMixerChangeToSong(0xB0, 0, 10, uint8_t(i));    // inserted once, then rewritten in place
        WriteMixerChangeToSong(0xC0, 0, uint8_t(i), 0);
        InsertNewEventIntoExistingTrack(0, 0xB0, 0, 1, uint8_t(i)); // a new cell every time
        EXPECT_EQ(gPlayerState->stopped.load(), 0) << "playback goes on after edit " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const int32_t reached = gPlayerState->nextTick;
    SequencerStop();
    gAfterLoadingOptions = savedOptions;

    EXPECT_GT(reached, 3072) << "the song played while it was edited";
    int events = 0, modulation = 0;
    int32_t previousTick = 0;
    for (EventCell* c = gSongStore->slots[0].tracks[0].first; !IsEndCell(c); c = NextEvent(c)) {
        ++events;
        EXPECT_GE(c->tick, previousTick);
        previousTick = c->tick;
        if ((c->status & 0xF0) == 0xB0 && c->data1 == 1) ++modulation;
    }
    EXPECT_EQ(modulation, kEdits);
    EXPECT_EQ(events, 2 * kNotes + kEdits + 2); // notes on and off, the insertions, one pan, one program
}

} // namespace
