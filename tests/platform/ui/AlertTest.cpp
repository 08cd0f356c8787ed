// Every kind of alert delivers the pressed button and the typed text.

#include "UiFixture.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <utility>

namespace {

// Serves both of the older alert kinds and writes each callback as a word with its button index,
// so that one joined string shows which calls came and in what order. An action sheet's log has no
// "will" entry, because only the alert view's is recorded.
struct AlertRecorder : ui::AlertViewDelegate, ui::ActionSheetDelegate {
    Log log;
    std::string fieldText;
    void alertViewClickedButtonAtIndex(ui::AlertView& a, int i) override
    {
        log.add("clicked" + std::to_string(i));
        // Read during the click, before the callbacks for the dismissal. An alert without a text
        // field gives null, and fieldText then keeps its old value.
        if (auto* f = a.textFieldAtIndex(0)) fieldText = f->text();
    }
    void alertViewWillDismissWithButtonIndex(ui::AlertView&, int i) override { log.add("will" + std::to_string(i)); }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int i) override { log.add("did" + std::to_string(i)); }
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int i) override { log.add("clicked" + std::to_string(i)); }
    void actionSheetDidDismissWithButtonIndex(ui::ActionSheet&, int i) override { log.add("did" + std::to_string(i)); }
};

class AlertTest : public RootFixture {
protected:
    // The base fixture comes first. Each test gets a new recorder with an empty log.
    void SetUp() override
    {
        RootFixture::SetUp();
        recorder = std::make_shared<AlertRecorder>();
    }
    std::shared_ptr<AlertRecorder> recorder;
};

TEST_F(AlertTest, AlertViewIndexesPressesAndTextInput)
{
    struct Case {
        const char* press;
        int index;
    } cases[] = {{"Cancel", 0}, {"Save", 1}, {"Delete", 2}};
    for (auto& c : cases) {
        // The recorder is shared by the three cases, so the log starts again for each.
        recorder->log.lines.clear();
        auto alert = ui::AlertView::make("Rename", "New name:", recorder, "Cancel", std::vector<std::string>{"Save"});
        // The added button goes after the ones given to make: Cancel is 0, Save 1 and Delete 2.
        // The table above relies on this order.
        EXPECT_EQ(alert->addButtonWithTitle("Delete"), 2);
        alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
        alert->show();
        driver->settle();
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->cancelButtonIndex(), 0);
        EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
        EXPECT_TRUE(driver->type("Song 2"));  // the field is first responder when shown
        EXPECT_TRUE(driver->pressAlertButton(c.press)) << c.press;
        // Pins the order as well as the index: the click, then the dismissal about to happen, then
        // the dismissal done.
        EXPECT_EQ(recorder->log.joined(), "clicked" + std::to_string(c.index) + " will" + std::to_string(c.index) +
                                              " did" + std::to_string(c.index));
        EXPECT_EQ(recorder->fieldText, "Song 2");
        EXPECT_FALSE(alert->isVisible());
        // Being invisible is not enough. The alert's view must also have left the view tree.
        EXPECT_EQ(driver->findByClass("AlertView"), nullptr);
    }
    // By index, and dismissed by code without a click.
    auto alert = ui::AlertView::make("Busy", "", recorder);
    alert->show();
    driver->settle();
    EXPECT_EQ(alert->numberOfButtons(), 0);
    // With no buttons, index 0 presses nothing and the driver says so.
    EXPECT_FALSE(driver->pressAlertButton(0));
    recorder->log.lines.clear();
    alert->dismissWithClickedButtonIndex(0, false);
    // Dismissal by code reports its beginning and end with the index it was given, but no click.
    EXPECT_EQ(recorder->log.joined(), "will0 did0");
}

// The subclasses of the program find the buttons among the alert's own subviews.
class InfoOnlyAlert : public ui::AlertView {
public:
    using AlertView::AlertView;
    // Hides its buttons and shortens the box by one of them, once.
    void layoutSubviews() override
    {
        // The base class lays the buttons out first, so that they can be found and measured below.
        AlertView::layoutSubviews();
        // Counted afresh on each pass, so repeated layouts do not add up.
        seen = 0;
        bool newlyHidden = false;
        float h = 0;
        for (auto& s : subviews())
            if (indexOfButton(s.get()) >= 0) {
                ++seen;
                // Only a button that still showed counts as newly hidden. On a later pass the
                // buttons have alpha 0 already, and the flag stays false.
                newlyHidden |= s->alpha() != 0;
                s->setAlpha(0);
                h = s->bounds().height();
            }
        // Without this return the box would lose another button's height on every layout pass.
        if (!newlyHidden) return;
        gfx::Rect b = bounds();
        // Keeps the origin and the width and takes off the height of the last button found.
        setBounds({b.origin, {b.width(), b.height() - h}});
    }
    int seen = 0;
};

