// Where keys go: the focused text field first, then what is in front
// (alerts and action sheets answer Escape, Return and Tab and hold back the
// rest but the media keys and Ctrl+Q; a popover closes on Escape; a dialog
// goes back a page or closes), then the program's own key handlers, and
// Ctrl+Q that none took asks the program to end.

#include "UiFixture.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

using ui::Key;

// Stands a handler of the program at the end of the route that takes every key it is given. A key
// that does not show up in programKeys was therefore taken, or held back, by something ahead of
// it.
class KeyRoutingTest : public RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // Returning true marks the key as taken. That is why the Ctrl+Q test drops this handler
        // first: a key taken here would never ask the program to end.
        program = ui::Application::shared().addKeyHandler([this](const ui::KeyEvent& key) {
            programKeys.push_back(key.key);
            return true;
        });
    }
    // Whether the program's own handler got the key.
    bool reachesProgram(ui::KeyEvent key)
    {
        // Forgets what earlier presses left, so the answer is about this press alone.
        programKeys.clear();
        driver->pressKey(key);
        // True only for exactly one delivery; a key handed over twice gives false. Modifiers and
        // character are not compared.
        return programKeys == std::vector<Key>{key.key};
    }
    std::vector<Key> programKeys;
    fnd::ObserverToken program;
};

// Refuses Return, which the field treats as the delegate having dealt with the key.
struct ReturnVeto : ui::TextFieldDelegate {
    bool textFieldShouldReturn(ui::TextField&) override { return false; }
};

TEST_F(KeyRoutingTest, AFocusedFieldKeepsTheKeysItEditsWithAndPassesTheRestOn)
{
    auto field = ui::View::make<ui::TextField>(gfx::Rect{100, 100, 300, 31});
    root->view()->addSubview(field);
    // Nothing focused: every key is the program's.
    for (Key k : {Key::Space, Key::Left, Key::Right, Key::Escape, Key::Return})
        EXPECT_TRUE(reachesProgram({k})) << int(k);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_FALSE(reachesProgram({Key::Space}));
    EXPECT_FALSE(reachesProgram({Key::Left}));
    // Control does not by itself send a key past the field: with Left it is still an editing key,
    // while Ctrl+Q below goes on to the program.
    EXPECT_FALSE(reachesProgram({Key::Left, ui::KeyModifierControl}));
    EXPECT_FALSE(reachesProgram({Key::Character, 0, 'q'}));
    EXPECT_TRUE(reachesProgram({Key::Character, ui::KeyModifierControl, 'q'}));
    EXPECT_TRUE(reachesProgram({Key::Escape}));
    EXPECT_TRUE(reachesProgram({Key::Tab}));
    EXPECT_TRUE(reachesProgram({Key::PlayPause}));
    EXPECT_TRUE(reachesProgram({Key::Return})) << "for the dialog around the field";
    ReturnVeto veto;
    // The delegate is given by plain address and veto is a local, so it is taken off again as soon
    // as the check is done.
    field->setDelegate(&veto);
    EXPECT_FALSE(reachesProgram({Key::Return})) << "the delegate acted on it";
    field->setDelegate(nullptr);
    // A field on a view put away (a tab not shown) has no say.
    root->view()->setAlpha(0);
    // The test does not take the focus from the field. An ancestor at alpha 0 is enough for Space
    // to pass it by and for typing to be refused.
    EXPECT_TRUE(reachesProgram({Key::Space}));
    EXPECT_FALSE(driver->type("x"));
    EXPECT_EQ(field->text(), "");
}

TEST_F(KeyRoutingTest, AFieldThatGoesAwayOnReturnIsStillThereWhenTheKeyPassesOn)
{
    // Counts the steps on from it that find it still there.
    struct Field : ui::TextField {
        using TextField::TextField;
        // Both pointers must be set before the field is used: nextResponder() and the destructor
        // write through them unchecked. They point at locals of the test, so the results can be
        // read after the field is gone.
        int* steps = nullptr;
        bool* destroyed = nullptr;
        ~Field() override { *destroyed = true; }
        ui::Responder* nextResponder() const override
        {
            ++*steps;
            return TextField::nextResponder();
        }
    };
    int steps = 0;
    bool destroyed = false;
    auto field = ui::View::make<Field>(gfx::Rect{100, 100, 300, 31});
    field->steps = &steps;
    field->destroyed = &destroyed;
    // Return runs this in the middle of the key's handling, and it takes the field out of the view
    // that owns it. Unless the code routing the key holds a reference of its own, the field dies
    // before the key has moved on.
    field->addAction([](ui::Control& sender, const ui::Event*) { sender.removeFromSuperview(); },
                     ui::ControlEventEditingDidEndOnExit);
    root->view()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    field.reset();  // the window's views hold the only reference
    // Taking the focus may have walked the chain already; only steps made for the key are to
    // count.
    steps = 0;
    EXPECT_TRUE(reachesProgram({Key::Return}));
    // The key asked the field once for its next responder, and that was after or during its
    // removal, with the object still alive.
    EXPECT_EQ(steps, 1);
    // The hold lasts no longer than the key: once it is dealt with, the field is let go.
    EXPECT_TRUE(destroyed);
}

