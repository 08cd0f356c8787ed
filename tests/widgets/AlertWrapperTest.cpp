// The alert wrapper numbers its buttons alike on every system, forwards each
// answer exactly once and lives exactly as long as its dialog.

#include "widgets/MyCustomAlertView.h"
#include "widgets/MyInfoOnlyAlertView.h"

#include "platform/ui/Device.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/TextField.h"
#include "support/widgets/WindowFixture.h"

#include <string>
#include <vector>

namespace {

// The recorder turns each delegate call into a line of text such as "clicked 7:2", tag first and
// then index, so one vector comparison checks which messages came, how often and in what order.
// The fixture shows an alert, lets go of it and keeps a weak handle, which leaves the dialog as
// the wrapper's only support. Tests then answer by button, by key or by code and compare the log
// with the expected one. They repeat this under both system versions, clearing the log before each
// showing because the recorder is shared within a test.
struct Recorder : MyCustomAlertViewDelegate {
    bool takesDismissal = true;
    std::vector<std::string> log;
    std::string text;
    void alertViewClickedButtonAtIndex(MyCustomAlertView& a, int index) override
    {
        log.push_back("clicked " + std::to_string(a.tag()) + ":" + std::to_string(index));
        // An alert without a text field gives null here, and the stored text then stays as it was.
        // The text is copied during the click because the wrapper may be gone soon after.
        if (auto* f = a.textFieldAtIndex(0)) text = f->text();
    }
    // The wrapper asks this to learn whether the delegate wants the dismissal message, so one
    // recorder can play both kinds of delegate.
    bool implementsDidDismissWithButtonIndex() const override { return takesDismissal; }
    void alertViewDidDismissWithButtonIndex(MyCustomAlertView& a, int index) override
    {
        log.push_back("dismissed " + std::to_string(a.tag()) + ":" + std::to_string(index));
    }
};

class AlertWrapperTest : public widgettest::WindowFixture {
protected:
    // Makes, tags, presents and drops the wrapper, as the screens do; returns a weak handle.
    std::weak_ptr<MyCustomAlertView> show(const std::string& cancel, const std::vector<std::string>& others,
                                          int tag = 7, bool textField = false)
    {
        auto alert = MyCustomAlertView::make("Title", "Message", &recorder, cancel, others);
        alert->setTag(tag);
        if (textField) alert->setAlertViewStyle(kMyAlertViewStylePlainTextInput);
        alert->presentWithViewController(*root);
        driver->settle();
        // The indexes are read while the strong handle still exists; a caller holding only the
        // weak result could find the wrapper gone after a press.
        indexes = {alert->cancelButtonIndex(), alert->firstOtherButtonIndex()};
        // The conversion to a weak handle happens on return, and the local strong one then ends,
        // leaving the alert to live by its dialog.
        return alert;
    }
    Recorder recorder;
    std::pair<int, int> indexes;
};

// The two versions stand on either side of the switch between the older alert view and the alert
// controller, which the test of usesAlertController pins: false for 7.1, true for 9.3.
const char* kSystems[] = {"7.1", "9.3"};

TEST_F(AlertWrapperTest, OneNeverPresentedGoesWithItsCaller)
{
    for (const char* system : kSystems) {
        useDevice("ipad", system);
        std::weak_ptr<MyCustomAlertView> weak = MyCustomAlertView::make("Title", "Message", &recorder, "Cancel", {"Save"});
        EXPECT_TRUE(weak.expired()) << system;
    }
}

TEST_F(AlertWrapperTest, ButtonsAreNumberedCancelFirstOnEverySystem)
{
    // Numbers run on from the cancel button when there is one: "Cancel", "Save", "Discard" are 0,
    // 1, 2. With an empty cancel title the others start at 0, so "No" in {"Yes", "No"} is 1. A
    // missing kind of button has index -1.
    struct Case {
        const char* cancel;
        std::vector<std::string> others;
        int cancelIndex, firstOther;
        const char* press;
        int pressed;
    } cases[] = {
        {"Cancel", {"Save", "Discard"}, 0, 1, "Discard", 2},
        {"Cancel", {"Save", "Discard"}, 0, 1, "Cancel", 0},
        {"", {"Yes", "No"}, -1, 0, "No", 1},
        {"OK", {}, 0, -1, "OK", 0},
    };
    for (const char* system : kSystems) {
        useDevice("ipad", system);
        for (const auto& c : cases) {
            recorder.log.clear();
            auto alert = show(c.cancel, c.others);
            EXPECT_EQ(indexes, std::make_pair(c.cancelIndex, c.firstOther)) << system << " " << c.press;
            ASSERT_TRUE(driver->pressAlertButton(c.press)) << system << " " << c.press;
            driver->settle();
            const std::string n = std::to_string(c.pressed);
            // The click must come before the dismissal, and both carry the same index; comparing
            // whole vectors also catches a repeated message.
            EXPECT_EQ(recorder.log, (std::vector<std::string>{"clicked 7:" + n, "dismissed 7:" + n})) << system;
            EXPECT_TRUE(alert.expired()) << system << " " << c.press;
        }
        // No titles at all: both indexes -1.
        auto bare = MyCustomAlertView::make("T", "M", &recorder, "", {});
        EXPECT_EQ(bare->cancelButtonIndex(), -1);
        EXPECT_EQ(bare->firstOtherButtonIndex(), -1);
        EXPECT_EQ(bare->usesAlertController(), std::string(system) == "9.3");
        bare->presentWithViewController(*root);
        // A dialog without buttons offers nothing to press, so it is closed by code before the
        // next system is tried.
        bare->dismissWithClickedButtonIndex(0, false);
        driver->settle();
    }
}

// Escape is the cancel button; Return the first other one, or the one the
// caller prefers, on either system, and that one is drawn bold.
TEST_F(AlertWrapperTest, EscapeCancelsAndReturnTakesThePreferredButtonOnEverySystem)
{
    // The bold button and the one that was pressed are separate columns, because Escape answers 0
    // while the preferred "Yes" stays bold. Without a preference, Return takes index 1, the first
    // after "Cancel".
    struct Case {
        ui::Key key;
        int preferred;   // -1: none set
        int pressed;
        const char* bold;
    } cases[] = {
        {ui::Key::Escape, 2, 0, "Yes"},
        {ui::Key::Return, -1, 1, "No"},
        {ui::Key::Return, 2, 2, "Yes"},
    };
    for (const char* system : kSystems) {
        useDevice("ipad", system);
        for (const Case& c : cases) {
            recorder.log.clear();
            auto alert = MyCustomAlertView::make("Title", "Message", &recorder, "Cancel", {"No", "Yes"});
            alert->setTag(7);
            // The preference is set before presenting, so the dialog is built with it; a negative
            // entry skips the call and leaves the default.
            if (c.preferred >= 0) alert->setPreferredButtonIndex(c.preferred);
            alert->presentWithViewController(*root);
            driver->settle();
            alert.reset();
            // The list must hold exactly one title, so a second bold button fails as well as a
            // wrong one.
            EXPECT_EQ(driver->boldAlertButtons(), std::vector<std::string>{c.bold}) << system;
            EXPECT_TRUE(driver->pressKey({c.key})) << system;
            driver->settle();
            const std::string n = std::to_string(c.pressed);
            EXPECT_EQ(recorder.log, (std::vector<std::string>{"clicked 7:" + n, "dismissed 7:" + n})) << system;
        }
    }
}

TEST_F(AlertWrapperTest, ADelegateWithoutDismissalGetsOneMessageAndTheWrapperGoes)
{
    recorder.takesDismissal = false;
    for (const char* system : kSystems) {
        useDevice("iphone", system);
        recorder.log.clear();
        auto alert = show("Cancel", {"Rename"}, 11812, true);
        // The typed text has to reach the recorder through textFieldAtIndex during the click,
        // which shows that the field is still readable at that moment.
        EXPECT_TRUE(driver->typeInAlertField(0, "Road Trip")) << system;
        ASSERT_TRUE(driver->pressAlertButton("Rename")) << system;
        driver->settle();
        // With the dismissal refused there is a click and nothing more, yet the wrapper must still
        // be released; its lifetime cannot hang on sending the second message.
        EXPECT_EQ(recorder.log, std::vector<std::string>{"clicked 11812:1"}) << system;
        EXPECT_EQ(recorder.text, "Road Trip") << system;
        EXPECT_TRUE(alert.expired()) << system;
        EXPECT_EQ(driver->findByTitle("Message"), nullptr) << system;
    }
}

TEST_F(AlertWrapperTest, DismissingByCodeSendsOnlyTheDismissal)
{
    for (const char* system : kSystems) {
        useDevice("ipad", system);
        recorder.log.clear();
        auto weak = show("Cancel", {"Save"}, 11533);
        // A strong handle is needed to call the wrapper, and it must be dropped again before the
        // expiry check below, or the test itself would keep the alert alive.
        auto alert = weak.lock();
        ASSERT_TRUE(alert) << system;
        alert->dismissWithClickedButtonIndex(1, true);
        alert.reset();
        driver->settle();
        // The index passed in comes back as given, and no click is logged because no button was
        // pressed.
        EXPECT_EQ(recorder.log, std::vector<std::string>{"dismissed 11533:1"}) << system;
        EXPECT_TRUE(weak.expired()) << system;
        EXPECT_EQ(driver->findByTitle("Message"), nullptr) << system;
    }
}

TEST_F(AlertWrapperTest, InfoOnlyAlertShowsNoButtonsAndGoesWhenDismissed)
{
    // Button titles are passed on purpose: the count must still be 0 and "OK" must not be
    // pressable, so the class itself suppresses them.
    auto info = ui::AlertView::make<MyInfoOnlyAlertView>("", "Added to 2 playlists", std::weak_ptr<ui::AlertViewDelegate>{},
                                                        "OK", std::vector<std::string>{"More"});
    info->show();
    driver->settle();
    EXPECT_EQ(info->numberOfButtons(), 0);
    EXPECT_NE(driver->findByTitle("Added to 2 playlists"), nullptr);
    EXPECT_FALSE(driver->pressAlertButton("OK"));
    // No button can close this alert, so its owner has to do so by code.
    info->dismissWithClickedButtonIndex(0, false);
    driver->settle();
    EXPECT_EQ(driver->findByTitle("Added to 2 playlists"), nullptr);
}

} // namespace
