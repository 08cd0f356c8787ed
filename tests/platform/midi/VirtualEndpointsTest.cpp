// Virtual endpoints through a client's ports, as the program uses them.

#include "platform/midi/VirtualEndpoints.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// Endpoints of other tests or of a real sequencer may be listed too; these
// find ours by identity.
int IndexOfDestination(const midi::EndpointRef& endpoint)
{
    for (int i = 0; i < midi::NumberOfDestinations(); ++i)
        if (midi::DestinationAt(i) == endpoint) return i;
    return -1;
}

// The index is good only until an endpoint comes or goes, so callers use it at once.
int IndexOfSource(const midi::EndpointRef& endpoint)
{
    for (int i = 0; i < midi::NumberOfSources(); ++i)
        if (midi::SourceAt(i) == endpoint) return i;
    return -1;
}

TEST(VirtualMidi, PacketsSentReachTheDestinationWhole)
{
    auto client = midi::Client::create("test", nullptr);
    auto port = client->createOutputPort("Output port");
    auto destination = midi::VirtualDestination::create({"Recorder", "", ""});
    uint8_t buffer[64];
    midi::PacketListWriter list(buffer, sizeof buffer);
    const uint8_t note[] = {0x90, 60, 100};
    const uint8_t sysex[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    list.add(0, note, sizeof note);
    list.add(5, sysex, sizeof sysex);
    EXPECT_EQ(port->send(midi::DestinationAt(IndexOfDestination(destination)), list.data(), list.size()), midi::kNoError);
    // Read straight after send with no wait, so delivery must be complete when send returns.
    const auto received = destination->received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].bytes, Bytes(note, note + 3));
    EXPECT_EQ(received[1].bytes, Bytes(sysex, sysex + 6));
    EXPECT_EQ(received[1].timeStamp, 5u);
    // A missing destination gives an error status of its own.
    EXPECT_EQ(port->send(nullptr, list.data(), list.size()), midi::kNoEndpoint);
}

TEST(VirtualMidi, InjectedInputArrivesWholeOnTheReceiveThread)
{
    auto client = midi::Client::create("test", nullptr);
    std::mutex mutex;
    std::vector<Bytes> messages;
    std::vector<std::thread::id> threads;
    auto port = client->createInputPort("Input port", [&](const uint8_t* list, size_t size) {
        midi::PacketListReader reader(list, size);
        midi::PacketView packet{};
        // The callback runs on the source's receive thread while the test thread reads the same
        // vectors, so both sides take the mutex.
        std::lock_guard lock(mutex);
        while (reader.next(packet)) messages.emplace_back(packet.data, packet.data + packet.length);
        threads.push_back(std::this_thread::get_id());
    });
    auto source = midi::VirtualSource::create({"Keyboard", "", ""});
    ASSERT_EQ(port->connectSource(midi::SourceAt(IndexOfSource(source))), midi::kNoError);

    // The pieces cut across messages: the note's last byte, 100, arrives together with the start
    // of the SysEx, which ends in the third piece. The 64, 0 after it has no status to belong to
    // and is dropped.
    source->inject({0x90, 60});
    source->inject({100, 0xF0, 0x43, 0x10});
    source->inject({0x4C, 0xF7, 64, 0});  // running status after the SysEx is gone
    source->inject({0xB0, 64, 127});
    // Injection hands the bytes to another thread, so the results are complete only after this
    // wait.
    source->waitUntilDelivered();
    {
        // The inner scope releases the mutex before the next wait; otherwise a callback blocked on
        // it could hold up delivery while this thread waits.
        std::lock_guard lock(mutex);
        EXPECT_EQ(messages, (std::vector<Bytes>{{0x90, 60, 100}, {0xF0, 0x43, 0x10, 0x4C, 0xF7}, {0xB0, 64, 127}}));
        for (std::thread::id id : threads) {
            EXPECT_EQ(id, source->receiveThreadId());
            EXPECT_NE(id, std::this_thread::get_id());
        }
    }

    port->dispose();
    source->inject({0x80, 60, 0});
    // Gives a wrongly delivered message time to show up before the count is checked.
    source->waitUntilDelivered();
    std::lock_guard lock(mutex);
    EXPECT_EQ(messages.size(), 3u) << "a disposed port receives nothing";
}

