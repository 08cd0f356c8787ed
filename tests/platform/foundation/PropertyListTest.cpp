/*
 * Pins down how property lists are written, read and saved to disk, along with the base64 coding
 * of their data. Values go out through the writer and back through the reader, and are compared
 * either with exact bytes or with the value they began as. Damaged input has to yield no value
 * plus a reason and a byte offset. The file tests work inside a temporary sandbox, and one of them
 * swaps the process-wide write function for a failing one, which it has to put back before
 * anything else writes.
 */
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/foundation/XmlLint.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <numeric>

using fnd::Value;

namespace {

// Builds one dictionary with each kind of value and its corner cases. The entries have to stay in
// step with kEveryKindXml below, which is this value written out.
Value EveryKind()
{
    // Sixty bytes are enough to make the base64 wrap: the first 51 fill a line of 68 characters,
    // and the other 9 make 12 characters on a second line.
    Value::Data sixty(60);
    std::iota(sixty.begin(), sixty.end(), 0);
    return Value::Dictionary{
        {"array", Value::Array{"text", 1, Value::Array{}, Value::Dictionary{}}},
        {"bool no", false},
        {"bool yes", true},
        {"data", sixty},
        {"date", fnd::Date{1797640002}},
        {"empty", ""},
        {"escaped <&>", "a < b && c > d"},
        {"int max", INT64_MAX},
        {"int min", INT64_MIN},
        {"negative", -42},
        {"nested", Value::Dictionary{{"bytes", Value::Data{0, 1, 2}}, {"moon", fnd::Date{-14182940}}}},
        {"real", 0.1},
        {"real big", 1e300},
        {"real whole", 2.0},
        {"skipped null", Value()},
    };
}

// The data lines sit at the indent of their own tag, not one deeper. The whole real 2.0 is written
// as "2", so the element alone tells it from an integer. The null entry does not appear at all.
constexpr const char* kEveryKindXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n"
    "<dict>\n"
    "\t<key>array</key>\n"
    "\t<array>\n"
    "\t\t<string>text</string>\n"
    "\t\t<integer>1</integer>\n"
    "\t\t<array/>\n"
    "\t\t<dict/>\n"
    "\t</array>\n"
    "\t<key>bool no</key>\n"
    "\t<false/>\n"
    "\t<key>bool yes</key>\n"
    "\t<true/>\n"
    "\t<key>data</key>\n"
    "\t<data>\n"
    "\tAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEy\n"
    "\tMzQ1Njc4OTo7\n"
    "\t</data>\n"
    "\t<key>date</key>\n"
    "\t<date>2026-12-19T00:26:42Z</date>\n"
    "\t<key>empty</key>\n"
    "\t<string></string>\n"
    "\t<key>escaped &lt;&amp;&gt;</key>\n"
    "\t<string>a &lt; b &amp;&amp; c &gt; d</string>\n"
    "\t<key>int max</key>\n"
    "\t<integer>9223372036854775807</integer>\n"
    "\t<key>int min</key>\n"
    "\t<integer>-9223372036854775808</integer>\n"
    "\t<key>negative</key>\n"
    "\t<integer>-42</integer>\n"
    "\t<key>nested</key>\n"
    "\t<dict>\n"
    "\t\t<key>bytes</key>\n"
    "\t\t<data>\n"
    "\t\tAAEC\n"
    "\t\t</data>\n"
    "\t\t<key>moon</key>\n"
    "\t\t<date>1969-07-20T20:17:40Z</date>\n"
    "\t</dict>\n"
    "\t<key>real</key>\n"
    "\t<real>0.1</real>\n"
    "\t<key>real big</key>\n"
    "\t<real>1e+300</real>\n"
    "\t<key>real whole</key>\n"
    "\t<real>2</real>\n"
    "</dict>\n"
    "</plist>\n";

} // namespace

TEST(PropertyList, WritesTheStandardXmlFormByteForByteAndReadsItBack)
{
    Value value = EveryKind();
    EXPECT_EQ(fnd::WritePropertyList(value), kEveryKindXml);

    fnd::PropertyListError error;
    auto back = fnd::ReadPropertyList(kEveryKindXml, &error);
    ASSERT_TRUE(back) << error.message();
    // The writer leaves out null entries, so the original has to lose its own before the two can
    // be equal.
    value.asDictionary()->erase("skipped null");
    EXPECT_EQ(*back, value);
}

