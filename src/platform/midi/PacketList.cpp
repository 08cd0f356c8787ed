/*
 * Packs packets end to end in host byte order and walks them back; the count in front is rewritten
 * after each packet, so the buffer holds a readable list between adds.
 */
#include "platform/midi/MidiTypes.h"

#include <cstring>

namespace midi {

PacketListWriter::PacketListWriter(uint8_t* buffer, size_t capacity)
    : mBuffer(buffer), mCapacity(capacity), mUsed(capacity >= kPacketListHeaderBytes ? kPacketListHeaderBytes : 0)
{
    if (mUsed != 0) std::memset(mBuffer, 0, kPacketListHeaderBytes);
}

bool PacketListWriter::add(uint64_t timeStamp, const uint8_t* data, size_t length)
{
    // Zero mUsed means the buffer could not hold even the count. Otherwise mUsed never exceeds
    // mCapacity, so the subtraction cannot wrap: 17 bytes leave 13 after the count, exactly one
    // 3-byte packet.
    if (mUsed == 0 || length > kMaxPacketBytes || mCapacity - mUsed < kPacketHeaderBytes + length) return false;
    const auto length16 = static_cast<uint16_t>(length);
    std::memcpy(mBuffer + mUsed, &timeStamp, sizeof timeStamp);
    std::memcpy(mBuffer + mUsed + 8, &length16, sizeof length16);
    if (length != 0) std::memcpy(mBuffer + mUsed + kPacketHeaderBytes, data, length);
    mUsed += kPacketHeaderBytes + length;
    ++mCount;
    std::memcpy(mBuffer, &mCount, sizeof mCount);
    return true;
}

uint32_t PacketListReader::packetCount() const
{
    uint32_t count = 0;
    if (mSize >= kPacketListHeaderBytes) std::memcpy(&count, mList, sizeof count);
    return count;
}

bool PacketListReader::next(PacketView& packet)
{
    // A list under 4 bytes counts as 0 packets, so the first test returns before mSize - mOffset
    // could wrap.
    if (mRead >= packetCount() || mSize - mOffset < kPacketHeaderBytes) return false;
    uint16_t length = 0;
    std::memcpy(&packet.timeStamp, mList + mOffset, sizeof packet.timeStamp);
    std::memcpy(&length, mList + mOffset + 8, sizeof length);
    // Nothing has advanced yet, so a cut-off packet fails again on every later call, though
    // packet.timeStamp is already overwritten.
    if (mSize - mOffset - kPacketHeaderBytes < length) return false;
    packet.length = length;
    packet.data = mList + mOffset + kPacketHeaderBytes;
    mOffset += kPacketHeaderBytes + length;
    ++mRead;
    return true;
}

}  // namespace midi
