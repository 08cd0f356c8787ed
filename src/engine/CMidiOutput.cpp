#include "engine/CMidiOutput.h"

#include <algorithm>
#include <array>
#include <cstdio>

CMidiOutput g_theMidiOutput(1024);

int MidiMessageLength(uint8_t status)
{
    if (status >= 0xC0 && status <= 0xDF) return 2;  // program change, channel pressure
    if (status < 0xF1) return 3;
    if (status == 0xF1 || status == 0xF3) return 2;
    if (status == 0xF2) return 3;
    return 1;  // clock, Start, Continue, Stop and the other single bytes
}

CMidiOutput::CMidiOutput(int32_t packetBufferSize)
    : mPacketBufferSize(std::clamp(packetBufferSize, int32_t{3}, kMaxPacketBufferSize))
{
}

CMidiOutput::~CMidiOutput() = default;

// Opened once: the port is published by the release of the open flag, and
// senders on other threads read it only after seeing the flag.
bool CMidiOutput::Open(const char* clientName)
{
    if (IsOpen()) return true;
    mClient = midi::Client::create(clientName ? clientName : "", [this] { notify(); });
    mPort = mClient ? mClient->createOutputPort("Output port") : nullptr;
    mOpen.store(mClient && mPort, std::memory_order_release);
    return IsOpen();
}

int32_t CMidiOutput::GetNumberOfDestinations() const { return IsOpen() ? midi::NumberOfDestinations() : 0; }

midi::EndpointRef CMidiOutput::GetDestination(int32_t index) const
{
    if (index < 0 || !IsOpen()) return nullptr;
    const int32_t count = midi::NumberOfDestinations();
    if (count == 0) return nullptr;
    return midi::DestinationAt(std::min(index, count - 1));
}

std::string CMidiOutput::GetDestinationName(int32_t index) const
{
    const midi::EndpointRef destination = GetDestination(index);
    return destination ? midi::EndpointDisplayName(*destination) : "Unknown name";
}

// Finds the destination as GetDestination does, but in the snapshot, so the
// sequencer's sends take no lock.
midi::Status CMidiOutput::SendList(int32_t index, const midi::PacketListWriter& list) const
{
    if (!IsOpen()) return midi::kInvalidPort;
    const midi::DestinationSnapshot destinations;
    const int32_t count = destinations.count();
    midi::Endpoint* destination = index < 0 || count == 0 ? nullptr : destinations.at(std::min(index, count - 1));
    return mPort->send(destination, list.data(), list.size());
}

// A destination that went away fails every message of the song: its line is
// printed once, and again only after a send has got through, so the sequencer
// thread does not write a line per message.
bool CMidiOutput::IsNewFailure(midi::Status err)
{
    if (err == midi::kNoError) {
        if (mFailureReported.load(std::memory_order_relaxed)) mFailureReported.store(false, std::memory_order_relaxed);
        return false;
    }
    return !mFailureReported.exchange(true, std::memory_order_relaxed);
}

void CMidiOutput::SendMIDIEvent(int32_t index, uint8_t status, uint8_t data1, uint8_t data2)
{
    const uint8_t message[3] = {status, data1, data2};
    std::array<uint8_t, midi::PacketListBytesFor(3)> buffer;
    midi::PacketListWriter list(buffer.data(), buffer.size());
    if (!list.add(0, message, static_cast<size_t>(MidiMessageLength(status)))) {
        std::printf("CMidiOutput::SendMIDIEvent(() MIDIPacketListAdd failed");
        return;
    }
    const midi::Status err = SendList(index, list);
    if (IsNewFailure(err)) std::printf("CMidiOutput::SendMIDIEvent(() MIDISend err %d\n", err);
}

void CMidiOutput::SendSysEx(int32_t index, const uint8_t* bytes, uint32_t length)
{
    if (length > static_cast<uint32_t>(mPacketBufferSize)) return;  // too long for one packet: dropped
    std::array<uint8_t, midi::PacketListBytesFor(kMaxPacketBufferSize)> buffer;
    midi::PacketListWriter list(buffer.data(), midi::PacketListBytesFor(static_cast<size_t>(mPacketBufferSize)));
    if (!list.add(0, bytes, length)) {
        std::printf("CMidiOutput::SendSysEx()  MIDIPacketListAdd failed");
        return;
    }
    const midi::Status err = SendList(index, list);
    if (IsNewFailure(err)) std::printf("CMidiOutput::SendSysEx()  MIDISend err %d\n", err);
}
