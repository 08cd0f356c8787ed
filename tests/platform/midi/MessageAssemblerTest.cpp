// A source's byte stream, in pieces of any size, becomes whole messages.

#include "platform/midi/MessageAssembler.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds byte pieces to one assembler and compares the whole messages it hands to its callback. The
// assembler's state carries over from piece to piece, and each message is copied out as it
// arrives.
std::vector<Bytes> Assemble(const std::vector<Bytes>& pieces)
{
    std::vector<Bytes> messages;
    midi::MessageAssembler assembler([&](const uint8_t* m, size_t n) { messages.emplace_back(m, m + n); });
    for (const Bytes& piece : pieces) assembler.feed(piece.data(), piece.size());
    return messages;
}

// Running status lets 62, 90 reuse the earlier 0x90. A clock inside a SysEx comes out first,
// because the SysEx is held until its 0xF7.
TEST(MessageAssembler, StreamsBecomeWholeMessages)
{
    struct Case {
        const char* what;
        std::vector<Bytes> pieces;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"running status", {{0x90, 60, 100, 62, 90}}, {{0x90, 60, 100}, {0x90, 62, 90}}},
        {"split between reads", {{0xB0}, {7}, {100}}, {{0xB0, 7, 100}}},
        {"two-byte messages", {{0xC3, 5, 6}}, {{0xC3, 5}, {0xC3, 6}}},
        {"SysEx in pieces", {{0xF0, 0x7E}, {0x7F, 0x09}, {0x01, 0xF7}}, {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}},
        {"clock inside a SysEx", {{0xF0, 1, 0xF8, 2, 0xF7}}, {{0xF8}, {0xF0, 1, 2, 0xF7}}},
        {"a SysEx cut by a status", {{0xF0, 1, 2, 0x90, 60, 1}}, {{0x90, 60, 1}}},
        {"song position, then no running status", {{0xF2, 0x10, 0x02, 5}}, {{0xF2, 0x10, 0x02}}},
        {"stray data and a lone F7", {{5, 6, 0xF7, 0xFA}}, {{0xFA}}},
        {"tune request", {{0xF6}}, {{0xF6}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Assemble(c.pieces), c.expected) << c.what;
}

TEST(MessageAssembler, ASysExLongerThanAPacketIsDropped)
{
    // The 0x22 filler is plain data, so only the length, 10 over the limit, is wrong. The message
    // after it shows that assembly recovers.
    Bytes huge(midi::MessageAssembler::kMaxSysExBytes + 10, 0x22);
    huge.front() = 0xF0;
    huge.back() = 0xF7;
    EXPECT_EQ(Assemble({huge, {0x80, 1, 0}}), (std::vector<Bytes>{{0x80, 1, 0}}));
}

}  // namespace
