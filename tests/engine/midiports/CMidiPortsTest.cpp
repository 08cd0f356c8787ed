// The program's input and output ports against virtual endpoints.

#include "engine/CMidiInput.h"
#include "engine/CMidiOutput.h"
#include "engine/MyMIDIInput.h"
#include "platform/midi/VirtualEndpoints.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// These tests own every endpoint: none may be listed besides theirs.
class PortsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The output is a global that stays open from one test to the next, so the first test to
        // run opens it.
        ASSERT_TRUE(g_theMidiOutput.IsOpen() || g_theMidiOutput.Open("Orvanta"));
        if (midi::NumberOfDestinations() != 0 || midi::NumberOfSources() != 0)
            GTEST_SKIP() << "this machine lists MIDI endpoints of its own; the index tests need none";
    }
};

TEST_F(PortsTest, ShortMessagesCarryTheBytesTheirStatusCalls)
{
    auto destination = midi::VirtualDestination::create({"Recorder", "", ""});
    struct Case {
        uint8_t status;
        size_t length;
    };
    // The status alone decides the length. 0x12 and 0x34 are passed with all of them, yet 0xC5
    // goes out as C5 12 and 0xF8 as F8 alone.
    const Case cases[] = {
        {0x90, 3}, {0x80, 3}, {0xA0, 3}, {0xB5, 3}, {0xC5, 2}, {0xD0, 2}, {0xDF, 2}, {0xE0, 3},
        {0xF0, 3}, {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF4, 1}, {0xF6, 1}, {0xF8, 1}, {0xFA, 1},
        {0xFB, 1}, {0xFC, 1}, {0xFF, 1},
    };
    for (const Case& c : cases) {
        destination->clear();
        g_theMidiOutput.SendMIDIEvent(0, c.status, 0x12, 0x34);
        const Bytes full{c.status, 0x12, 0x34};
        ASSERT_EQ(destination->messages(), std::vector<Bytes>{Bytes(full.begin(), full.begin() + static_cast<long>(c.length))})
            << std::hex << int(c.status);
    }
}

TEST_F(PortsTest, SysExPiecesGoOutWholeAndLongerMessagesAreDropped)
{
    auto destination = midi::VirtualDestination::create({"Recorder", "", ""});
    // Exactly the packet buffer's 1024 bytes, with no 0xF7 at the end: a piece of a longer message
    // is sent as it stands. The 1500 bytes below have both start and end but exceed the buffer,
    // and are dropped rather than split.
    Bytes piece(1024, 0x22);
    piece.front() = 0xF0;
    g_theMidiOutput.SendSysEx(0, piece.data(), static_cast<uint32_t>(piece.size()));
    Bytes tooLong(1500, 0x22);
    tooLong.front() = 0xF0;
    tooLong.back() = 0xF7;
    g_theMidiOutput.SendSysEx(0, tooLong.data(), static_cast<uint32_t>(tooLong.size()));
    EXPECT_EQ(destination->messages(), std::vector<Bytes>{piece});
    EXPECT_EQ(g_theMidiOutput.PacketBufferSize(), 1024);
}

// The output remembers that a send failed, and SendMIDIEvent() and SendSysEx() share this memory:
// four failures in a row print the line of the first. A send that succeeds clears it, so the next
// failure prints again, this time under the name of SendSysEx().
TEST_F(PortsTest, AFailingDestinationIsReportedOnceUntilASendGetsThrough)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i) g_theMidiOutput.SendMIDIEvent(0, 0x90, 60, 100);  // nothing to send to
    const uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    g_theMidiOutput.SendSysEx(0, reset, sizeof reset);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMidiOutput::SendMIDIEvent(() MIDISend err -3\n");

    {
        // Lives for this block alone; once it is gone the sends below have nowhere to go again.
        auto destination = midi::VirtualDestination::create({"Recorder", "", ""});
        g_theMidiOutput.SendMIDIEvent(0, 0x80, 60, 0);
        EXPECT_EQ(destination->count(), 1u);
    }
    testing::internal::CaptureStdout();
    g_theMidiOutput.SendSysEx(0, reset, sizeof reset);
    g_theMidiOutput.SendSysEx(0, reset, sizeof reset);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMidiOutput::SendSysEx()  MIDISend err -3\n");

    auto destination = midi::VirtualDestination::create({"Recorder", "", ""});
    g_theMidiOutput.SendMIDIEvent(0, 0x80, 60, 0);  // leaves the output as the next test expects it
}

