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

TEST(Utf8, CaseFoldingTakesEveryLetterAndMakesBytesValidFirst)
{
    EXPECT_EQ(fnd::CaseFolded("Stra\xC3\x9F" "e"), fnd::CaseFolded("STRASSE"));
    EXPECT_EQ(fnd::CaseFolded("B\xC3\x84M.mid"), "b\xC3\xA4m.mid");
    EXPECT_EQ(fnd::CaseFolded("Caf\xE9"), "caf\xEF\xBF\xBD");
    EXPECT_EQ(fnd::CaseFolded(""), "");
}

TEST(Utf8, DirectionControlsBecomeWordJoinersOfTheSameLength)
{
    const std::string joiner = "\xE2\x81\xA0";
    struct Case {
        std::string in;
        std::optional<std::string> out;
    } cases[] = {
        {"Blue Moon.mid", std::nullopt},
        {"song\xE2\x80\xAE" "dim.exe", "song" + joiner + "dim.exe"},  // right-to-left override
        {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9",
         joiner + joiner + joiner + joiner + joiner + joiner + joiner + joiner},
        // Their neighbours are left alone: paragraph separator, narrow no-break space, U+2065, U+206A.
        {"\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA \xE2\x82\xAC", std::nullopt},
        {"cut \xE2\x80", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto out = fnd::NeutralisedBidiControls(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        if (out) {
            EXPECT_EQ(out->size(), c.in.size());
        }
    }
    for (uint32_t cp : {0x202Au, 0x202Eu, 0x2066u, 0x2069u}) EXPECT_TRUE(fnd::IsBidiControl(cp)) << cp;
    for (uint32_t cp : {0x2029u, 0x202Fu, 0x200Fu, 0x206Au, uint32_t('a')}) EXPECT_FALSE(fnd::IsBidiControl(cp)) << cp;
}

} // namespace
