/*
 * Feeds packet lists to the input on the calling thread and gives tests two places to look: the
 * bytes at the recording synthesiser and the calls at the fake engine. Commands the input posts
 * wait until runMain lets the main loop run them. Settings and player state are globals, so SetUp
 * puts them in a known state before each test.
 */
#pragma once
// A MIDI input with a fake engine, a recording synthesiser and the input
// settings at their defaults; a song is loaded, nothing plays.

#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "engine/midiin/FakeMidiCommands.h"
#include "platform/foundation/RunLoop.h"
#include "platform/midi/MidiTypes.h"
#include "songmodel/SongStore.h"
#include "support/foundation/MainLoopPosts.h"
#include "support/synthkit/RecordingSynth.h"

#include <gtest/gtest.h>

#include <vector>

namespace midiin_test {

using Bytes = std::vector<uint8_t>;

// One packet list holding each of `packets` as one packet.
inline Bytes PacketList(const std::vector<Bytes>& packets)
{
    // Room for the list header plus a header and the data of each packet. The list is cut
    // afterwards to what the writer really used.
    size_t size = midi::kPacketListHeaderBytes;
    for (const Bytes& p : packets) size += midi::kPacketHeaderBytes + p.size();
    Bytes list(size);
    midi::PacketListWriter writer(list.data(), list.size());
    for (const Bytes& p : packets) writer.add(0, p.data(), p.size());
    list.resize(writer.size());
    return list;
}

class MidiInputFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillInitialPlayerState(*GetPlayerState());
        InitMidiLearnTable();
        gMidiLearnModeActive = 0;
        gUseMidiInputForSoftwareSynth = 0;
        gMidiInputProgramMessagesOnOff = 0;
        // One past the real channels 0 to 15; it stands for any channel.
        gMidiInputProgramMessagesMIDIChannel = 16;
        gLastSelectedCoreMIDIOutputDevice = -1;
        gWhatMidiManager = kOutputSynth;
        gWhenSongEnds = 0;
        gSongLoaded = true;
        ASSERT_EQ(InitializeOndrelSynth("bank.sf2"), 1);
        // Drops whatever starting the synthesiser recorded, so a test sees just its own messages.
        synth_.clear();
        input_.setEngine(&engine_);
    }
    void TearDown() override
    {
        // Runs leftover posts while the engine is still set and the members are alive, so none
        // reaches a later test.
        runMain();
        input_.setEngine(nullptr);
        ShutdownOndrelSynth();
        InitMidiLearnTable();
        gSongLoaded = false;
        gUseMidiInputForSoftwareSynth = 0;
        gMidiLearnModeActive = 0;
        gLastSelectedCoreMIDIOutputDevice = -1;
    }

    void receive(const std::vector<Bytes>& packets)
    {
        const Bytes list = PacketList(packets);
        input_.read(list.data(), list.size());
    }
    // Runs the work the input posted to the main thread.
    static void runMain() { ASSERT_TRUE(fndtest::RunPostedSoFar()); }

    Bytes lamps() const
    {
        // Channels with a lit lamp, in rising order, so tests can compare the list directly.
        Bytes lit;
        for (int c = 0; c < kMidiChannels; ++c)
            if (GetPlayerState()->noteLamps[c]) lit.push_back(static_cast<uint8_t>(c));
        return lit;
    }

    synthkit_test::RecordingSynth synth_;
    // Declared after synth_, so it is destroyed while the recorder it refers to still exists;
    // input_ likewise goes before engine_.
    synthkit_test::RecordingSynth::Installed installed_{synth_};
    FakeMidiCommands engine_;
    MyMIDIInput input_;
};

} // namespace midiin_test