TEST(PropertyList, RealsReadBackExactly)
{
    // These are values that lose something when printed with too few digits or the wrong format:
    // 0.7f widened to double is not 0.7, 5e-324 is the smallest double above zero, and the
    // infinities have no digits at all.
    const double cases[] = {0.1, 1.0 / 3, 0.7f, -2.5e-8, DBL_MAX, DBL_MIN, 5e-324, -0.0, 123456789.123456789, HUGE_VAL, -HUGE_VAL};
    for (double d : cases) {
        auto back = fnd::ReadPropertyList(fnd::WritePropertyList(Value(d)));
        ASSERT_TRUE(back && back->asReal()) << d;
        EXPECT_EQ(*back->asReal(), d);
        // -0.0 compares equal to 0.0, so the check above would not notice a lost sign.
        EXPECT_EQ(std::signbit(*back->asReal()), std::signbit(d)) << d;
    }
    // NaN is unequal even to itself and so cannot go through the loop's comparison.
    auto nan = fnd::ReadPropertyList(fnd::WritePropertyList(Value(std::nan(""))));
    ASSERT_TRUE(nan && nan->asReal());
    EXPECT_TRUE(std::isnan(*nan->asReal()));
}

TEST(PropertyList, ReadsHandWrittenListsWithCommentsEntitiesAndNoPreamble)
{
    // White space is kept in a string but ignored around an integer, so "  two  " keeps its blanks
    // while " 0x7f " reads as 127. The CDATA section and the text after it join into one string,
    // and the data split over two lines is AAEC, the bytes 0, 1 and 2.
    auto value = fnd::ReadPropertyList(
        "<plist version=\"1.0\"><!-- made by hand -->\r\n<dict>\n"
        "  <key>a&#38;b</key> <string><![CDATA[<raw>]]> and &quot;quoted&quot;</string>\n"
        "  <key>spaces</key><string>  two  </string>\n"
        "  <key>hex</key><integer> 0x7f </integer>\n"
        "  <key>plus</key><real>+1.5</real>\n"
        "  <key>wrapped</key><data>AA\n  EC</data>\n"
        "  <key>yes</key><true></true>\n"
        "</dict></plist>");
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, Value(Value::Dictionary{{"a&b", "<raw> and \"quoted\""},
                                               {"spaces", "  two  "},
                                               {"hex", 127},
                                               {"plus", 1.5},
                                               {"wrapped", Value::Data{0, 1, 2}},
                                               {"yes", true}}));
}

TEST(PropertyList, RefusesDamagedInputWithAReasonAndWhereItWasFound)
{
    struct Case {
        const char* xml;
        const char* reason;      // part of the reason
        const char* at;          // the text the offset points into (nullptr: no check)
    };
    // Several cases sit right at a limit: 9223372036854775808 is one more than the largest 64-bit
    // integer, and month 13 has the right shape for a date but no meaning. A key without a value
    // is tried both at the end of a dictionary and before another key.
    const Case cases[] = {
        {"", "no root element", nullptr},
        {"just text", "no root element", nullptr},
        {"bplist00\xd1\x01\x02", "binary property list", nullptr},
        {"<plist version=\"1.0\"><dict><key>a</key><string>x</string>", "malformed XML", nullptr},
        {"<plist><dict><key>a</key></array></plist>", "malformed XML", "</array>"},
        {"<dict><key>a</key><true/></dict>", "the root element is <dict>, not <plist>", "dict>"},
        {"<plist><true/><false/></plist>", "more than one value", "false/>"},
        {"<plist><dict><key>a</key></dict></plist>", "key \"a\" has no value", "key>a"},
        {"<plist><dict><key>a</key><key>b</key><true/></dict></plist>", "key \"a\" has no value", "key>b"},
        {"<plist><dict><string>a</string><true/></dict></plist>", "where a <key> was expected", "string>"},
        {"<plist><array><integer>1</integer><float>2</float></array></plist>", "unknown element <float>", "float>"},
        {"<plist><integer>12ab</integer></plist>", "\"12ab\" is not an integer", "integer>"},
        {"<plist><integer></integer></plist>", "is not an integer", "integer>"},
        {"<plist><integer>9223372036854775808</integer></plist>", "out of the 64-bit range", "integer>"},
        {"<plist><integer>-99999999999999999999</integer></plist>", "out of the 64-bit range", "integer>"},
        {"<plist><real>1.2.3</real></plist>", "is not a real number", "real>"},
        {"<plist><date>2026-13-01T00:00:00Z</date></plist>", "is not a date", "date>"},
        {"<plist><date>2026-01-01 00:00:00</date></plist>", "is not a date", "date>"},
        {"<plist><data>AB$=</data></plist>", "not valid base64", "data>"},
        {"<plist><data>A</data></plist>", "not valid base64", "data>"},
        {"<plist><dict>stray<key>a</key><true/></dict></plist>", "unexpected text inside <dict>", "stray"},
        {"<plist><string>a<b/></string></plist>", "unexpected element <b> inside <string>", "b/>"},
        {"<plist><true>yes</true></plist>", "<true> must be empty", "true>"},
    };
    for (const Case& c : cases) {
        // A new error for each case, so a reason left by the one before cannot satisfy this one.
        fnd::PropertyListError error;
        auto value = fnd::ReadPropertyList(c.xml, &error);
        EXPECT_FALSE(value) << c.xml;
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.xml << "\n  gave: " << error.reason;
        if (c.at) {
            // The offset may lie from two bytes before the text up to its end. For "key>b", found
            // at byte 26, that allows 24 to 31.
            size_t expected = std::string_view(c.xml).find(c.at);
            // The offset lands on the named text, or on the '<' just before it.
            EXPECT_LE(error.offset, expected + std::strlen(c.at)) << c.xml;
            // The 2 is added on this side because the numbers are unsigned: where the text is
            // found at byte 1, as with "dict>", subtracting would wrap to a huge value.
            EXPECT_GE(error.offset + 2, expected) << c.xml << " offset " << error.offset;
        }
    }
}

