// The output routing on its way to the synthesiser: scaling, the controller
// cache, the mixer's sent tables, SysEx from cells and the reset messages.

#include "engine/ControllerCache.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/RequestService.h"
#include "engine/Requests.h"
#include "songmodel/SongStore.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

namespace {

using enginetest::PlaybackHarness;
using enginetest::SentMessage;
constexpr auto BytesOnly = &PlaybackHarness::BytesOnly;
using Lines = std::vector<std::string>;


// The cache keeps the value before scaling, which lets a later resend apply a new factor without
// losing range. 100 x 2.0 is clamped to 7F on the wire, but the cache still answers to 100.
TEST(Routing, ReverbIsScaledOnTheWayOutAndCachedAsSent)
{
    PlaybackHarness h;
    gMIDIMasterReverbFactor.store(2.0f);
    RouteChannelMessage(0xB2, 91, 100);
    RouteChannelMessage(0xB3, 91, 40);
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"B2 5B 7F", "B3 5B 50"}));
    EXPECT_TRUE(IsControllerCached(0xB2, 91, 100));
    gMIDIMasterReverbFactor.store(0.5f);
    gPlayerState->reqReverbResend.store(1);
    ServicePendingCommands();
    // 100 and 40 at half are 32 and 14 in hex. Starting from the clamped 127 would have given 3F
    // on the first channel.
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"B2 5B 32", "B3 5B 14"}));
    EXPECT_EQ(gPlayerState->reqReverbResend.load(), 0);
    gMIDIMasterReverbFactor.store(1.0f);
}

TEST(Routing, SentMixerValuesAreRecordedUnscaled)
{
    PlaybackHarness h;
    gMIDIMasterReverbFactor.store(0.5f);
    PlayerState& s = *gPlayerState;
    SendAndRecordMessage(0xC4, 17, 0);
    SendAndRecordMessage(0xB4, 7, 99);
    SendAndRecordMessage(0xB4, 10, 20);
    // Half of this goes out, but 80 is recorded, so the mixer's table holds what was set and not
    // what the factor made of it.
    SendAndRecordMessage(0xB4, 91, 80);
    SendAndRecordMessage(0xB4, 93, 5);
    SendAndRecordMessage(0xB4, 11, 5); // not a mixer value
    EXPECT_EQ(s.sentProgram[4], 17);
    EXPECT_EQ(s.sentVolume[4], 99);
    EXPECT_EQ(s.sentPan[4], 20);
    EXPECT_EQ(s.sentReverb[4], 80);
    EXPECT_EQ(s.sentChorus[4], 5);
    EXPECT_EQ(s.mixerSent, 1);
    gMIDIMasterReverbFactor.store(1.0f);
}

TEST(Routing, PendingMixerValuesGoOutInProgramVolumePanReverbChorusOrder)
{
    PlaybackHarness h;
    PlayerState& s = *gPlayerState;
    s.pendingChorus[2] = 10;
    // Zero is a real pan position and must be sent; -1 marks an empty entry.
    s.pendingPan[2] = 0;
    s.pendingProgram[2] = 40;
    s.pendingVolume[1] = 127;
    s.pendingReverb[2] = 64;
    s.mixerPending.store(1);
    ServicePendingCommands();
    // Channels are served in ascending order, and the fixed order of kinds applies within each
    // one. Program changes reach the synthesiser as three bytes with a zero at the end, unlike the
    // two bytes a MIDI destination gets.
    EXPECT_EQ(BytesOnly(h.take()), (Lines{"B1 07 7F", "C2 28 00", "B2 0A 00", "B2 5B 40", "B2 5D 0A"}));
    EXPECT_EQ(s.pendingProgram[2], -1);
    EXPECT_EQ(s.mixerPending.load(), 0);
    // A second service finds the entries emptied and repeats nothing.
    ServicePendingCommands();
    EXPECT_EQ(h.take().size(), 0u);
}

// The tuning is 1024 plus ten times the cents, sent as four nibbles: 10 cents gives 1124, or
// 0x0464, as 00 04 06 04, and -100 gives 24 as 00 00 01 08. The byte before F7 brings the sum of
// address and data to a multiple of 128: 40 + 04 + 06 + 04 is 4E, and 80 - 4E is 32.
TEST(Routing, MasterTuneAndVolumeMessages)
{
    struct Case {
        int32_t cents;
        const char* bytes;
    };
    const Case cases[] = {
        {0, "F0 41 10 42 12 40 00 00 00 04 00 00 3C F7"},
        {10, "F0 41 10 42 12 40 00 00 00 04 06 04 32 F7"},
        {-100, "F0 41 10 42 12 40 00 00 00 00 01 08 37 F7"},
    };
    for (const Case& c : cases) {
        uint8_t message[14];
        BuildMasterFineTune(c.cents, message);
        EXPECT_EQ(BytesOnly({{0, std::vector<uint8_t>(message, message + 14)}}), Lines{c.bytes}) << c.cents;
    }
    PlaybackHarness h;
    gWhatMidiManager.store(kOutputCoreMIDI);
    SendMasterVolume(0.5f);
    gWhatMidiManager.store(kOutputSynth);
    EXPECT_EQ(h.take().size(), 0u) << "no MIDI destination chosen";
}

TEST(Routing, ControllerResetAndPitchBendRangeCoverEveryChannel)
{
    PlaybackHarness h;
    // Seeds the cache, so that the reset has something to forget. A stale entry would claim a
    // volume the receiver no longer has.
    CacheControllerValue(0xB0, 7, 100);
    RequestControllerReset(1);
    const Lines reset = BytesOnly(h.take());
    // Five messages for each of 16 channels, then a separate round of controller 121 on all 16.
    ASSERT_EQ(reset.size(), 1u + 16u * 5u + 16u) << "GM System On to the synthesiser, then the resets";
    EXPECT_EQ(reset[0], "F0 7E 7F 09 01 F7");
    EXPECT_EQ((Lines(reset.begin() + 1, reset.begin() + 6)), (Lines{"E0 00 40", "B0 01 00", "D0 00 00", "B0 40 00", "B0 7B 00"}));
    EXPECT_EQ(reset.back(), "BF 79 00");
    EXPECT_FALSE(IsControllerCached(0xB0, 7, 100)) << "the receiver forgot it too";

    RequestPitchBendRange(1);
    const Lines range = BytesOnly(h.take());
    ASSERT_EQ(range.size(), 96u);
    // Controllers 101 and 100 select the bend range, 6 and 38 set it to 2 semitones and 0 cents,
    // and the closing 7F pair deselects it so that later data entry cannot change it.
    EXPECT_EQ((Lines(range.begin(), range.begin() + 6)), (Lines{"B0 65 00", "B0 64 00", "B0 06 02", "B0 26 00", "B0 65 7F", "B0 64 7F"}));
}

TEST(Routing, RequestsAreServedOnTheCallerWhileNoTimerThreadRuns)
{
    PlaybackHarness h;
    // No pass is run before the output is taken, so the messages must be out and the request flag
    // cleared by the time this call returns.
    RequestNotesOffControllers();
    const Lines sent = BytesOnly(h.take());
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ(sent.front(), "B0 7B 00");
    EXPECT_EQ(sent.back(), "BF 7B 00");
    EXPECT_EQ(gPlayerState->reqAllNotesOffControllers.load(), 0);
}

} // namespace
