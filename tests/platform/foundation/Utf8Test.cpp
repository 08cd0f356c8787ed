// Bytes from outside made drawable: valid text stays as it is, each invalid
// sequence becomes one replacement character.

#include "platform/foundation/Utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, InvalidSequencesBecomeOneReplacementEach)
{
    const std::string r = "\xEF\xBF\xBD";
    struct Case {
        std::string in, out;
    } cases[] = {
        {"Blue Moon.mid", "Blue Moon.mid"},
        {"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
        {"Caf\xE9.mid", "Caf" + r + ".mid"},               // Latin-1
        {"a\xE2\x82", "a" + r},                            // cut short at the end
        {"\x80\x80x", r + "x"},                            // stray continuation bytes
        {"\xC0\xAF", r},                                   // overlong "/"
        {"\xED\xA0\x80", r},                               // a surrogate
        {"\xF4\x90\x80\x80", r},                           // past U+10FFFF
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is a character
    };
    for (auto& c : cases) {
        EXPECT_EQ(fnd::MakeValidUtf8(c.in), c.out) << c.in;
        EXPECT_EQ(fnd::IsValidUtf8(c.in), c.in == c.out) << c.in;
    }
}

} // namespace