TEST(PropertyList, RefusesNestingTooDeepToRead)
{
    // The list is well formed, with as many closing tags as opening ones, so depth is the only
    // ground for refusing it.
    std::string xml = "<plist>";
    for (int i = 0; i < 2000; ++i) xml += "<array>";
    for (int i = 0; i < 2000; ++i) xml += "</array>";
    xml += "</plist>";
    fnd::PropertyListError error;
    EXPECT_FALSE(fnd::ReadPropertyList(xml, &error));
    EXPECT_NE(error.reason.find("nesting deeper"), std::string::npos) << error.reason;
}

namespace {

// Writes half of what it is given, then reports a full disk.
ssize_t HalfThenDiskFull(int fd, const void* buffer, size_t size)
{
    // Kept between calls, as a plain function has no other place for state. The failing call
    // clears it again, so the pair of calls can be repeated.
    static bool wroteHalf = false;
    if (!wroteHalf) {
        wroteHalf = true;
        // A short count is a valid result of write, so the caller has to come back with the rest,
        // and it is that second call that fails.
        return write(fd, buffer, size / 2);
    }
    wroteHalf = false;
    // The caller builds its message from errno, and the test looks for the text of this code.
    errno = ENOSPC;
    return -1;
}

} // namespace

TEST(PropertyList, AnInterruptedSaveLeavesTheOldFileIntactAndNoTemporaryFileBehind)
{
    fndtest::TemporarySandbox sandbox;
    std::string path = sandbox.preferences() + "/settings.plist";
    Value old = Value::Dictionary{{"version", 1}};
    ASSERT_TRUE(fnd::WritePropertyListFile(path, old));
    // The old file is kept as raw bytes rather than as a value, so that even a rewrite with equal
    // content but other formatting would show.
    std::string oldBytes;
    ASSERT_TRUE(fnd::ReadWholeFile(path, oldBytes));

    // The replacement applies to the whole process. It is in place for this one save and taken out
    // before the checks, or later saves in this run would fail too.
    fnd::SetWriteFunctionForTesting(&HalfThenDiskFull);
    std::string error;
    bool saved = fnd::WritePropertyListFile(path, Value::Dictionary{{"version", 2}, {"more", std::string(100000, 'x')}}, &error);
    fnd::SetWriteFunctionForTesting(nullptr);

    EXPECT_FALSE(saved);
    EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
    std::string nowBytes;
    ASSERT_TRUE(fnd::ReadWholeFile(path, nowBytes));
    EXPECT_EQ(nowBytes, oldBytes);
    // The listing must hold exactly this one name, so a leftover temporary file fails the test
    // whatever it is called.
    EXPECT_EQ(*fnd::FileManager::contentsOfDirectory(sandbox.preferences()), std::vector<std::string>{"settings.plist"});
}