TEST_F(KeyRoutingTest, EscapeCancelsAndReturnConfirmsEveryKindOfAlert)
{
    std::string pressed;
    // Every button does nothing but note its title, so pressed tells which one a key chose.
    auto action = [&](const char* title, ui::AlertActionStyle style) {
        return ui::AlertAction::make(title, style, [&pressed](ui::AlertAction& a) { pressed = a.title(); });
    };
    // Gives back a function that builds a new alert on each call, as a case is shown once per key.
    // The actions are copied into it because the list passed in is gone by then; the action
    // objects themselves are shared by both alerts.
    auto controller = [&](std::vector<std::shared_ptr<ui::AlertAction>> actions, int preferred = -1) {
        return [&, actions, preferred] {
            auto alert = ui::AlertController::make("Title", "", ui::AlertControllerStyle::Alert);
            for (auto& a : actions) alert->addAction(a);
            // An index into actions; -1 leaves the alert without a preferred one.
            if (preferred >= 0) alert->setPreferredAction(actions[size_t(preferred)]);
            root->presentViewController(alert, false);
        };
    };
    // Older alerts report an index and not a title. titles must therefore list the buttons in the
    // index order of the alert being shown.
    struct ViewRecorder : ui::AlertViewDelegate, ui::ActionSheetDelegate {
        std::string* pressed;
        std::vector<std::string> titles;
        void alertViewClickedButtonAtIndex(ui::AlertView&, int i) override { *pressed = titles[size_t(i)]; }
        void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int i) override { *pressed = titles[size_t(i)]; }
    };
    auto recorder = std::make_shared<ViewRecorder>();
    recorder->pressed = &pressed;
    auto alertView = [&](std::string cancel, std::vector<std::string> others) {
        return [&, cancel, others] {
            // Set when the alert is shown and not when the table is built, since all cases share
            // one recorder. Cancel comes first if there is one: with Cancel, Save and Delete,
            // index 1 is "Save".
            recorder->titles = others;
            if (!cancel.empty()) recorder->titles.insert(recorder->titles.begin(), cancel);
            ui::AlertView::make("Title", "", recorder, cancel, others)->show();
        };
    };
    using AS = ui::AlertActionStyle;
    // The rows spell out the choice. Return needs a single default or a preferred action, so two
    // plain defaults leave it with nothing. A lone plain button answers both keys, but a lone
    // destructive one answers neither and has to be pressed by hand.
    struct Case {
        const char* what;
        std::function<void()> show;
        const char* onEscape;  // "" when Escape presses nothing
        const char* onReturn;
    } cases[] = {
        {"alert view: cancel and the first other", alertView("Cancel", {"Save", "Delete"}), "Cancel", "Save"},
        {"alert view of one button", alertView("OK", {}), "OK", "OK"},
        {"alert view without cancel", alertView("", {"Yes", "No"}), "", "Yes"},
        {"controller: cancel and its only default", controller({action("Cancel", AS::Cancel), action("Create", AS::Default)}),
         "Cancel", "Create"},
        {"controller: two defaults leave Return alone",
         controller({action("Cancel", AS::Cancel), action("OK", AS::Default), action("Use file name", AS::Default)}),
         "Cancel", ""},
        {"controller: the preferred action",
         controller({action("Cancel", AS::Cancel), action("OK", AS::Default), action("Use file name", AS::Default)}, 1),
         "Cancel", "OK"},
        {"controller of one plain action", controller({action("OK", AS::Default)}), "OK", "OK"},
        {"controller of one destructive action", controller({action("Erase", AS::Destructive)}), "", ""},
        {"action sheet: cancel, no default", [&] {
             // Here the cancel button comes after the others, the reverse of the alert view, so
             // the titles are listed by hand in that order.
             recorder->titles = {"Rename", "Cancel"};
             std::make_shared<ui::ActionSheet>("Song", recorder, "Cancel", "", std::vector<std::string>{"Rename"})
                 ->showInView(*root->view());
         }, "Cancel", ""},
    };
    // Shows every case afresh for each key, as a key that answers an alert also closes it.
    for (const Case& c : cases)
        for (Key key : {Key::Escape, Key::Return}) {
            SCOPED_TRACE(std::string(c.what) + (key == Key::Escape ? " / Escape" : " / Return"));
            // Also wipes the title left by the tap that closed an unanswered alert in the round
            // before.
            pressed.clear();
            c.show();
            driver->settle();
            const std::string expected = key == Key::Escape ? c.onEscape : c.onReturn;
            // Holds for the rows with an empty answer too: the key presses nothing and still does
            // not get past the alert.
            EXPECT_FALSE(reachesProgram({key})) << "an alert takes its keys";
            EXPECT_EQ(pressed, expected);
            // The three kinds of alert have different view classes but share AlertSurface, so
            // whichever is found can be handled alike below.
            auto* front = dynamic_cast<ui::AlertSurface*>(driver->findByClass("AlertControllerView"));
            if (!front) front = dynamic_cast<ui::AlertSurface*>(driver->findByClass("AlertView"));
            if (!front) front = dynamic_cast<ui::AlertSurface*>(driver->findByClass("ActionSheet"));
            // An alert still in front is right only when the key was to press nothing.
            EXPECT_EQ(front != nullptr, expected.empty()) << "gone once answered";
            // Closes what the key left open, by its first button, so that it does not stand in
            // front of the next round.
            if (front) driver->tapView(*front->alertButtons().front());
        }
}

