// Localised formats filled in order; a format with more placeholders than
// arguments keeps the rest, and "%%" stands for one percent sign.

#include "util/TextFormat.h"

#include <gtest/gtest.h>

namespace {

TEST(TextFormatTest, FillsPlaceholdersInOrder)
{
    const struct {
        const char* format;
        std::initializer_list<std::string> args;
        const char* filled;
    } cases[] = {
        {"Added \"%@\" to %d playlists", {"Song", "3"}, "Added \"Song\" to 3 playlists"},
        {"%d %%", {"114"}, "114 %"},
        {"%@ and %@", {"one"}, "one and %@"},
        {"%@", {"50% off %@"}, "50% off %@"},  // an argument's own signs stay
        {"100%", {"x"}, "100%"},
        {"%x %d", {"7"}, "%x 7"},
    };
    for (const auto& c : cases) EXPECT_EQ(FillPlaceholders(c.format, c.args), c.filled) << c.format;
}

} // namespace
