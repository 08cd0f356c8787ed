// The action-sheet wrapper numbers the choices alike on every system and
// lives as long as its sheet.

#include "widgets/MyCustomActionSheet.h"

#include "support/widgets/WindowFixture.h"

namespace {

// Each case makes a sheet, presents it with a handler that records the chosen index, drops the
// caller's handle and presses one button by title. The same table runs under both system versions,
// so the numbering may not depend on which kind of dialog is shown underneath. Weak handles show
// when the wrapper dies: after the answer if it was presented, at once if it was not.
class ActionSheetWrapperTest : public widgettest::WindowFixture {};

TEST_F(ActionSheetWrapperTest, ChoicesAreNumberedOthersThenCancelThenDestructive)
{
    struct Case {
        const char* press;
        int index;
    } cases[] = {{"Email", 0}, {"Print", 1}, {"Cancel", 2}, {"Delete", 3}};
    for (const char* system : {"7.1", "9.3"}) {
        useDevice("iphone", system);
        for (const auto& c : cases) {
            // No button has index -9, so a handler that never runs fails the comparison instead of
            // passing by chance.
            int got = -9;
            auto sheet = MyCustomActionSheet::make("Share", "Cancel", "Delete", {"Email", "Print"});
            EXPECT_EQ(sheet->firstOtherButtonIndex(), 0);
            EXPECT_EQ(sheet->cancelButtonIndex(), 2);
            EXPECT_EQ(sheet->destructiveButtonIndex(), 3);
            std::weak_ptr<MyCustomActionSheet> weak = sheet;
            sheet->presentWithViewController(*root, [&](MyCustomActionSheet&, int i) { got = i; });
            // This was the test's only strong handle; from here the presented sheet has to keep
            // its wrapper alive until a choice arrives.
            sheet.reset();
            driver->settle();
            ASSERT_TRUE(driver->pressAlertButton(c.press)) << system << " " << c.press;
            driver->advanceMs(500);
            EXPECT_EQ(got, c.index) << system << " " << c.press;
            EXPECT_TRUE(weak.expired()) << system << " " << c.press;
        }
    }
    // An empty title means no such button, and its index is then -1, as is the first other index
    // with an empty list.
    auto plain = MyCustomActionSheet::make("", "", "", {});
    EXPECT_EQ(plain->firstOtherButtonIndex(), -1);
    EXPECT_EQ(plain->cancelButtonIndex(), -1);
}

TEST_F(ActionSheetWrapperTest, OneNeverPresentedGoesWithItsCaller)
{
    for (const char* system : {"7.1", "9.3"}) {
        useDevice("iphone", system);
        // The temporary strong handle ends with this statement, so the weak one expires unless the
        // wrapper holds itself before being presented.
        std::weak_ptr<MyCustomActionSheet> weak = MyCustomActionSheet::make("Share", "Cancel", "Delete", {"Email"});
        EXPECT_TRUE(weak.expired()) << system;
    }
}

} // namespace