TEST_F(KeyRoutingTest, AnAlertHoldsBackTheKeysBehindItButTheMediaKeys)
{
    auto field = ui::View::make<ui::TextField>(gfx::Rect{100, 100, 300, 31});
    root->view()->addSubview(field);
    // Focused before the alert comes, so a key held back below is one this field would otherwise
    // have taken.
    ASSERT_TRUE(field->becomeFirstResponder());
    auto alert = ui::AlertController::make("Save edits?", "", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("No", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::make("Yes", ui::AlertActionStyle::Default));
    root->presentViewController(alert, false);
    driver->settle();
    EXPECT_FALSE(reachesProgram({Key::Space}));
    EXPECT_FALSE(reachesProgram({Key::Left, ui::KeyModifierControl}));
    EXPECT_TRUE(reachesProgram({Key::NextTrack}));
    EXPECT_FALSE(driver->type("x")) << "nothing types into the field behind the alert";
    EXPECT_EQ(field->text(), "");
    // The last value marks the key as a repeat from being held down. The alert ignores it but
    // keeps it from the program, so a key held since before the alert appeared cannot answer it.
    EXPECT_FALSE(reachesProgram({Key::Escape, 0, 0, true})) << "a held Escape answers no alert";
    EXPECT_EQ(root->presentedViewController(), alert);
    driver->pressKey({Key::Escape});
    EXPECT_EQ(root->presentedViewController(), nullptr);
    // The field has the keys again once the alert is gone, with no new call to focus it.
    EXPECT_TRUE(driver->type("x"));
    EXPECT_EQ(field->text(), "x");
}

// Keeps the reply to a request to end for the test to give.
struct AskedToEnd : ui::ApplicationDelegate {
    int asked = 0;
    std::function<void(bool)> reply;
    void applicationShouldTerminate(ui::Application&, std::function<void(bool)> r) override
    {
        ++asked;
        // Only the latest reply is kept; the test calls it later, as a program would after asking
        // its user.
        reply = std::move(r);
    }
};

TEST_F(KeyRoutingTest, CtrlQThatNothingTakesAsksTheProgramToEndAnAlertInFrontToo)
{
    // What went wrong, 0 for nothing.
    auto run = [&] {
        // Takes out the fixture's handler, which would otherwise take Ctrl+Q.
        program.reset();
        auto& app = ui::Application::shared();
        auto delegate = std::make_shared<AskedToEnd>();
        app.setDelegate(delegate);
        const ui::KeyEvent ctrlQ{Key::Character, ui::KeyModifierControl, 'q'};
        auto field = ui::View::make<ui::TextField>(gfx::Rect{100, 100, 300, 31});
        root->view()->addSubview(field);
        if (!field->becomeFirstResponder()) return 1;
        // Two things are needed: the press counts as taken, and the delegate was asked exactly
        // once.
        if (!driver->pressKey(ctrlQ) || delegate->asked != 1) return 2;  // past the field
        // A refusal must leave the program running and able to ask again, which the second Ctrl+Q
        // depends on.
        delegate->reply(false);
        driver->pressKey({Key::Character, ui::KeyModifierControl | ui::KeyModifierShift, 'q'});
        if (delegate->asked != 1) return 3;  // Ctrl+Shift+Q is another key
        auto alert = ui::AlertController::make("Save edits?", "", ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::make("No", ui::AlertActionStyle::Cancel));
        // The alert holds back other keys, so this shows that Ctrl+Q gets through it to the same
        // question.
        root->presentViewController(alert, false);
        driver->settle();
        // As the window's close button asks with an alert shown.
        if (!driver->pressKey(ctrlQ) || delegate->asked != 2) return 4;
        delegate->reply(true);
        return app.isTerminating() ? 0 : 5;
    };
    // In a process of its own: the application ends once per process, and an earlier test may have ended it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit leaves at once with the code from run(), without destructors or exit handlers that
    // could change the outcome.
    EXPECT_EXIT(std::_Exit(run()), ::testing::ExitedWithCode(0), "");
}

TEST_F(KeyRoutingTest, TabMovesBetweenAnAlertsFieldsAndReturnAnswersFromAny)
{
    std::vector<std::string> answered;
    auto alert = ui::AlertController::make("WebDAV Server", "", ui::AlertControllerStyle::Alert);
    for (const char* placeholder : {"Server address", "User name", "Password"})
        alert->addTextField([placeholder](ui::TextField& f) { f.setPlaceholder(placeholder); });
    alert->textFields()[2]->setSecureTextEntry(true);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel));
    // Reads the fields when pressed and not when added, so it collects what was typed in the
    // meantime, in the order the fields were added.
    alert->addAction(ui::AlertAction::make("Sign In", ui::AlertActionStyle::Default, [&](ui::AlertAction&) {
        for (auto* f : alert->textFields()) answered.push_back(f->text());
    }));
    root->presentViewController(alert, false);
    driver->settle();
    auto fields = alert->textFields();
    // Showing the alert focused its first field; the test has not asked for it.
    ASSERT_TRUE(fields[0]->isFirstResponder());
    driver->type("https://dav.example");
    // Tab is the alert's own key: it moves the focus and does not reach the program.
    EXPECT_FALSE(reachesProgram({Key::Tab}));
    EXPECT_TRUE(fields[1]->isFirstResponder());
    driver->type("ann");
    driver->pressKey({Key::Tab});
    driver->type("secret");
    driver->pressKey({Key::Tab});
    EXPECT_TRUE(fields[0]->isFirstResponder()) << "round to the first";
    // Backwards it wraps as well: from the first field to the third, then to the second.
    driver->pressKey({Key::Tab, ui::KeyModifierShift});
    driver->pressKey({Key::Tab, ui::KeyModifierShift});
    ASSERT_TRUE(fields[1]->isFirstResponder());
    // The three characters of "ann". Because they are selected, typing "bob" replaces them; with a
    // bare caret the answer would hold both names.
    EXPECT_EQ(fields[1]->selectionLength(), 3u) << "the text of a field reached by Tab is selected";
    driver->type("bob");
    // Pressed in the second field, not the last: Return presses the default button from there too
    // and does not move on a field.
    driver->pressKey({Key::Return});
    EXPECT_EQ(answered, (std::vector<std::string>{"https://dav.example", "bob", "secret"}));
}

