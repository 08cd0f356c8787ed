/*
 * Checks the mode in which MIDI input sounds on the software synthesiser instead of giving remote
 * commands. Each test feeds packets through the fixture and compares the messages at the recording
 * synthesiser, and in places the channel lamps, with what should get through. Mutes and solos are
 * set directly in the global player state, while the fixture's engine shows whether input counted
 * as activity or wrongly became a command.
 */
#include "engine/midiin/MidiInputFixture.h"

namespace midiin_test {
namespace {

class PlayThrough : public MidiInputFixture {
protected:
    void SetUp() override
    {
        // The base has to run first: it turns play-through off, and the next line turns it on
        // again.
        MidiInputFixture::SetUp();
        gUseMidiInputForSoftwareSynth = 1;
    }
};

TEST_F(PlayThrough, MuteSoloAndAlwaysMutedChannelsDecideWhatSounds)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*setUp)(PlayerState&);
        Bytes message;
        bool sent;
        bool lamp;
    };
    const auto muteChannel2 = [](PlayerState& s) { s.mutedChannels[2] = 1; };
    const auto soloChannel3 = [](PlayerState& s) {
        // The channel flag and the summary flag are set together, because the test writes the
        // state directly.
        s.soloChannels[3] = 1;
        s.anySolo = 1;
    };
    const auto alwaysMute5 = [](PlayerState& s) { s.alwaysMutedChannels[5] = 1; };
    const auto nothing = [](PlayerState&) {};
    // A mute holds back note-ons but lets note ends and controllers through, so a note already
    // sounding can stop and the channel's settings stay current. An always-muted channel passes
    // neither notes nor controllers. A lamp lights just for a note-on that is sent and has a
    // velocity above 0.
    const Case cases[] = {
        {"plain note", nothing, {0x90, 60, 100}, true, true},
        {"note-on with velocity 0 lights nothing", nothing, {0x90, 60, 0}, true, false},
        {"muted note", muteChannel2, {0x92, 60, 100}, false, false},
        {"muted note's end still sent", muteChannel2, {0x82, 60, 0}, true, false},
        {"muted channel's controller", muteChannel2, {0xB2, 7, 100}, true, false},
        {"note beside the solo", soloChannel3, {0x94, 60, 100}, false, false},
        {"soloed note", soloChannel3, {0x93, 60, 100}, true, true},
        {"always-muted controller", alwaysMute5, {0xB5, 7, 100}, false, false},
        {"always-muted note", alwaysMute5, {0x95, 60, 100}, false, false},
    };
    for (const Case& c : cases) {
        // Wipes the mutes, solos and lamps of the case before.
        FillInitialPlayerState(*GetPlayerState());
        c.setUp(*GetPlayerState());
        synth_.clear();
        receive({c.message});
        EXPECT_EQ(synth_.messageBytes(), c.sent ? std::vector<Bytes>{c.message} : std::vector<Bytes>{}) << c.what;
        // The low four bits of the status are the channel: 0x93 has to light lamp 3 and no other.
        EXPECT_EQ(lamps(), c.lamp ? Bytes{static_cast<uint8_t>(c.message[0] & 0x0F)} : Bytes{}) << c.what;
    }
}

TEST_F(PlayThrough, GoesToTheSynthesiserWhateverTheOutputKindAndLeavesTheKindAlone)
{
    gWhatMidiManager = kOutputCoreMIDI;
    receive({{0x90, 60, 100}});
    EXPECT_EQ(synth_.messageBytes(), (std::vector<Bytes>{{0x90, 60, 100}}));
    EXPECT_EQ(gWhatMidiManager.load(), kOutputCoreMIDI);
    EXPECT_TRUE(engine_.received);
    runMain();
    EXPECT_TRUE(engine_.calls().empty()); // nothing else is done in this mode
}

TEST_F(PlayThrough, PacketsAreReadAsWholeMessages)
{
    struct Case {
        const char* what;
        std::vector<Bytes> packets;
        std::vector<Bytes> sent;
    };
    const Bytes rhythmPart = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7};
    Bytes noteThenSysEx = {0x90, 60, 100};
    noteThenSysEx.insert(noteThenSysEx.end(), rhythmPart.begin(), rhythmPart.end());
    Bytes sysExThenNote = rhythmPart;
    sysExThenNote.insert(sysExThenNote.end(), {0x90, 60, 100});
    // Program change and channel pressure carry one data byte and go out padded to three, so C0 5
    // becomes C0 5 0. Data without a status of its own is dropped: in 90 60 100 62 100 the last
    // two bytes give no note. A status byte in a data place abandons the message begun and starts
    // its own, so 90 B0 7 100 yields B0 7 100.
    const Case cases[] = {
        {"three kinds in one packet", {{0xC0, 5, 0x90, 60, 100, 0xD1, 30}}, {{0xC0, 5, 0}, {0x90, 60, 100}, {0xD1, 30, 0}}},
        {"packets in turn", {{0x90, 60, 100}, {0x80, 60, 0}}, {{0x90, 60, 100}, {0x80, 60, 0}}},
        {"cut short", {{0x90, 60}}, {}},
        {"no running status", {{0x90, 60, 100, 62, 100}}, {{0x90, 60, 100}}},
        {"a status where data belongs", {{0x90, 0xB0, 7, 100}}, {{0xB0, 7, 100}}},
        {"stray data and system bytes", {{0x10, 0xF8, 0xFE, 0xB0, 7, 1}}, {{0xB0, 7, 1}}},
        {"whole SysEx", {rhythmPart}, {rhythmPart}},
        {"SysEx after a note is sent from its F0", {noteThenSysEx}, {{0x90, 60, 100}, rhythmPart}},
        {"SysEx piece without its end", {{0xF0, 0x41, 0x10, 0x42}}, {}},
        {"SysEx then a note", {sysExThenNote}, {rhythmPart, {0x90, 60, 100}}},
        {"empty packet", {{}}, {}},
    };
    for (const Case& c : cases) {
        synth_.clear();
        receive(c.packets);
        EXPECT_EQ(synth_.messageBytes(), c.sent) << c.what;
    }
}

TEST_F(PlayThrough, NeedsARunningSynthesiserButStillCountsAsActivity)
{
    ASSERT_EQ(StopOndrelSynth(), 1);
    // Drops whatever stopping the synthesiser sent, so the list is empty before the note arrives.
    synth_.clear();
    receive({{0x90, 60, 100}});
    EXPECT_TRUE(synth_.messageBytes().empty());
    EXPECT_TRUE(engine_.received);
    EXPECT_EQ(lamps(), Bytes{});

    // Nor does the input become remote commands meanwhile.
    AssignMidiLearnEntry(kMidiLearnStop, 0x90, 60, 100);
    receive({{0x90, 60, 100}});
    runMain();
    EXPECT_TRUE(engine_.calls().empty());
}

} // namespace
} // namespace midiin_test