TEST(PropertyList, FileErrorsNameTheFileAndTheCause)
{
    fndtest::TemporarySandbox sandbox;
    std::string error;
    // The writer does not create missing folders; the save fails and the error carries both the
    // path and the system's reason.
    EXPECT_FALSE(fnd::WritePropertyListFile(sandbox.home() + "/missing/x.plist", Value(1), &error));
    EXPECT_NE(error.find("missing/x.plist"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;

    fnd::PropertyListError readError;
    EXPECT_FALSE(fnd::ReadPropertyListFile(sandbox.home() + "/none.plist", &readError));
    EXPECT_NE(readError.reason.find("none.plist"), std::string::npos) << readError.reason;

    std::string bad = sandbox.writeFile("bad.plist", "<plist><integer>x</integer></plist>");
    // The same error object is used again, so this failure has to replace what the read before
    // left in it.
    EXPECT_FALSE(fnd::ReadPropertyListFile(bad, &readError));
    // The expected piece runs from the end of the quoted path into the reason and the offset,
    // which checks that the message joins all three.
    EXPECT_NE(readError.message().find("bad.plist\": \"x\" is not an integer (at byte"), std::string::npos) << readError.message();
}

// Names come from file systems, which hold any bytes: whatever a string
// holds, the file is XML another reader takes, and the bytes come back.
TEST(PropertyList, WhatXmlCannotHoldIsWrittenAsDataAndTheFileStaysValidXml)
{
    struct Case {
        const char* what;
        std::string text;
        // True where XML can hold the text, so that it comes back as a string; otherwise it comes
        // back as data.
        bool staysText;
    } cases[] = {
        {"no UTF-8", "bad\xFF\xFEutf8.mid", false},
        {"a control character", std::string("bell\x07 and nul\0.mid", 16), false},
        {"U+FFFF", "non\xEF\xBF\xBF.mid", false},
        {"tab, LF, CR and accents", "t\tl\nc\r \xC3\xA9.mid", true},
    };
    fndtest::TemporarySandbox sandbox;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The text is used both as a value and inside a key because the two are treated
        // differently: a value can turn into data, but a key has to remain text.
        const Value written = Value::Dictionary{{"Files", Value::Array{Value(c.text)}}, {"key " + c.text, 1}};
        const std::string path = sandbox.home() + "/list.plist";
        ASSERT_TRUE(fnd::WritePropertyListFile(path, written));
        // A separate XML checker looks at the file, since our own reader might accept what others
        // refuse.
        EXPECT_EQ(fndtest::XmlLintComplaint(path), std::nullopt);
        auto back = fnd::ReadPropertyListFile(path);
        ASSERT_TRUE(back && back->asDictionary());
        // Refers into the value just read, so it is good only as long as that value lives.
        const Value& entry = back->asDictionary()->at("Files").asArray()->at(0);
        if (c.staysText) {
            EXPECT_EQ(*back, written);
        } else {
            ASSERT_TRUE(entry.asData());
            EXPECT_EQ(std::string(entry.asData()->begin(), entry.asData()->end()), c.text);
            EXPECT_EQ(back->asDictionary()->count("key " + c.text), 0u) << "a key stays text, with U+FFFD for what XML cannot hold";
            // Still two entries: the altered key was renamed and not dropped.
            EXPECT_EQ(back->asDictionary()->size(), 2u);
        }
    }
    // Written raw by the writer of before, such a name still reads as the text it was.
    auto old = fnd::ReadPropertyList("<plist version=\"1.0\"><array><string>bad\xFF\xFEutf8.mid</string></array></plist>");
    ASSERT_TRUE(old && old->asArray());
    // The reader is more lenient than the writer and hands over bytes that are not UTF-8
    // unchanged.
    EXPECT_EQ(old->asArray()->at(0), Value("bad\xFF\xFEutf8.mid"));
}

TEST(Base64, MatchesTheStandardVectorsAndReadsBackEveryLength)
{
    // Lengths 0 to 6 go twice through the three possible endings: no padding, two signs and one
    // sign.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        std::string_view p(plain);
        std::vector<uint8_t> bytes(p.begin(), p.end());
        EXPECT_EQ(fnd::Base64Encode(bytes), encoded);
        EXPECT_EQ(fnd::Base64Decode(encoded), bytes) << encoded;
    }
    EXPECT_EQ(fnd::Base64Decode("Zm9v\n YmFy\t"), (std::vector<uint8_t>{'f', 'o', 'o', 'b', 'a', 'r'}));
    EXPECT_EQ(fnd::Base64Decode("Zm8"), (std::vector<uint8_t>{'f', 'o'}));     // padding may be left out
    // In turn: a character after padding has begun, a lone character that holds only 6 of the 8
    // bits a byte needs, one padding sign too many, and a character outside the alphabet.
    for (const char* bad : {"Zg=a", "Z", "Zg===", "Zm9v!"}) EXPECT_FALSE(fnd::Base64Decode(bad)) << bad;
    // Empty data still gets its opening and closing tags on separate lines, with no blank line
    // between them.
    EXPECT_TRUE(fnd::WritePropertyList(Value(Value::Data{})).ends_with("<plist version=\"1.0\">\n<data>\n</data>\n</plist>\n"));
}