TEST_F(PortsTest, DestinationIndicesAreHeldToTheLastOne)
{
    EXPECT_EQ(g_theMidiOutput.GetDestination(0), nullptr);
    testing::internal::CaptureStdout();
    g_theMidiOutput.SendMIDIEvent(0, 0x90, 60, 100);  // nothing to send to
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CMidiOutput::SendMIDIEvent(() MIDISend err -3\n");

    auto first = midi::VirtualDestination::create({"", "One", ""});
    auto second = midi::VirtualDestination::create({"", "Two", "Box"});
    EXPECT_EQ(g_theMidiOutput.GetNumberOfDestinations(), 2);
    // A negative index finds nothing, while one past the end is held to the last: with two
    // destinations, 7 and 5 both reach index 1.
    EXPECT_EQ(g_theMidiOutput.GetDestination(-1), nullptr);
    EXPECT_EQ(g_theMidiOutput.GetDestination(0), first);
    EXPECT_EQ(g_theMidiOutput.GetDestination(7), second);
    EXPECT_EQ(g_theMidiOutput.GetDestinationName(1), "Two Box");
    g_theMidiOutput.SendMIDIEvent(5, 0xC0, 3, 0);
    EXPECT_EQ(second->messages(), std::vector<Bytes>{Bytes({0xC0, 3})});
    EXPECT_EQ(first->count(), 0u);
}

TEST_F(PortsTest, ThreadsSendingAtOnceEachKeepTheirOrder)
{
    auto destination = midi::VirtualDestination::create({"Recorder", "", ""});
    constexpr int kPerThread = 500;
    std::vector<std::thread> senders;
    for (uint8_t channel = 0; channel < 3; ++channel)
        senders.emplace_back([channel] {
            for (int i = 0; i < kPerThread; ++i)
                g_theMidiOutput.SendMIDIEvent(0, static_cast<uint8_t>(0xB0 | channel), 7, static_cast<uint8_t>(i % 128));
        });
    for (std::thread& t : senders) t.join();
    // The count expected next per channel. The threads may interleave in any way, but within a
    // channel the values must run 0 to 127 and start again: the send with i = 130 carries 2. A
    // lost or swapped message shows as a wrong value, and the sum at the end catches messages
    // missing from the tail.
    int next[3] = {0, 0, 0};
    for (const Bytes& m : destination->messages()) {
        ASSERT_EQ(m.size(), 3u);
        const int channel = m[0] & 0x0F;
        ASSERT_LT(channel, 3);
        EXPECT_EQ(m[2], next[channel]++ % 128);
    }
    EXPECT_EQ(next[0] + next[1] + next[2], 3 * kPerThread);
}

class RecordingInput final : public CMidiInput {
public:
    // Closes while the mutex, the lists and this class's read() still exist. Left to the base
    // destructor, a packet could arrive on the receive thread after they are gone.
    ~RecordingInput() override { Close(); }
    void read(const uint8_t* list, size_t size) override
    {
        midi::PacketListReader reader(list, size);
        midi::PacketView packet{};
        // read() runs on the source's receive thread while the test looks at the lists from its
        // own, hence the lock and the copies that messages() and threads() return.
        std::lock_guard lock(mMutex);
        while (reader.next(packet)) mMessages.emplace_back(packet.data, packet.data + packet.length);
        mThreads.push_back(std::this_thread::get_id());
    }
    std::vector<Bytes> messages()
    {
        std::lock_guard lock(mMutex);
        return mMessages;
    }
    std::vector<std::thread::id> threads()
    {
        std::lock_guard lock(mMutex);
        return mThreads;
    }

private:
    std::mutex mMutex;
    std::vector<Bytes> mMessages;
    std::vector<std::thread::id> mThreads;
};

TEST_F(PortsTest, InputConnectsOneSourceHeldToTheLastIndex)
{
    RecordingInput input;
    EXPECT_EQ(input.GetNumberOfSources(), 0);
    EXPECT_EQ(input.ConnectSource(0), -1);  // no port yet
    ASSERT_TRUE(input.Open("Orvanta"));
    EXPECT_EQ(input.ConnectSource(0), -1);  // no sources
    auto a = midi::VirtualSource::create({"A", "", ""});
    auto b = midi::VirtualSource::create({"B", "", ""});
    auto c = midi::VirtualSource::create({"C", "", ""});
    EXPECT_EQ(input.GetNumberOfSources(), 3);
    EXPECT_EQ(input.GetSourceName(1), "B");
    // The return value is the index really connected: 5 becomes 2, the last of three.
    EXPECT_EQ(input.ConnectSource(5), 2);
    EXPECT_EQ(input.ConnectedSource(), 2);

    // The SysEx is cut between two injections and still arrives as one packet, F0 41 10 F7, apart
    // from the note before it.
    c->inject({0x90, 64, 90, 0xF0, 0x41});
    c->inject({0x10, 0xF7});
    a->inject({0x80, 1, 0});  // not connected
    c->waitUntilDelivered();
    a->waitUntilDelivered();
    EXPECT_EQ(input.messages(), (std::vector<Bytes>{{0x90, 64, 90}, {0xF0, 0x41, 0x10, 0xF7}}));
    for (std::thread::id id : input.threads()) EXPECT_EQ(id, c->receiveThreadId());

    EXPECT_EQ(input.ConnectSource(0), 0);  // the old source is let go
    c->inject({0xB0, 1, 2});
    a->inject({0xB0, 3, 4});
    c->waitUntilDelivered();
    a->waitUntilDelivered();
    EXPECT_EQ(input.messages().back(), (Bytes{0xB0, 3, 4}));
    // Two from before and the one from a; what c sent after the change is not among them.
    EXPECT_EQ(input.messages().size(), 3u);
    input.DisconnectSource();
    EXPECT_EQ(input.ConnectedSource(), -1);
}

// The program's ports are statics made before anything of the MIDI layer is;
// leaving the program with a source connected tears them down after the
// layer's own statics. Under AddressSanitizer a part reached after it went
// fails the exit.
TEST(PortsTeardown, TheProgramExitsCleanlyWithItsInputConnectedAndItsOutputOpen)
{
    // The child starts the test program afresh rather than carrying on from a fork, so its statics
    // are built and torn down in full.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit() runs the destructors of statics, which is what is tested, but not those of
    // locals; the inner block therefore lets go of the endpoints first. std::_Exit() skips them
    // all, and its codes 2 and 3 tell a failed open from a failed connect.
    EXPECT_EXIT(
        {
            {
                auto keyboard = midi::VirtualSource::create({"Teardown keyboard", "", ""});
                auto module = midi::VirtualDestination::create({"Teardown module", "", ""});
                if (!g_theIOSMidiInput.Open("Orvanta") || !g_theMidiOutput.Open("Orvanta")) std::_Exit(2);
                if (g_theIOSMidiInput.ConnectSource(g_theIOSMidiInput.GetNumberOfSources() - 1) < 0) std::_Exit(3);
                g_theMidiOutput.SendMIDIEvent(0, 0x90, 60, 100);
            }  // the input holds the one reference to its source
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
