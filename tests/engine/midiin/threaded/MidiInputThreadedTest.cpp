/*
 * Drives the MIDI input from a virtual keyboard whose own thread delivers the packets, and checks
 * where the bytes end up: thru at a virtual destination, play-through at the synthesiser, learned
 * or chosen messages at the engine. A test sets the globals first, then calls play(), which
 * returns once the receive thread has delivered. Results made on that thread can then be compared,
 * whereas engine calls and notifications wait until the test runs the main loop.
 */
#include "engine/CMidiOutput.h"
#include "engine/midiin/MidiInputFixture.h"
#include "platform/midi/VirtualEndpoints.h"
#include "support/foundation/NotificationRecorder.h"

#include <chrono>

namespace midiin_test {
namespace {

using namespace std::chrono_literals;

int32_t IndexOfSource(const CMidiInput& input, const std::string& name)
{
    for (int32_t i = 0; i < input.GetNumberOfSources(); ++i)
        if (input.GetSourceName(i) == name) return i;
    return -1;
}

int32_t IndexOfDestination(const std::string& name)
{
    for (int32_t i = 0; i < g_theMidiOutput.GetNumberOfDestinations(); ++i)
        if (g_theMidiOutput.GetDestinationName(i) == name) return i;
    return -1;
}

// Input from a keyboard reaching the program's input port on the source's
// own receive thread; thru goes out to a destination.
class MidiInputThreaded : public MidiInputFixture {
protected:
    void SetUp() override
    {
        MidiInputFixture::SetUp();
        ASSERT_TRUE(g_theMidiOutput.IsOpen() || g_theMidiOutput.Open("Orvanta"));
        ASSERT_TRUE(input_.Open("Orvanta"));
        ASSERT_GE(input_.ConnectSource(IndexOfSource(input_, "Keyboard")), 0);
        ASSERT_EQ(input_.GetSourceName(input_.ConnectedSource()), "Keyboard");
        destinationIndex_ = IndexOfDestination("Module");
        ASSERT_GE(destinationIndex_, 0);
    }
    void TearDown() override
    {
        // Closed first, in the reverse order of SetUp(), so that no packet arrives while the
        // fixture is being taken down.
        input_.Close();
        MidiInputFixture::TearDown();
    }
    void play(Bytes bytes)
    {
        keyboard_->inject(std::move(bytes));
        keyboard_->waitUntilDelivered();
    }

    std::shared_ptr<midi::VirtualSource> keyboard_ = midi::VirtualSource::create({"Keyboard", "", ""});
    std::shared_ptr<midi::VirtualDestination> module_ = midi::VirtualDestination::create({"Module", "", ""});
    int32_t destinationIndex_ = -1;
};

TEST_F(MidiInputThreaded, ThruReplacesTheChannelAndLightsTheLamps)
{
    struct Case {
        const char* what;
        bool destination;
        // Zero-based: 3 turns 0x90 into 0x93. 16 is past the last channel and means off.
        uint8_t thruChannel;
        Bytes played;
        std::vector<Bytes> echoed;
        Bytes lamps;
    };
    const Case cases[] = {
        {"note to channel 4", true, 3, {0x90, 60, 100}, {{0x93, 60, 100}}, {3}},
        {"program change carries one data byte", true, 3, {0xC0, 7}, {{0xC3, 7}}, {3}},
        {"note-off lights nothing", true, 3, {0x80, 60, 0}, {{0x83, 60, 0}}, {}},
        {"thru off: nothing echoed, own channel lit", true, 16, {0x91, 60, 100}, {}, {1}},
        {"no destination: nothing at all", false, 3, {0x90, 60, 100}, {}, {}},
    };
    for (const Case& c : cases) {
        FillInitialPlayerState(*GetPlayerState());
        GetPlayerState()->midiThruChannel = c.thruChannel;
        gLastSelectedCoreMIDIOutputDevice = c.destination ? destinationIndex_ : -1;
        module_->clear();
        play(c.played);
        // Waits when something is due; an empty list is compared at once, as play() has already
        // seen the input delivered.
        if (!c.echoed.empty()) {
            ASSERT_TRUE(module_->waitForCount(c.echoed.size(), 2s)) << c.what;
        }
        EXPECT_EQ(module_->messages(), c.echoed) << c.what;
        EXPECT_EQ(lamps(), c.lamps) << c.what;
    }
}

TEST_F(MidiInputThreaded, LearnedAndChosenMessagesDoNotGoThru)
{
    gLastSelectedCoreMIDIOutputDevice = destinationIndex_;
    // Channel 0 leaves 0xB0 as it is, while a leaked 0xC2 would show up as 0xC0.
    GetPlayerState()->midiThruChannel = 0;
    AssignMidiLearnEntry(kMidiLearnStop, 0xB0, 64, 127);
    gMidiInputProgramMessagesOnOff = 1;
    play({0xB0, 64, 127});
    play({0xC2, 3});
    play({0xB0, 7, 90}); // unlearned: goes thru
    // The one message that goes thru is played last, so an earlier one that leaked would come
    // before it in the list compared below.
    ASSERT_TRUE(module_->waitForCount(1, 2s));
    EXPECT_EQ(module_->messages(), (std::vector<Bytes>{{0xB0, 7, 90}}));
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return engine_.calls().size() == 2; }, 2.0));
    EXPECT_EQ(engine_.calls(), (std::vector<std::string>{"stop", "select 3"}));
}

TEST_F(MidiInputThreaded, TheReceiveThreadAsksOnlyWhatMayBeAskedOffTheMainThread)
{
    fndtest::NotificationRecorder recorder(kMidiLearnNotification);
    play({0xFA});
    EXPECT_TRUE(engine_.received);
    // Whether a song is playing is asked on the receive thread itself, while the commands that
    // follow from the answer run on the main one.
    EXPECT_EQ(engine_.playingReadThread.load(), keyboard_->receiveThreadId());
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return engine_.calls().size() == 2; }, 2.0));
    for (const std::thread::id id : engine_.callThreads()) EXPECT_EQ(id, std::this_thread::get_id());

    gMidiLearnModeActive = 1;
    play({0x90, 60, 100});
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return recorder.count() == 1; }, 2.0));
    EXPECT_EQ(recorder.received()[0].thread, std::this_thread::get_id());
}

TEST_F(MidiInputThreaded, PlayThroughFromTheReceiveThread)
{
    gUseMidiInputForSoftwareSynth = 1;
    gWhatMidiManager = kOutputCoreMIDI;
    // Chosen so that a thru message would have somewhere to go, and its absence below means
    // something.
    gLastSelectedCoreMIDIOutputDevice = destinationIndex_;
    const Bytes sysEx = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x1A, 0x15, 0x02, 0x0F, 0xF7};
    play({0x90, 60, 100});
    play(sysEx);
    play({0xB0, 7, 90});
    // Compared without running the main loop: the synthesiser is fed on the receive thread, in the
    // order played.
    EXPECT_EQ(synth_.messageBytes(), (std::vector<Bytes>{{0x90, 60, 100}, sysEx, {0xB0, 7, 90}}));
    EXPECT_EQ(module_->count(), 0u); // no thru in this mode
    EXPECT_EQ(lamps(), Bytes{0});
}

} // namespace
} // namespace midiin_test
