#pragma once

// In-process endpoints, for tests and for machines without a sequencer
// device. Each registers itself when made and unregisters when destroyed.

#include "platform/midi/MessageAssembler.h"
#include "platform/midi/MidiSystem.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <thread>

namespace midi {

// Records every packet sent to it, whole, in arrival order.
class VirtualDestination final : public Endpoint {
public:
    struct Received {
        uint64_t timeStamp;
        std::vector<uint8_t> bytes;
    };
    static std::shared_ptr<VirtualDestination> create(EndpointNames names);
    ~VirtualDestination() override;

    Status receive(const uint8_t* list, size_t size) override;
    std::vector<Received> received() const;
    std::vector<std::vector<uint8_t>> messages() const;  // the packets' bytes
    size_t count() const;
    void clear();
    // True once at least `count` packets arrived, false after the timeout.
    bool waitForCount(size_t count, std::chrono::milliseconds timeout) const;

private:
    explicit VirtualDestination(EndpointNames names) : Endpoint(EndpointKind::Destination, std::move(names)) {}
    mutable std::mutex mMutex;
    mutable std::condition_variable mArrived;
    std::vector<Received> mReceived;
};

// Bytes injected into it reach its connected input ports on its own receive
// thread, assembled into whole messages as a device's input would be.
class VirtualSource final : public Endpoint {
public:
    static std::shared_ptr<VirtualSource> create(EndpointNames names);
    ~VirtualSource() override;

    Status connect(const std::shared_ptr<InputPort>& port) override;
    void disconnect(const InputPort* port) override;

    // Any piece of a byte stream; returns at once.
    void inject(std::vector<uint8_t> bytes);
    // Returns once everything injected so far has been delivered.
    void waitUntilDelivered();
    std::thread::id receiveThreadId() const { return mThread.get_id(); }

private:
    explicit VirtualSource(EndpointNames names);
    void run();

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::deque<std::vector<uint8_t>> mQueue;
    bool mBusy = false;
    bool mStopping = false;
    ConnectedPorts mPorts;
    MessageAssembler mAssembler;
    std::thread mThread;
};

}  // namespace midi