TEST_F(KeyRoutingTest, AFieldFilledBeforeItsAlertShowsShowsItsTextWithTheCaretAtTheEnd)
{
    auto alert = ui::AlertController::make("Rename file", "Enter a new file name.", ui::AlertControllerStyle::Alert);
    alert->addTextField();
    ASSERT_EQ(alert->textFields().size(), 1u) << "the field is there before the alert shows";
    // Set before the alert has been presented, so showing it must neither lose the text nor put
    // the caret back at the start.
    alert->textFields()[0]->setText("Moon River");
    alert->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::Default));
    root->presentViewController(alert, false);
    driver->settle();
    auto* field = alert->textFields()[0];
    EXPECT_EQ(field->text(), "Moon River");
    EXPECT_TRUE(field->isFirstResponder());
    // Size 10 for "Moon River". Unlike a field reached by Tab, where typing replaces the text,
    // this one is added to, as the "!" shows.
    EXPECT_EQ(field->caretPosition(), field->text().size());
    driver->type("!");
    EXPECT_EQ(field->text(), "Moon River!");
}

TEST_F(KeyRoutingTest, KeysTypedWhileAQuestionFadesInGoIntoItsField)
{
    // With instant animations there would be no fade to type into. The alert is also presented
    // animated for this.
    ui::SetAnimationsInstant(false);
    auto alert = ui::AlertController::make("New Folder", "", ui::AlertControllerStyle::Alert);
    alert->addTextField();
    alert->addAction(ui::AlertAction::make("Create", ui::AlertActionStyle::Default));
    root->presentViewController(alert, true);
    // No time passes between presenting and typing, so the field must have the focus from the
    // start of the fade.
    driver->type("Songs");
    // Checked only after the fade has had time to run, so its end must not drop the text or the
    // focus either.
    driver->advanceMs(400);
    EXPECT_EQ(alert->textFields()[0]->text(), "Songs");
    EXPECT_TRUE(alert->textFields()[0]->isFirstResponder());
}