TEST_F(AlertTest, AlertViewSubclassSeesItsButtonsInLayout)
{
    // Runs under two system versions, since the subclass must find its buttons in the alert under
    // either.
    for (const char* version : {"6.1", "9.3"}) {
        ui::Device::current().setSystemVersion(version);
        // The empty weak pointer means that this alert has no delegate.
        auto alert = ui::AlertView::make<InfoOnlyAlert>("Info", "Text", std::weak_ptr<ui::AlertViewDelegate>{}, "OK",
                                                        std::vector<std::string>{"More"});
        alert->show();
        driver->settle();
        // Both buttons, OK and More, were among the subviews in the last layout pass.
        EXPECT_EQ(alert->seen, 2) << version;
        float shortened = alert->bounds().height();
        // Asks for one more layout after the box has been shortened. The height must come out the
        // same, which the early return in layoutSubviews provides for.
        alert->setNeedsLayout();
        driver->settle();
        driver->settle();
        EXPECT_EQ(alert->bounds().height(), shortened) << version;  // its own shape stays
        // Taken down so that the next version starts with no alert on screen.
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(AlertTest, AlertControllerRunsTheHandlerAfterItHasGoneWithTheFieldText)
{
    std::string pressed, text;
    bool goneWhenHandled = false;
    auto alert = ui::AlertController::make("New playlist", "Name it", ui::AlertControllerStyle::Alert);
    alert->addTextField([](ui::TextField& f) { f.setPlaceholder("Name"); });
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel,
                                           [&](ui::AlertAction& a) { pressed = a.title(); }));
    alert->addAction(ui::AlertAction::make("Create", ui::AlertActionStyle::Default, [&](ui::AlertAction& a) {
        pressed = a.title();
        // The field is read only in the handler, so its text has to survive the alert's dismissal.
        text = alert->textFields().front()->text();
        // Noted inside the handler, since a check after the press could not tell whether the alert
        // went before or after it ran.
        goneWhenHandled = root->presentedViewController() == nullptr;
    }));
    root->presentViewController(alert, true);
    driver->settle();
    // Two buttons: cancel on the left, whatever the order of the actions.
    auto buttons = dynamic_cast<ui::AlertSurface*>(driver->findByClass("AlertControllerView"))->alertButtons();
    // The two buttons are indexed next, so a wrong count stops the test here.
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_LT(buttons[0]->frame().x(), buttons[1]->frame().x());
    EXPECT_TRUE(driver->typeInAlertField(0, "Party"));
    EXPECT_TRUE(driver->pressAlertButton("Create"));
    EXPECT_EQ(pressed, "Create");
    EXPECT_EQ(text, "Party");
    EXPECT_TRUE(goneWhenHandled);
    EXPECT_EQ(driver->findByClass("AlertControllerView"), nullptr);
}

TEST_F(AlertTest, ActionsAddedAfterTheViewLoadedStillShow)
{
    std::string pressed;
    auto alert = ui::AlertController::make("Export", "", ui::AlertControllerStyle::Alert);
    // Asking for the view loads it before any field or action exists. Everything added below
    // therefore has to reach a view that is already built.
    alert->view()->setTintColor(gfx::Color::rgba(1, 0, 0));
    alert->addTextField();
    alert->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::Default,
                                           [&](ui::AlertAction& a) { pressed = a.title(); }));
    // Text set between two additions. The action added next must not rebuild the field and lose
    // it.
    alert->textFields().front()->setText("kept");
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel));
    EXPECT_EQ(alert->textFields().front()->text(), "kept");
    root->presentViewController(alert, false);
    driver->settle();
    // OK was added after the view loaded, so pressing it shows that the late button is both
    // present and wired to its handler.
    EXPECT_TRUE(driver->pressAlertButton("OK"));
    EXPECT_EQ(pressed, "OK");
}

