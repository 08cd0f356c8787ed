// A song reset clears solo and mute always, and the mixer tables only when
// the "After Loading a File" option asks for resets.

#include "engine/PlayerState.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelMixerTables, AResetClearsSoloAndMuteAndTheTablesWhenAsked)
{
    struct Case {
        int32_t afterLoadingOptions;
        bool tablesReset;
    };
    const Case cases[] = {{0, false}, {1, true}, {2, true}, {3, true}};
    for (const Case& c : cases) {
        // Each case starts from a new harness and seeds values that differ from the reset ones, so
        // an untouched entry shows.
        enginetest::PlaybackHarness h;
        PlayerState& s = *gPlayerState;
        s.soloChannels[3] = 1;
        s.anySolo = 1;
        s.mutedChannels[2] = 1;
        // The saved solo row shares a table with program and pan, yet is cleared even with option
        // 0.
        gSongChannelTable[kSongChannelSavedSolo][3] = 1;
        s.sentVolume[1] = 99;
        s.shownPan[5] = 3;
        s.pendingPan[4] = 10;
        s.mixerPending.store(1);
        gSongChannelTable[kSongChannelProgram][7] = 40;
        const int32_t saved = gAfterLoadingOptions;
        // The option is global, so it is changed only around the reset itself.
        gAfterLoadingOptions = c.afterLoadingOptions;
        ResetSong();
        gAfterLoadingOptions = saved;

        EXPECT_EQ(s.soloChannels[3], 0);
        EXPECT_EQ(s.anySolo, 0);
        EXPECT_EQ(s.mutedChannels[2], 0);
        EXPECT_EQ(gSongChannelTable[kSongChannelSavedSolo][3], 0);
        const std::string when = "options " + std::to_string(c.afterLoadingOptions);
        if (c.tablesReset) {
            EXPECT_EQ(s.sentVolume[1], 0) << when;
            EXPECT_EQ(s.shownPan[5], 64) << when;
            // Pending entries use -1 for nothing to send, because 0 is a valid pan, hard left.
            EXPECT_EQ(s.pendingPan[4], -1) << when;
            EXPECT_EQ(s.mixerPending.load(), 0) << when;
            EXPECT_EQ(gSongChannelTable[kSongChannelProgram][7], 0) << when;
            // Pan rests at the centre, 64, while the program goes to 0.
            EXPECT_EQ(gSongChannelTable[kSongChannelPan][7], 64) << when;
        } else {
            EXPECT_EQ(s.sentVolume[1], 99) << when;
            EXPECT_EQ(s.pendingPan[4], 10) << when;
        }
        // With option 0 the pending pan survives the reset, so it is withdrawn by hand before the
        // next harness starts.
        s.mixerPending.store(0);
        s.pendingPan[4] = -1;
    }
}

} // namespace
