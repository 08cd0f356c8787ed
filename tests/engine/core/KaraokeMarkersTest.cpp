// Karaoke SysEx is recognised wherever its header falls in the cells, also
// across a block edge: it is never sent, and its timing mark moves the lyrics.

#include "engine/PlayerState.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using enginetest::PlaybackHarness;
constexpr int32_t S = kSongStartTick;

TEST(KaraokeSysEx, IsKeptFromTheOutputAtEveryPlaceInABlock)
{
    for (int fillers = 0; fillers < 36; ++fillers) {
        PlaybackHarness h;
        SongBuilder b;
        // Single-cell events ahead of it move the SysEx through the 32 event
        // cells of the first block and into the second.
        for (int i = 0; i < fillers; ++i) b.controller(0, S, 0, 20, i);
        b.sysEx(0, S + 1, {0xF0, 0x00, 0x20, 0x24, 0x00, 0x08, 0x01, 0xF7}); // a waiting line's timing mark
        b.sysEx(0, S + 2, {0xF0, 0x00, 0x20, 0x24, 0x00, 0x04, 0x41, 0x42, 0x43, 0xF7}); // a lyric line
        b.sysEx(0, S + 3, {0xF0, 0x00, 0x20, 0x25, 0x00, 0x04, 0xF7}); // another maker's: sent
        b.build();
        h.play();
        h.runMs(20);
        const auto sent = PlaybackHarness::BytesOnly(h.take());
        ASSERT_EQ(sent.size(), static_cast<size_t>(fillers) + 1) << fillers << " cells before";
        EXPECT_EQ(sent.back(), "F0 00 20 25 00 04 F7") << fillers << " cells before";
        uint64_t entries[2] = {};
        EXPECT_EQ(gPlayerState->textRing->Read(entries, 1), 1) << "the timing mark counts as a text event";
        EXPECT_EQ(UnpackTextEventStamp(entries[0]).tick, static_cast<uint32_t>(S + 1));
        EXPECT_EQ(gPlayerState->textRing->Read(entries, 1), 0) << "a lyric line does not";
    }
}

} // namespace
