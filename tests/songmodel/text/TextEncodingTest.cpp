#include "songmodel/TextEncoding.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct CharsetSample {
    int index;
    std::string encoded; // bytes in the set
    std::string utf8;    // the same text in UTF-8
};

// One sample per set; each must convert both ways exactly.
const CharsetSample kSamples[] = {
    {0, "\x93Hi\x94", "\u201CHi\u201D"},
    {1, "Caf\x8E", "Caf\u00E9"},
    {2, "\xA4\xA4", "\u4E2D"},
    {3, "\xD6\xD0", "\u4E2D"},
    {4, "\x82\xA0", "\u3042"},
    {5, "\x80\xE1", "\u20AC\u03B1"},
    {6, "\x88\xC6", "\u20AC\u0416"},
    {7, "\xA1", "\u0E01"},
    {8, "\xA3", "\u0141"},
    {9, "\xF0", "\u011F"},
    {10, "\xF9\xEC\xE5\xED", "\u05E9\u05DC\u05D5\u05DD"}, // the last letter must not be held back
    {11, "\xDA", "\u0639"},
    {12, "\xE0", "\u0105"},
    {13, "Vi\xEA" "t", "Vi\u00EAt"},
    {14, "\xC7\xD1", "\uD55C"},
    {15, "\xC3\xA9", "\u00E9"},
};

TEST(TextEncoding, EverySetConvertsItsSampleBothWays)
{
    for (const auto& s : kSamples) {
        SCOPED_TRACE(ORVLang::DisplayName(s.index));
        ORVConvertToUTF8 to(200);
        ASSERT_TRUE(to.Open(s.index));
        EXPECT_EQ(to.Convert(s.encoded), s.utf8);
        // A second text through the same converter: no state is carried over.
        EXPECT_EQ(to.Convert(s.encoded), s.utf8);

        ORVConvertFromUTF8 from(200);
        ASSERT_TRUE(from.Open(s.index));
        EXPECT_EQ(from.Convert(s.utf8), s.encoded);
    }
}

TEST(TextEncoding, TheTablesHoldTheSystemsNames)
{
    EXPECT_STREQ(ORVLang::IconvName(1), "MACROMAN");
    EXPECT_STREQ(ORVLang::DisplayName(1), "English (Mac Roman)");
    EXPECT_STREQ(ORVLang::IconvName(13), "CP1129");
    EXPECT_STREQ(ORVLang::DisplayName(15), "UTF-8");
}

TEST(TextEncoding, VietnameseIsComposed)
{
    ORVConvertToUTF8 to(200);
    ASSERT_TRUE(to.Open(13));
    // "Việt" as CP1129 writes it: e-circumflex, then a combining dot below.
    EXPECT_STREQ(to.Convert("Vi\xEA\xF2t"), "Vi\u1EC7t");
    EXPECT_STREQ(to.Convert("a\xD2"), "\u1EA3");

    // And back: composed letters become the base letter CP1129 holds plus
    // the tone as a combining mark, so a Vietnamese name survives an edit.
    ORVConvertFromUTF8 from(200);
    ASSERT_TRUE(from.Open(13));
    const std::string name = "Ti\u1EBFng Vi\u1EC7t \u1EA3 \u01B0\u1EDD";
    const std::string bytes = from.Convert(name);
    EXPECT_EQ(bytes.find('?'), std::string::npos) << bytes;
    EXPECT_FALSE(from.ReplacedUnconvertible());
    EXPECT_EQ(to.Convert(bytes), name);
}

TEST(TextEncoding, InvalidInputBecomesOneQuestionMarkPerByte)
{
    struct Case {
        int index;
        std::string input, expected;
    } cases[] = {
        {4, "a\x85" "b\x82\xA0", "a?b\u3042"}, // 0x85 starts no Shift_JIS character
        {15, "a\xFF" "b", "a?b"},
        {15, "ab\xC3", "ab?"},                 // cut in the middle of a character
        {2, "\xA4", "?"},                      // an incomplete two-byte character
    };
    for (const auto& c : cases) {
        ORVConvertToUTF8 to(100);
        ASSERT_TRUE(to.Open(c.index));
        EXPECT_EQ(to.Convert(c.input), c.expected) << ORVLang::IconvName(c.index);
    }
}