// Lets the test choose the answer and counts the closings that are reported.
struct PopoverAnswers : ui::PopoverControllerDelegate {
    bool allow = true;
    int dismissed = 0;
    bool popoverControllerShouldDismissPopover(ui::PopoverController&) override { return allow; }
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { ++dismissed; }
};

TEST_F(KeyRoutingTest, EscapeClosesAPopoverAsATapOutsideWould)
{
    auto content = ui::ViewController::make();
    content->setPreferredContentSize({300, 200});
    auto popover = std::make_shared<ui::PopoverController>(content);
    auto delegate = std::make_shared<PopoverAnswers>();
    popover->setDelegate(delegate);
    popover->presentPopoverFromRect({500, 300, 40, 40}, *root->view(), ui::PopoverArrowAny, false);
    driver->settle();
    delegate->allow = false;
    // The popover takes Escape even when its delegate refuses to close, so a refusal does not turn
    // into a key for the program.
    EXPECT_FALSE(reachesProgram({Key::Escape}));
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_TRUE(reachesProgram({Key::Space})) << "a popover is no dialog";
    delegate->allow = true;
    driver->pressKey({Key::Escape});
    EXPECT_FALSE(popover->isPopoverVisible());
    // Escape reports the closing to the delegate, as a tap outside does; the refused try added
    // nothing.
    EXPECT_EQ(delegate->dismissed, 1);
    // With the popover gone nothing in front wants Escape any more.
    EXPECT_TRUE(reachesProgram({Key::Escape}));
}

TEST_F(KeyRoutingTest, EscapeInADialogGoesBackAPageThenPressesCancelElseDone)
{
    std::vector<std::string> pressed;
    // Builds a page with the given buttons on the right of its bar. Pressing one only notes its
    // title and closes nothing, so the same dialog can be asked again and again.
    auto page = [&](std::vector<ui::BarButtonSystemItem> items) {
        auto vc = ui::ViewController::make();
        std::vector<ui::BarButtonItemRef> right;
        for (auto item : items)
            right.push_back(ui::BarButtonItem::system(item, [&pressed](ui::BarButtonItem& b) { pressed.push_back(b.displayTitle()); }));
        vc->navigationItem().setRightBarButtonItems(right);
        return vc;
    };
    // Done is listed before Cancel, so the "Cancel" found below comes from its kind and not from
    // its place.
    auto nav = ui::ViewController::make<ui::NavigationController>(page({ui::BarButtonSystemItem::Done, ui::BarButtonSystemItem::Cancel}));
    nav->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    root->presentViewController(nav, false);
    nav->pushViewController(page({ui::BarButtonSystemItem::Done}), false);
    driver->settle();
    // The page on top has a Done button, but going back wins: one page is left and nothing was
    // pressed.
    EXPECT_FALSE(reachesProgram({Key::Escape}));
    EXPECT_EQ(nav->viewControllers().size(), 1u) << "back a page first";
    EXPECT_TRUE(pressed.empty());
    driver->pressKey({Key::Escape, ui::KeyModifierControl});
    EXPECT_TRUE(pressed.empty()) << "only Escape alone";
    // Now on the first page, with nothing to go back to, so Escape turns to the buttons.
    EXPECT_FALSE(reachesProgram({Key::Escape}));
    EXPECT_EQ(pressed, std::vector<std::string>{"Cancel"});

    auto& item = nav->topViewController()->navigationItem();
    // The page is made only for its buttons. They replace both of the old ones, leaving Done as
    // the only way out.
    item.setRightBarButtonItems(page({ui::BarButtonSystemItem::Done})->navigationItem().rightBarButtonItems());
    driver->settle();
    EXPECT_FALSE(reachesProgram({Key::Escape}));
    EXPECT_EQ(pressed, (std::vector<std::string>{"Cancel", "Done"}));
    // No page to go back to and no button to press: the dialog then lets Escape through.
    item.setRightBarButtonItems({});
    driver->settle();
    EXPECT_TRUE(reachesProgram({Key::Escape})) << "a dialog with no way out leaves Escape to the program";
    EXPECT_TRUE(reachesProgram({Key::Space})) << "a dialog holds back no other key";
}