// The bold button is the one Return presses, as a desktop dialog shows its
// default button; where Return presses nothing (two equal choices, a sheet)
// the cancel button stays bold. Preferring one after the alert shows restyles it.
TEST_F(AlertTest, AnAlertThatPrefersAButtonDrawsThatOneBoldAndItsCancelPlain)
{
    std::string pressed;
    // Keeps the title and not the index, so alert views and controllers can be checked against the
    // same strings.
    struct ViewRecorder : ui::AlertViewDelegate {
        std::string* pressed;
        void alertViewClickedButtonAtIndex(ui::AlertView& a, int i) override { *pressed = a.buttonTitleAtIndex(i); }
    };
    auto viewRecorder = std::make_shared<ViewRecorder>();
    viewRecorder->pressed = &pressed;
    // Button indexes are Cancel 0, No 1 and Yes 2, and -1 stands for no preference. With
    // afterShown the alert is settled first, so the preference has to restyle buttons that are
    // already drawn.
    auto alertView = [&](int preferred, bool afterShown) {
        auto alert = ui::AlertView::make("Title", "", viewRecorder, "Cancel", std::vector<std::string>{"No", "Yes"});
        if (!afterShown) alert->setPreferredButtonIndex(preferred);
        alert->show();
        driver->settle();
        if (afterShown) alert->setPreferredButtonIndex(preferred);
    };
    auto controller = [&](ui::AlertControllerStyle style, int preferred, bool afterShown) {
        auto alert = ui::AlertController::make("Title", "", style);
        std::vector<std::shared_ptr<ui::AlertAction>> actions;
        // The actions are added in the same order as the alert view's titles, so index 2 means Yes
        // in both helpers. The first entry spells out std::pair, from which the type of the other
        // two follows.
        for (auto [title, kind] : {std::pair{"Cancel", ui::AlertActionStyle::Cancel}, {"No", ui::AlertActionStyle::Default},
                                   {"Yes", ui::AlertActionStyle::Default}}) {
            actions.push_back(ui::AlertAction::make(title, kind, [&pressed](ui::AlertAction& a) { pressed = a.title(); }));
            alert->addAction(actions.back());
        }
        auto prefer = [&] {
            // With a negative index no preferred action is set at all, which leaves the controller
            // to its own default.
            if (preferred >= 0) alert->setPreferredAction(actions[size_t(preferred)]);
        };
        if (!afterShown) prefer();
        root->presentViewController(alert, false);
        driver->settle();
        if (afterShown) prefer();
    };
    // "Clear list?": Return presses its only choice without being told to prefer it.
    auto oneChoice = [&] {
        auto alert = ui::AlertController::make("Title", "", ui::AlertControllerStyle::Alert);
        alert->addAction(ui::AlertAction::make("OK", ui::AlertActionStyle::Default, [&pressed](ui::AlertAction& a) { pressed = a.title(); }));
        // Cancel has no handler here, so if Return pressed it, pressed would stay empty and the
        // case would fail.
        alert->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel));
        root->presentViewController(alert, false);
        driver->settle();
    };
    using Style = ui::AlertControllerStyle;
    struct Case {
        const char* what;
        std::function<void()> show;
        // The complete list of bold titles, so a second bold button fails the case just as a wrong
        // one does.
        std::vector<std::string> bold;
        const char* onReturn;  // "" when Return presses nothing
    } cases[] = {
        {"alert view", [&] { alertView(-1, false); }, {"No"}, "No"},
        {"alert view preferring Yes", [&] { alertView(2, false); }, {"Yes"}, "Yes"},
        {"alert view preferring Yes once shown", [&] { alertView(2, true); }, {"Yes"}, "Yes"},
        {"controller", [&] { controller(Style::Alert, -1, false); }, {"Cancel"}, ""},
        {"controller of one choice and a cancel", [&] { oneChoice(); }, {"OK"}, "OK"},
        {"controller preferring Yes", [&] { controller(Style::Alert, 2, false); }, {"Yes"}, "Yes"},
        {"controller preferring No once shown", [&] { controller(Style::Alert, 1, true); }, {"No"}, "No"},
        {"action sheet with a preferred action", [&] { controller(Style::ActionSheet, 2, false); }, {"Cancel"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases write to the same string, so an earlier press must not be taken for this
        // one's.
        pressed.clear();
        c.show();
        driver->settle();
        EXPECT_EQ(driver->boldAlertButtons(), c.bold);
        driver->pressKey({ui::Key::Return});
        driver->settle();
        EXPECT_EQ(pressed, c.onReturn);
        // Where Return pressed nothing the alert is still up. It has to be closed here, or it
        // would be in the way of the next case.
        if (pressed.empty()) ASSERT_TRUE(driver->pressAlertButton("Cancel"));
    }
}

TEST_F(AlertTest, PadActionSheetsShowBesideTheirSourceAndATapOutsideCancels)
{
    // Spans x from 600 to 640 and y from 300 to 340. The position checks below follow from these
    // numbers.
    auto anchor = ui::View::make(gfx::Rect{600, 300, 40, 40});
    root->view()->addSubview(anchor);
    std::string pressed;
    auto sheet = ui::AlertController::make("", "", ui::AlertControllerStyle::ActionSheet);
    sheet->addAction(ui::AlertAction::make("Email", ui::AlertActionStyle::Default,
                                           [&](ui::AlertAction& a) { pressed = a.title(); }));
    sheet->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel,
                                           [&](ui::AlertAction& a) { pressed = a.title(); }));
    sheet->popoverPresentationController().sourceView = anchor;
    // The rectangle is in the source view's own coordinates, so its bounds stand for the whole
    // anchor.
    sheet->popoverPresentationController().sourceRect = anchor->bounds();
    root->presentViewController(sheet, false);
    driver->settle();
    auto* box = driver->findByClass("AlertControllerView");
    ASSERT_TRUE(box);
    gfx::Rect f = box->frame();
    // The middle of the anchor: 600 + 40 / 2 = 620.
    EXPECT_NEAR(f.midX(), 620, 1);
    EXPECT_GE(f.minY(), 340);  // below the anchor
    // Over the screen it stands on, nothing of that shows through the box.
    root->view()->setBackgroundColor(gfx::Color::black());
    driver->settle();
    // A point just inside the box's upper left corner, 20 across and 6 down.
    const gfx::Color inside = window->surface().makeImage()->pixelColor(int(f.x() + 20), int(f.y() + 6));
    // Against black, a box that let even a little through would come out darker than this narrow
    // tolerance allows.
    EXPECT_NEAR(inside.red(), 0.97f, 0.005f);
    // The pad sheet shows no Cancel button, yet the action is not lost: the tap outside runs its
    // handler.
    EXPECT_EQ(driver->findByTitle("Cancel"), nullptr);
    driver->tap({100, 100});
    EXPECT_EQ(pressed, "Cancel");
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // The older action sheet: destructive first, cancel last; on the iPad a tap outside cancels too.
    auto old = std::make_shared<ui::ActionSheet>("Song", recorder, "Cancel", "Delete",
                                                 std::vector<std::string>{"Rename", "Share"});
    // The order is Delete 0, Rename 1, Share 2, Cancel 3, whatever the order of the constructor's
    // arguments. The press on Share below is therefore logged with index 2.
    EXPECT_EQ(old->destructiveButtonIndex(), 0);
    EXPECT_EQ(old->cancelButtonIndex(), 3);
    old->showFromRect(anchor->bounds(), *anchor, false);
    driver->settle();
    EXPECT_TRUE(driver->pressAlertButton("Share"));
    EXPECT_EQ(recorder->log.joined(), "clicked2 did2");
    // The recorder serves both sheets, so the first one's entries are cleared.
    recorder->log.lines.clear();
    old = std::make_shared<ui::ActionSheet>("Song", recorder, "Cancel", "", std::vector<std::string>{"Rename"});
    old->showFromRect(anchor->bounds(), *anchor, false);
    driver->settle();
    driver->tap({100, 700});
    // This sheet has Rename at 0 and Cancel at 1, so the tap outside is reported as a click on
    // Cancel and not merely as a dismissal.
    EXPECT_EQ(recorder->log.joined(), "clicked1 did1");
}

