/*
 * Two in-process endpoints pass MIDI data between threads. A destination copies each packet out of
 * the sender's list into a vector under its mutex and wakes whoever waits for a count. A source
 * queues injected pieces, and its thread takes them one at a time, runs them through the assembler
 * and hands the messages to the connected ports. The create functions register an endpoint only
 * once a shared pointer owns it.
 */
#include "platform/midi/VirtualEndpoints.h"

namespace midi {

std::shared_ptr<VirtualDestination> VirtualDestination::create(EndpointNames names)
{
    std::shared_ptr<VirtualDestination> destination(new VirtualDestination(std::move(names)));
    RegisterEndpoint(destination);
    return destination;
}

VirtualDestination::~VirtualDestination() { UnregisterEndpoint(this); }

Status VirtualDestination::receive(const uint8_t* list, size_t size)
{
    PacketListReader reader(list, size);
    PacketView packet{};
    // Held for the whole list, so a reader sees all of its packets or none.
    std::lock_guard lock(mMutex);
    while (reader.next(packet)) mReceived.push_back({packet.timeStamp, std::vector<uint8_t>(packet.data, packet.data + packet.length)});
    mArrived.notify_all();
    return kNoError;
}

std::vector<VirtualDestination::Received> VirtualDestination::received() const
{
    std::lock_guard lock(mMutex);
    return mReceived;
}

std::vector<std::vector<uint8_t>> VirtualDestination::messages() const
{
    std::lock_guard lock(mMutex);
    std::vector<std::vector<uint8_t>> bytes;
    bytes.reserve(mReceived.size());
    for (const Received& r : mReceived) bytes.push_back(r.bytes);
    return bytes;
}

size_t VirtualDestination::count() const
{
    std::lock_guard lock(mMutex);
    return mReceived.size();
}

void VirtualDestination::clear()
{
    std::lock_guard lock(mMutex);
    mReceived.clear();
}

bool VirtualDestination::waitForCount(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mMutex);
    // Counts the packets held now: after clear() earlier ones no longer help, and a count of 0
    // succeeds at once.
    return mArrived.wait_for(lock, timeout, [&] { return mReceived.size() >= count; });
}

// The thread starts inside the initialiser list, so mThread must stay the last member: run() uses
// the others immediately.
VirtualSource::VirtualSource(EndpointNames names)
    : Endpoint(EndpointKind::Source, std::move(names)),
      mAssembler([this](const uint8_t* message, size_t length) { mPorts.deliverMessage(message, length); }),
      mThread([this] { run(); })
{
}

std::shared_ptr<VirtualSource> VirtualSource::create(EndpointNames names)
{
    std::shared_ptr<VirtualSource> source(new VirtualSource(std::move(names)));
    RegisterEndpoint(source);
    return source;
}

VirtualSource::~VirtualSource()
{
    UnregisterEndpoint(this);
    {
        std::lock_guard lock(mMutex);
        // Set under the mutex, or the thread could miss the wake between its test and its sleep.
        mStopping = true;
    }
    mWake.notify_all();
    mThread.join();
}

Status VirtualSource::connect(const std::shared_ptr<InputPort>& port)
{
    mPorts.add(port);
    return kNoError;
}

void VirtualSource::disconnect(const InputPort* port) { mPorts.remove(port); }

void VirtualSource::inject(std::vector<uint8_t> bytes)
{
    {
        std::lock_guard lock(mMutex);
        mQueue.push_back(std::move(bytes));
    }
    mWake.notify_one();
}

void VirtualSource::waitUntilDelivered()
{
    std::unique_lock lock(mMutex);
    mIdle.wait(lock, [this] { return mQueue.empty() && !mBusy; });
}

void VirtualSource::run()
{
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock, [this] { return mStopping || !mQueue.empty(); });
        // Stopping wins over queued pieces, which are dropped undelivered.
        if (mStopping) return;
        std::vector<uint8_t> bytes = std::move(mQueue.front());
        mQueue.pop_front();
        // Keeps waitUntilDelivered() waiting when the queue is empty but its last piece is still
        // being delivered.
        mBusy = true;
        // Unlocked while feeding, so inject() never waits for a port.
        lock.unlock();
        mAssembler.feed(bytes.data(), bytes.size());
        lock.lock();
        mBusy = false;
        if (mQueue.empty()) mIdle.notify_all();
    }
}

}  // namespace midi
