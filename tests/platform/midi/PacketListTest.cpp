// Packet lists in a caller's buffer.

#include "platform/midi/MidiTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes packets into fixed buffers and reads them back, at the exact limits of the space. The
// writer takes a packet whole or refuses it, and the size it reports is what the reader must be
// given. The reader stops at the end of the list or at a packet that is cut short.
TEST(PacketList, PacketsFitExactlyTheBufferSizedForThemAndNoMore)
{
    std::vector<uint8_t> piece(1024, 0x11);
    std::vector<uint8_t> buffer(midi::PacketListBytesFor(1024));
    midi::PacketListWriter writer(buffer.data(), buffer.size());
    ASSERT_TRUE(writer.add(7, piece.data(), piece.size()));
    // One 1024-byte packet uses every byte of the buffer, so even a single further byte is
    // refused.
    EXPECT_EQ(writer.size(), buffer.size());
    EXPECT_FALSE(writer.add(0, piece.data(), 1));  // full: nothing added
    EXPECT_EQ(writer.packetCount(), 1u);

    midi::PacketListReader reader(writer.data(), writer.size());
    midi::PacketView packet{};
    ASSERT_TRUE(reader.next(packet));
    EXPECT_EQ(packet.timeStamp, 7u);
    EXPECT_EQ(std::vector<uint8_t>(packet.data, packet.data + packet.length), piece);
    EXPECT_FALSE(reader.next(packet));

    // One byte short of what the packet needs: it is refused, not shortened.
    std::vector<uint8_t> small(midi::PacketListBytesFor(1024) - 1);
    midi::PacketListWriter tooSmall(small.data(), small.size());
    EXPECT_FALSE(tooSmall.add(0, piece.data(), piece.size()));
    EXPECT_EQ(tooSmall.packetCount(), 0u);
}

TEST(PacketList, SeveralPacketsReadBackInOrderAndDamagedListsStop)
{
    uint8_t buffer[64];
    midi::PacketListWriter writer(buffer, sizeof buffer);
    const uint8_t a[] = {0x90, 60, 100};
    const uint8_t b[] = {0xF8};
    ASSERT_TRUE(writer.add(1, a, sizeof a));
    ASSERT_TRUE(writer.add(2, b, sizeof b));
    midi::PacketListReader reader(buffer, writer.size());
    EXPECT_EQ(reader.packetCount(), 2u);
    midi::PacketView packet{};
    ASSERT_TRUE(reader.next(packet));
    EXPECT_EQ(packet.length, 3);
    ASSERT_TRUE(reader.next(packet));
    EXPECT_EQ(packet.data[0], 0xF8);
    EXPECT_FALSE(reader.next(packet));

    // The first packet is still intact and reads normally; only the second is cut.
    midi::PacketListReader truncated(buffer, writer.size() - 1);  // the last byte is missing
    ASSERT_TRUE(truncated.next(packet));
    EXPECT_FALSE(truncated.next(packet));
}

}  // namespace