TEST_F(AlertTest, PhoneActionSheetsShowTheirCancelButtonAtTheBottom)
{
    // The profile is switched before the sheet is made and presented, so the whole of it is built
    // for the phone.
    ui::Device::current().setProfile(*ui::Device::profileNamed("iphone"));
    std::string pressed;
    auto sheet = ui::AlertController::make("Sort", "", ui::AlertControllerStyle::ActionSheet);
    // Added first on purpose, so that its place at the bottom cannot come from the order of the
    // actions.
    sheet->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel,
                                           [&](ui::AlertAction& a) { pressed = a.title(); }));
    sheet->addAction(ui::AlertAction::make("By name", ui::AlertActionStyle::Default,
                                           [&](ui::AlertAction& a) { pressed = a.title(); }));
    root->presentViewController(sheet, false);
    driver->settle();
    auto* cancel = driver->findByTitle("Cancel");
    auto* byName = driver->findByTitle("By name");
    ASSERT_TRUE(cancel && byName);
    // y grows downwards, so the greater value is the lower button.
    EXPECT_GT(cancel->frame().y(), byName->frame().y());
    EXPECT_TRUE(driver->pressAlertButton(0));  // index order: the cancel action came first
    EXPECT_EQ(pressed, "Cancel");
}

} // namespace
