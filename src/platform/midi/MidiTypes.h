#pragma once

// The small vocabulary of the MIDI layer: status codes, endpoint names and
// packet lists laid out in a caller's buffer.

#include <cstddef>
#include <cstdint>
#include <string>

namespace midi {

// 0 is success; failures are negative so that they print as a number.
using Status = int32_t;
inline constexpr Status kNoError = 0;
inline constexpr Status kInvalidClient = -1;
inline constexpr Status kInvalidPort = -2;
inline constexpr Status kNoEndpoint = -3;        // index out of the current list, or none
inline constexpr Status kWrongEndpointKind = -4;  // a source sent to, a destination connected
inline constexpr Status kBackendUnavailable = -5;
inline constexpr Status kSendFailed = -6;

enum class EndpointKind { Source, Destination };

struct EndpointNames {
    std::string displayName;
    std::string name;
    std::string model;
};

// A packet list: a 32-bit packet count, then each packet as a 64-bit time
// stamp (0 = now), a 16-bit length and its bytes. Fields are stored
// unaligned, so any byte buffer can hold a list.
inline constexpr size_t kPacketListHeaderBytes = 4;
inline constexpr size_t kPacketHeaderBytes = 10;
inline constexpr size_t kMaxPacketBytes = 65535;

// The buffer a list needs for one packet of `bytes` bytes.
constexpr size_t PacketListBytesFor(size_t bytes) { return kPacketListHeaderBytes + kPacketHeaderBytes + bytes; }

struct PacketView {
    uint64_t timeStamp;
    const uint8_t* data;
    uint16_t length;
};

// Writes a list into a buffer the caller owns (often a local array).
class PacketListWriter {
public:
    PacketListWriter(uint8_t* buffer, size_t capacity);
    // False, with nothing added, when the packet does not fit.
    bool add(uint64_t timeStamp, const uint8_t* data, size_t length);
    const uint8_t* data() const { return mBuffer; }
    size_t size() const { return mUsed; }
    uint32_t packetCount() const { return mCount; }

private:
    uint8_t* mBuffer;
    size_t mCapacity;
    size_t mUsed;
    uint32_t mCount = 0;
};

// Reads a list written by PacketListWriter.
class PacketListReader {
public:
    PacketListReader(const uint8_t* list, size_t size) : mList(list), mSize(size) {}
    uint32_t packetCount() const;
    // Each packet in turn; false after the last (or at a damaged list).
    bool next(PacketView& packet);

private:
    const uint8_t* mList;
    size_t mSize;
    size_t mOffset = kPacketListHeaderBytes;
    uint32_t mRead = 0;
};

}  // namespace midi
