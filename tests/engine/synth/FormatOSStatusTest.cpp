/*
 * Checks the text FormatOSStatus gives for a status: four printable bytes as a quoted code,
 * smaller numbers in decimal and larger ones in hex, with 199999 and 200000 on either side of the
 * change.
 */
#include "engine/FormatOSStatus.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(FormatOSStatus, ShowsCodesQuotedAndNumbersInDecimalOrHex)
{
    struct Case { OSStatus status; const char* text; };
    const Case cases[] = {
        {0x74797021, "'typ!'"},          // printable four-character code
        {0x666D743F, "'fmt?'"},
        {-50, "-50"},
        {0, "0"},
        {199999, "199999"},
        {-199999, "-199999"},
        {200000, "0x30d40"},
        {INT32_MIN, "0x80000000"},       // the lowest 32-bit number
        {0x7F000041, "0x7f000041"},      // one byte not printable
    };
    for (const Case& c : cases) {
        // The longest text expected, 0x80000000, needs 11 bytes with its terminator.
        char buffer[16];
        EXPECT_EQ(std::string(FormatOSStatus(buffer, c.status)), c.text) << c.status;
    }
}

}  // namespace