TEST_F(KeyRoutingTest, ASheetStandsInFrontOfWhatIsBehindItForKeys)
{
    struct Cancels : ui::SearchBarDelegate {
        int count = 0;
        void searchBarCancelButtonClicked(ui::SearchBar&) override { ++count; }
    } cancels;
    auto search = ui::View::make<ui::SearchBar>(gfx::Rect{0, 0, 1024, 44});
    search->setShowsCancelButton(true);
    search->setDelegate(&cancels);
    root->view()->addSubview(search);
    search->setText("ab");
    // The search has text, a cancel button and the focus, so a key that leaked through the sheet
    // would change its text or count a cancel.
    ASSERT_TRUE(search->becomeFirstResponder());
    auto popover = std::make_shared<ui::PopoverController>(ui::ViewController::make());
    popover->presentPopoverFromRect({500, 300, 40, 40}, *root->view(), ui::PopoverArrowAny, false);
    // A form sheet leaves what presents it in the window, behind the dimming.
    auto sheet = ui::ViewController::make();
    sheet->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    root->presentViewController(sheet, false);
    driver->settle();
    // The search is still in the window. What keeps keys from it must be the sheet in front, not
    // its having been taken out.
    ASSERT_TRUE(root->view()->window());
    EXPECT_FALSE(driver->type("x")) << "nothing types into the search behind the sheet";
    EXPECT_TRUE(reachesProgram({Key::Backspace}));
    EXPECT_TRUE(reachesProgram({Key::Escape}));
    // Pressed twice because two things behind the sheet could answer, the popover and the search.
    // The checks below find both untouched.
    EXPECT_TRUE(reachesProgram({Key::Escape}));
    EXPECT_EQ(search->text(), "ab");
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(cancels.count, 0);
    // What the sheet shows in front of itself has the keys.
    auto inFront = ui::ViewController::make();
    inFront->setPreferredContentSize({300, 100});
    auto name = ui::View::make<ui::TextField>(gfx::Rect{10, 10, 280, 31});
    inFront->view()->addSubview(name);
    // Presented from the sheet's own view, which puts it in front of the sheet, unlike the first
    // popover, presented from the root view behind it.
    auto sheetPopover = std::make_shared<ui::PopoverController>(inFront);
    sheetPopover->presentPopoverFromRect({100, 100, 40, 40}, *sheet->view(), ui::PopoverArrowAny, false);
    driver->settle();
    ASSERT_TRUE(name->becomeFirstResponder());
    EXPECT_TRUE(driver->type("y"));
    EXPECT_EQ(name->text(), "y");
    sheetPopover->dismissPopoverAnimated(false);
    // The search can be made first responder while the sheet is still up; keys reach it only after
    // the sheet has gone.
    ASSERT_TRUE(search->becomeFirstResponder());

    sheet->dismissViewController(false);
    driver->settle();
    EXPECT_TRUE(driver->type("c")) << "the search has the keys again";
    // "ab" with the new "c". The "x" typed behind the sheet is not in it.
    EXPECT_EQ(search->text(), "abc");
    // The popover behind the sheet is now in front again and takes Escape. It has no delegate, so
    // it closes without asking.
    EXPECT_FALSE(reachesProgram({Key::Escape}));
    EXPECT_FALSE(popover->isPopoverVisible());
}

} // namespace