TEST(VirtualMidi, EndpointsComingAndGoingTellEveryClient)
{
    std::atomic<int> changes{0};
    auto client = midi::Client::create("test", [&] { ++changes; });
    // Other endpoints may already exist, so the counts are compared with this one.
    const int before = midi::NumberOfDestinations();
    {
        auto destination = midi::VirtualDestination::create({"", "Synth", "Model X"});
        EXPECT_EQ(midi::NumberOfDestinations(), before + 1);
        // Checked without waiting: the client must have been told by the time create returns.
        // Leaving the scope drops the destination, which is the second change.
        EXPECT_EQ(changes.load(), 1);
    }
    EXPECT_EQ(midi::NumberOfDestinations(), before);
    EXPECT_EQ(changes.load(), 2);
}

// Counts sends that reach a destination after it has unregistered; its
// buffer is read on every send, so a send into a freed one is seen by the
// sanitizers too.
std::atomic<int> gLateSends{0};

class GuardedDestination final : public midi::Endpoint {
public:
    GuardedDestination() : Endpoint(midi::EndpointKind::Destination, {"Guarded", "", ""}), mBytes(16, 0) {}
    ~GuardedDestination() override
    {
        // Unregister first, then set the flag. A send already under way may still finish during
        // unregistering, and setting the flag earlier would count it as late.
        midi::UnregisterEndpoint(this);
        mGone.store(true);
    }
    midi::Status receive(const uint8_t* list, size_t) override
    {
        if (mGone.load()) ++gLateSends;
        // The buffer is all zeros, so each send adds exactly 1. The remainder keeps the index
        // within its 16 bytes, and the counter is atomic because several threads send at once.
        mReceived += 1 + mBytes[list[0] % mBytes.size()];
        return midi::kNoError;
    }
    int received() const { return mReceived.load(); }

private:
    std::atomic<bool> mGone{false};
    std::vector<uint8_t> mBytes;
    std::atomic<int> mReceived{0};
};

TEST(VirtualMidi, SendsFromOtherThreadsNeverReachADestinationThatWent)
{
    auto client = midi::Client::create("test", nullptr);
    auto port = client->createOutputPort("Output port");
    const uint8_t note[] = {0x90, 60, 100};
    uint8_t buffer[midi::PacketListBytesFor(3)];
    midi::PacketListWriter list(buffer, sizeof buffer);
    list.add(0, note, sizeof note);

    std::atomic<bool> done{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t)
        senders.emplace_back([&] {
            while (!done.load()) {
                // A new snapshot on each pass picks up new endpoints, and its count and entries
                // stay consistent while the main thread adds and removes destinations.
                const midi::DestinationSnapshot destinations;
                for (int i = 0; i < destinations.count(); ++i) port->send(destinations.at(i), list.data(), list.size());
            }
        });
    int reached = 0;
    for (int round = 0; round < 200; ++round) {
        auto destination = std::make_shared<GuardedDestination>();
        midi::RegisterEndpoint(destination);
        std::this_thread::yield();
        const int index = IndexOfDestination(destination);
        // A fatal assertion would return from the test with the sender threads still joinable, and
        // destroying those ends the program.
        EXPECT_GE(index, 0);
        EXPECT_EQ(port->send(midi::DestinationAt(index), list.data(), list.size()), midi::kNoError);
        reached += destination->received();
        destination.reset();
        // Once the destination is released, a new snapshot must no longer list it, even with the
        // other threads still sending.
        const midi::DestinationSnapshot destinations;
        for (int i = 0; i < destinations.count(); ++i) EXPECT_NE(destinations.at(i)->names().name, "Guarded");
    }
    done.store(true);
    for (auto& sender : senders) sender.join();
    // The main thread's own send adds at least 1 in each of the 200 rounds; the other threads can
    // only raise the total.
    EXPECT_GE(reached, 200);
    EXPECT_EQ(gLateSends.load(), 0);
}

TEST(VirtualMidi, DisplayNamesFallBackToNameAndModel)
{
    struct Case {
        midi::EndpointNames names;
        const char* shown;
    };
    // The display name wins alone. Otherwise the model follows the name, unless it is empty or the
    // same, so "Name" is not shown twice.
    const Case cases[] = {
        {{"Shown", "Name", "Model"}, "Shown"},
        {{"", "Name", "Model"}, "Name Model"},
        {{"", "Name", "Name"}, "Name"},
        {{"", "Name", ""}, "Name"},
        {{"", "", ""}, "Unknown name"},
    };
    for (const Case& c : cases) {
        auto destination = midi::VirtualDestination::create(c.names);
        EXPECT_EQ(midi::EndpointDisplayName(*destination), c.shown);
    }
}

}  // namespace