TEST(TextEncoding, UnmappableCharactersBecomeOneQuestionMarkEach)
{
    struct Case {
        int index;
        std::string input, expected;
    } cases[] = {
        {6, "\u20AC", "\x88"},
        {5, "\u20AC", "\x80"},
        {0, "a\u4E2Db", "a?b"},        // three UTF-8 bytes, one "?"
        {6, "\U0001F600x", "?x"},      // four UTF-8 bytes, one "?"
        {0, "a\xFF" "b", "a?b"},       // invalid UTF-8 input
        {0, "ab\xE2\x82", "ab?"},      // a sequence cut off at the end
        {0, "why?", "why?"},           // a question mark of the text's own
    };
    for (const auto& c : cases) {
        ORVConvertFromUTF8 from(100);
        ASSERT_TRUE(from.Open(c.index));
        EXPECT_EQ(from.Convert(c.input), c.expected) << ORVLang::IconvName(c.index);
        // Said, so that a text the user types is not saved with letters lost.
        EXPECT_EQ(from.ReplacedUnconvertible(), c.input != c.expected && c.expected.find('?') != std::string::npos)
            << c.input;
    }
}

TEST(TextEncoding, OutputStopsAtTheLastWholeCharacterThatFits)
{
    PKaraokeLanguage lang(0);
    std::string line(2999, 'a');
    line.insert(1999, "\xE9"); // a two-byte character straddles byte 2000 of the output
    std::string out = lang.Convert(line);
    EXPECT_EQ(out, std::string(1999, 'a'));

    ORVConvertToUTF8 small(5);
    ASSERT_TRUE(small.Open(2));
    EXPECT_EQ(std::string(small.Convert("\xA4\xA4\xA4\xA4")), "\u4E2D"); // 3 + 3 > 5

    ORVConvertFromUTF8 narrow(2);
    ASSERT_TRUE(narrow.Open(6));
    EXPECT_EQ(std::string(narrow.Convert("\u20AC\u20AC\u20AC")), "\x88\x88");
}

TEST(TextEncoding, IndexOutOfRangeReadsAsWindowsLatin1)
{
    ORVConvertToUTF8 to(50);
    ASSERT_TRUE(to.Open(20));
    EXPECT_STREQ(to.Convert("\x93"), "\u201C");
}

TEST(TextEncoding, WithoutADescriptorBytesAreCopiedAndCut)
{
    CIconvert raw(4);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(raw.Open("NO-SUCH-SET", "UTF-8"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Unable to create a conversion descriptor\n");
    EXPECT_FALSE(raw.IsOpen());
    EXPECT_STREQ(raw.Convert("\x93" "abcdef"), "\x93" "abc");
}

} // namespace

TEST(TextEncoding, ACutKeepsOnlyWholeCharactersOfEverySet)
{
    // Each sample twice after "x": a cut one byte short of the whole text
    // must not keep the first byte of a last character of several bytes.
    for (const auto& s : kSamples) {
        SCOPED_TRACE(ORVLang::DisplayName(s.index));
        const std::string text = "x" + s.encoded + s.encoded;
        EXPECT_EQ(WholeCharacterPrefixLength(text, text.size(), s.index), text.size());
        EXPECT_EQ(WholeCharacterPrefixLength(text, 100, s.index), text.size()) << "a short text is whole";
        const size_t cut = WholeCharacterPrefixLength(text, text.size() - 1, s.index);
        ORVConvertToUTF8 to(200);
        ASSERT_TRUE(to.Open(s.index));
        const std::string decoded = to.Convert(text.substr(0, cut));
        EXPECT_EQ(decoded.find('?'), std::string::npos) << "no half character at the end: " << decoded;
        EXPECT_EQ(("x" + s.utf8 + s.utf8).rfind(decoded, 0), 0u) << decoded;
    }
    EXPECT_EQ(WholeCharacterPrefixLength("a\x82\xA0\x82\xA0", 4, 4), 3u);
    EXPECT_EQ(WholeCharacterPrefixLength("\x82\xA0\xFF\xFF\x82\xA0", 4, 4), 4u) << "bytes the set lacks count one each";
}
