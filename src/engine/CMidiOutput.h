#pragma once
// One output port that sends short messages and SysEx to a destination chosen
// by its index in the current destination list. Called from the sequencer
// thread, the MIDI receive thread (thru) and the main thread: a send keeps no
// state between calls, its packet list is a local buffer, and it finds its
// destination in the MIDI layer's snapshot (no lock, no reference count).

#include "platform/midi/MidiSystem.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CMidiOutput {
public:
    // The largest message one send carries; the packet list around it is
    // sized to hold it with its headers, so a SysEx piece of exactly this
    // size goes out whole.
    static constexpr int32_t kMaxPacketBufferSize = 4096;

    explicit CMidiOutput(int32_t packetBufferSize);
    virtual ~CMidiOutput();
    virtual void notify() {}

    // Opens once; later calls keep the first client and port.
    bool Open(const char* clientName);
    bool IsOpen() const { return mOpen.load(std::memory_order_acquire); }
    int32_t GetNumberOfDestinations() const;
    // The destination at the index held to the last one; none for a negative
    // index, without a port or without destinations.
    midi::EndpointRef GetDestination(int32_t index) const;
    std::string GetDestinationName(int32_t index) const;
    void SendMIDIEvent(int32_t index, uint8_t status, uint8_t data1, uint8_t data2);
    void SendSysEx(int32_t index, const uint8_t* bytes, uint32_t length);
    int32_t PacketBufferSize() const { return mPacketBufferSize; }

private:
    midi::Status SendList(int32_t index, const midi::PacketListWriter& list) const;
    bool IsNewFailure(midi::Status err);

    int32_t mPacketBufferSize;
    std::atomic<bool> mOpen{false};
    std::atomic<bool> mFailureReported{false};
    std::shared_ptr<midi::Client> mClient;
    std::shared_ptr<midi::OutputPort> mPort;
};

// Bytes a short message with this status carries, its status included.
int MidiMessageLength(uint8_t status);

// The program's one output, with a 1024-byte packet buffer.
extern CMidiOutput g_theMidiOutput;
