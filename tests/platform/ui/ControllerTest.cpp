// The order of a controller's calls through pushes, pops, presentations,
// children and rotations, as the platform documents it.

#include "UiFixture.h"

#include "platform/graphics/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TransitionCoordinator.h"
#include "platform/ui/Toolbar.h"

namespace {

// Drives view controllers through a window and compares the order of their callbacks with one
// expected string. A LoggingController adds its name and the event to a shared Log from each
// callback it overrides, and the fixture's make() binds new controllers to the fixture's own log.
// Tests clear log.lines just before the step they want to see alone. Where animations run for
// real, the driver's clock has to move on before the closing calls can be expected. The bar and
// first responder tests read titles, frames and counters instead of the log.
class LoggingController : public ui::ViewController {
public:
    // The log is held by reference and written to even from the destructor, so it has to outlive
    // the controller.
    LoggingController(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}
    ~LoggingController() override { mLog.add(mName + ".released"); }
    std::string className() const override { return mName; }
    void viewDidLoad() override { mLog.add(mName + ".load"); }
    void viewWillAppear(bool) override { mLog.add(mName + ".willAppear"); }
    void viewDidAppear(bool) override { mLog.add(mName + ".didAppear"); }
    void viewWillDisappear(bool) override { mLog.add(mName + ".willDisappear"); }
    void viewDidDisappear(bool) override { mLog.add(mName + ".didDisappear"); }
    // The base runs before this controller registers its own blocks. The rotation test depends on
    // that order: it expects a child's alongside and completion entries ahead of its parent's.
    void viewWillTransitionToSize(gfx::Size size, ui::TransitionCoordinator& c) override
    {
        mLog.add(mName + ".transition");
        ViewController::viewWillTransitionToSize(size, c);
        // Both blocks capture a bare this, so the controller has to stay alive until the
        // transition has completed.
        c.animateAlongsideTransition([this] { mLog.add(mName + ".alongside"); },
                                     [this] { mLog.add(mName + ".completion"); });
    }
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation, double) override { mLog.add(mName + ".willRotate"); }
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double) override
    {
        mLog.add(mName + ".willAnimate");
    }
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation) override { mLog.add(mName + ".didRotate"); }

private:
    Log& mLog;
    std::string mName;
};

class ControllerTest : public UiFixture {
protected:
    std::shared_ptr<LoggingController> make(const std::string& name)
    {
        return std::make_shared<LoggingController>(log, name);
    }
    Log log;
};

TEST_F(ControllerTest, PushAndPopCallAppearanceInOrderAndReleaseThePopped)
{
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    EXPECT_EQ(log.joined(), "A.load A.willAppear A.didAppear");

    // Runs the same push and pop twice, first instant and then animated, and expects the same
    // order of calls from both.
    for (bool animated : {false, true}) {
        ui::SetAnimationsInstant(!animated);
        log.lines.clear();
        // A weak pointer lets the test watch B without keeping it alive; a shared one would hold
        // back the B.released entry expected after the pop.
        std::weak_ptr<LoggingController> weakB;
        {
            // The inner block drops the test's own reference to B at once, so from here B lives
            // only as long as the navigation controller keeps it.
            auto b = make("B");
            weakB = b;
            b->setTitle("Second");
            nav->pushViewController(b, animated);
        }
        driver->advanceMs(400);
        // The two controllers interleave: both will calls come first, then both did calls, and the
        // leaving controller goes before the arriving one in each pair. B.load leads because the
        // view is loaded on the way to being shown.
        EXPECT_EQ(log.joined(), "B.load A.willDisappear B.willAppear A.didDisappear B.didAppear");
        EXPECT_EQ(nav->topViewController().get(), weakB.lock().get());
        EXPECT_FALSE(a->view()->window());

        log.lines.clear();
        // The back button shows the title of the controller below.
        a->setTitle("First");
        // The title of A has just changed, so the bar is laid out now, before its back button is
        // read.
        nav->navigationBar().layoutIfNeeded();
        ASSERT_TRUE(nav->navigationBar().backButton());
        EXPECT_NE(nav->navigationBar().backButton()->currentTitle().find("First"), std::string::npos);
        EXPECT_TRUE(driver->tapView(*nav->navigationBar().backButton()));
        driver->advanceMs(400);
        // B.released comes last, so B has to stay alive until its own didDisappear and A's
        // didAppear have been called.
        EXPECT_EQ(log.joined(), "B.willDisappear A.willAppear B.didDisappear A.didAppear B.released");
        EXPECT_TRUE(weakB.expired());
    }
}

TEST_F(ControllerTest, PopToRootAndToAControllerReleaseEverythingAbove)
{
    auto nav = std::make_shared<ui::NavigationController>(make("A"));
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The local b supplies the raw pointer that popToViewController takes. It also keeps B alive
    // to the end of the test, which is why no B.released follows the pop to the root.
    auto b = make("B");
    nav->pushViewController(b, false);
    nav->pushViewController(make("C"), false);
    nav->pushViewController(make("D"), false);
    log.lines.clear();
    // The controllers popped, C and D, come back to the caller, who then owns them. Only D was on
    // screen, so only D gets disappearance calls; C is taken out without any.
    auto popped = nav->popToViewController(b.get(), false);
    EXPECT_EQ(popped.size(), 2u);
    // Emptying the list drops the last references to C and D, which puts both released entries
    // after the appearance calls.
    popped.clear();
    EXPECT_EQ(log.joined(), "D.willDisappear B.willAppear D.didDisappear B.didAppear C.released D.released");
    log.lines.clear();
    nav->popToRootViewController(false);
    EXPECT_EQ(log.joined(), "B.willDisappear A.willAppear B.didDisappear A.didAppear");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->popViewController(false), nullptr);  // the root stays
}

TEST_F(ControllerTest, PresentAndDismissFullScreenAndFormSheet)
{
    auto a = make("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    log.lines.clear();
    bool presented = false, dismissed = false;
    auto m = make("M");
    // The presentation is animated, yet everything is expected done on return with no step of the
    // clock. This holds only while animations are instant; the next test turns that off first.
    ASSERT_TRUE(a->presentViewController(m, true, [&] { presented = true; }));
    EXPECT_EQ(log.joined(), "M.load A.willDisappear M.willAppear A.didDisappear M.didAppear");
    EXPECT_TRUE(presented);
    EXPECT_EQ(m->presentingViewController(), a.get());
    EXPECT_EQ(a->presentedViewController(), m);
    // One at a time: a second presentation is refused.
    EXPECT_FALSE(a->presentViewController(make("N"), false));

    log.lines.clear();
    // The presented controller dismisses itself; the call need not go through the one that
    // presented it.
    m->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_EQ(log.joined(), "M.willDisappear A.willAppear M.didDisappear A.didAppear");
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(a->view()->window(), window.get());

    // A form sheet on the iPad leaves the presenting controller on screen.
    log.lines.clear();
    auto f = make("F");
    // A stays visible behind the sheet, so the expected log has no entry for A in either
    // direction.
    f->setModalPresentationStyle(ui::ModalPresentationStyle::FormSheet);
    a->presentViewController(f, false);
    f->dismissViewController(false);
    EXPECT_EQ(log.joined(), "F.load F.willAppear F.didAppear F.willDisappear F.didDisappear");
}

TEST_F(ControllerTest, AnimatedPresentationFinishesOnTheClock)
{
    // With instant animations off, the presentation splits in two: the will calls come at once,
    // the did calls and the completion block only after the clock has moved.
    ui::SetAnimationsInstant(false);
    auto a = make("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    log.lines.clear();
    bool presented = false;
    // The test keeps no reference to M, so the presentation itself has to hold it. The block
    // writes to the local presented, which must still exist when the clock reaches the end of the
    // animation.
    a->presentViewController(make("M"), true, [&] { presented = true; });
    EXPECT_EQ(log.joined(), "M.load A.willDisappear M.willAppear");
    EXPECT_FALSE(presented);
    driver->advanceMs(400);
    EXPECT_TRUE(presented);
    EXPECT_EQ(log.joined(), "M.load A.willDisappear M.willAppear A.didDisappear M.didAppear");
}

TEST_F(ControllerTest, DismissingFromAChildClosesTheEnclosingModal)
{
    auto a = make("A");
    window->setRootViewController(a);
    window->makeKeyAndVisible();
    auto top = make("T");
    auto nav = std::make_shared<ui::NavigationController>(top);
    a->presentViewController(nav, false);
    // A child presents through the controller that encloses it.
    EXPECT_EQ(top->presentingViewController(), a.get());
    log.lines.clear();
    // T sits inside the navigation controller and was not presented itself, so the dismissal has
    // to go up to the controller that was. The navigation controller is a plain one and logs
    // nothing, which leaves only the entries of T and A.
    top->dismissViewController(false);
    EXPECT_EQ(log.joined(), "T.willDisappear A.willAppear T.didDisappear A.didAppear");
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(ControllerTest, ChildrenAppearAfterTheirParentAndWhenAddedToAVisibleOne)
{
    auto p = make("P");
    auto c = make("C");
    // The child is attached before the window is visible: controller first, then its view, then
    // the notice that the move is done. The log is cleared afterwards, so the load entries are not
    // part of what is compared.
    p->addChildViewController(c);
    p->view()->addSubview(c->view());
    c->didMoveToParentViewController(p.get());
    window->setRootViewController(p);
    log.lines.clear();
    window->makeKeyAndVisible();
    EXPECT_EQ(log.joined(), "P.willAppear C.willAppear P.didAppear C.didAppear");

    log.lines.clear();
    auto late = make("L");
    p->addChildViewController(late);
    // Asking for the view loads it, and adding it under a visible parent is what makes the child
    // appear. Both appearance calls are expected right away, without
    // didMoveToParentViewController.
    p->view()->addSubview(late->view());
    EXPECT_EQ(log.joined(), "L.load L.willAppear L.didAppear");
    log.lines.clear();
    // Taking the view out of the window brings the disappearance calls. The local late still holds
    // the controller, so no L.released is expected.
    late->view()->removeFromSuperview();
    late->removeFromParentViewController();
    EXPECT_EQ(log.joined(), "L.willDisappear L.didDisappear");
}

TEST_F(ControllerTest, RotationCallsComeInOrderForTheRootAndItsChildren)
{
    auto p = make("P");
    auto c = make("C");
    p->addChildViewController(c);
    p->view()->addSubview(c->view());
    window->setRootViewController(p);
    window->makeKeyAndVisible();
    log.lines.clear();
    // The new size is taller than wide, which turns the device to portrait and brings the rotation
    // calls on top of the size calls.
    window->transitionToSize({768, 1024});
    // Each controller gets transition and willRotate together before its child does, and
    // willAnimate and didRotate also go from parent to child. The blocks run the other way, child
    // first, because the child registered its own during the parent's call to the base.
    EXPECT_EQ(log.joined(),
              "P.transition P.willRotate C.transition C.willRotate P.willAnimate C.willAnimate C.alongside "
              "P.alongside P.didRotate C.didRotate C.completion P.completion");
    EXPECT_EQ(ui::Device::current().orientation(), ui::DeviceOrientation::Portrait);
    // A size change that keeps the orientation has no rotation calls.
    log.lines.clear();
    // 700 by 1024 is still taller than wide, so only the size calls and the blocks remain.
    window->transitionToSize({700, 1024});
    EXPECT_EQ(log.joined(), "P.transition C.transition C.alongside P.alongside C.completion P.completion");
}

TEST_F(ControllerTest, BarsShowTheTopControllersItemsAndTheToolbarCanBeShown)
{
    auto a = make("A");
    auto nav = std::make_shared<ui::NavigationController>(a);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    int done = 0, edits = 0;
    auto doneItem = ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [&](ui::BarButtonItem&) { ++done; });
    // The items and the title are set while A is already on screen, so the bars have to follow
    // changes to the item and not just read it at the push.
    a->navigationItem().setRightBarButtonItem(doneItem);
    a->navigationItem().setTitle("Songs");
    auto edit = ui::BarButtonItem::titled("Edit list", ui::BarButtonItemStyle::Bordered,
                                          [&](ui::BarButtonItem&) { ++edits; });
    a->setToolbarItems({ui::BarButtonItem::flexibleSpace(), edit, ui::BarButtonItem::fixedSpace(20)});
    nav->setToolbarHidden(false);
    driver->settle();
    EXPECT_EQ(nav->navigationBar().titleLabel()->text(), "Songs");
    // Laid out, the screen stays still: no frame asks for another pass.
    driver->settle();
    driver->settle();
    int passes = window->layoutPassCount();
    driver->settle();
    driver->settle();
    EXPECT_EQ(window->layoutPassCount(), passes);
    EXPECT_TRUE(driver->tapTitle("Done"));
    EXPECT_TRUE(driver->tapTitle("Edit list"));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(edits, 1);
    // Right items begin at the right edge, as left ones begin at the left.
    auto help = ui::BarButtonItem::titled("Help", ui::BarButtonItemStyle::Plain);
    auto search = ui::BarButtonItem::system(ui::BarButtonSystemItem::Search, nullptr);
    // The first item in the list is the outermost. Done therefore keeps the edge, with Help and
    // then Search further in.
    a->navigationItem().setRightBarButtonItems({doneItem, help, search});
    driver->settle();
    EXPECT_EQ(uitest::UiDriver::rightBarTitlesFromEdge(a->navigationItem()), (std::vector<std::string>{"Done", "Help", "Search"}));
    // Converting to a null view gives window coordinates. In a window 1024 wide the item should
    // end 8 from the edge, at 1016, give or take 1.
    EXPECT_NEAR(doneItem->view()->convertRectToView(doneItem->view()->bounds(), nullptr).maxX(), 1024 - 8, 1);
    a->navigationItem().setRightBarButtonItem(doneItem);
    // The flexible space pushes the item to the right, short of the fixed space.
    auto editView = edit->view();
    ASSERT_TRUE(editView);
    gfx::Rect f = editView->convertRectToView(editView->bounds(), nullptr);
    // From the right come 8, the fixed space of 20 and another 8, so the item should end at 1024 -
    // 36 = 988.
    EXPECT_NEAR(f.maxX(), 1024 - 8 - 20 - 8, 1);
    EXPECT_GT(f.y(), 700);
    // The bar sits under the status bar, and moves up when it hides.
    EXPECT_EQ(nav->navigationBar().frame().y(), 20);
    ui::StatusBar::shared().setHidden(true);
    driver->settle();
    EXPECT_EQ(nav->navigationBar().frame().y(), 0);
    ui::StatusBar::shared().setHidden(false);
    driver->settle();
    // Left items beside the back button when the item asks for it, else in its place.
    auto b = make("B");
    auto left = ui::BarButtonItem::titled("Lyrics", ui::BarButtonItemStyle::Plain);
    b->navigationItem().setLeftBarButtonItem(left);
    nav->pushViewController(b, false);
    driver->settle();
    // Either there is no back button or it has been taken out of the window; both count as
    // replaced by the left item.
    EXPECT_TRUE(!nav->navigationBar().backButton() || !nav->navigationBar().backButton()->window());
    ASSERT_TRUE(driver->findByTitle("Lyrics"));
    b->navigationItem().setLeftItemsSupplementBackButton(true);
    driver->settle();
    ASSERT_TRUE(nav->navigationBar().backButton()->window());
    EXPECT_GT(driver->findByTitle("Lyrics")->frame().x(), nav->navigationBar().backButton()->frame().maxX());
    // Going back to A puts Done on the bar again, which the disabled case below needs.
    nav->popViewController(false);
    driver->settle();
    // Disabled items do nothing.
    doneItem->setEnabled(false);
    driver->settle();
    // The result of the tap is left unchecked; what matters is that the count stays at 1 from the
    // earlier tap.
    driver->tapTitle("Done");
    EXPECT_EQ(done, 1);
}

TEST_F(ControllerTest, TheBackTitleGivesWayToTheTitleAndNothingOverlapsTheRightItems)
{
    // The rows narrow the bar step by step. At 1024 the full back title fits, at 540 it shrinks to
    // Back, and at 320 only the arrow is left and the title is cut or gone. The last row is wide
    // again but has a long title below, which gives way to Back as well.
    struct Case {
        float width;
        const char* back;   // what the back button shows
        bool wholeTitle;    // the title shows uncut
        const char* below = "Settings";
    } cases[] = {{1024, "\u2039 Settings", true},
                 {540, "\u2039 Back", true},
                 {320, "\u2039", false},
                 {1024, "\u2039 Back", true, "A Title Longer Than A Third Of The Bar Allows It"}};  // rather than cut
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ui::NavigationItem below, top;
        below.setTitle(c.below);
        top.setTitle("Drum Channels");
        top.setRightBarButtonItems({ui::BarButtonItem::system(ui::BarButtonSystemItem::Done),
                                    ui::BarButtonItem::titled("Select All", ui::BarButtonItemStyle::Plain),
                                    ui::BarButtonItem::titled("Deselect All", ui::BarButtonItemStyle::Plain)});
        // The bar stands alone, without a window or navigation controller, so the test gives it
        // its items and lays it out by hand.
        auto bar = ui::View::make<ui::NavigationBar>(gfx::Rect{0, 0, c.width, 44});
        bar->showItems(&top, &below, {});
        bar->layoutSubviews();
        ASSERT_TRUE(bar->backButton());
        EXPECT_EQ(bar->backButton()->currentTitle(), c.back);
        // The width the title needs uncut, rounded up. A label at least this wide shows all of it;
        // a narrower or hidden one counts as cut.
        const float measured = std::ceil(gfx::MeasureLine(gfx::Font::boldSystemFont(17), "Drum Channels"));
        const bool titleShown = bar->titleLabel() && bar->titleLabel()->superview();
        EXPECT_EQ(titleShown && bar->titleLabel()->frame().width() >= measured, c.wholeTitle);
        // Starts at the bar's width and shrinks to the smallest x among the right items, which is
        // the edge that the back button and the title must not cross.
        float itemsLeft = c.width;
        for (const auto& item : top.rightBarButtonItems()) itemsLeft = std::min(itemsLeft, item->view()->frame().x());
        EXPECT_LE(bar->backButton()->frame().maxX(), itemsLeft);
        if (titleShown) {
            EXPECT_LE(bar->titleLabel()->frame().maxX(), itemsLeft);
        }
        // The items live on this iteration's stack and the bar was given their addresses, so it is
        // handed nulls while they still exist.
        bar->showItems(nullptr, nullptr, {});
    }
}

// A controller that takes typed text itself (a screen's keyboard shortcuts).
class TypingController : public ui::ViewController {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void insertText(const std::string& t) override { typed += t; }
    void viewWillLayoutSubviews() override { ++layouts; }
    std::string typed;
    int layouts = 0;
};

TEST_F(ControllerTest, AControllerCanBeFirstResponderAndHearsItsViewsLayout)
{
    auto vc = ui::ViewController::make<TypingController>();
    EXPECT_FALSE(vc->becomeFirstResponder());  // not in a window yet
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    ASSERT_TRUE(vc->becomeFirstResponder());
    driver->type("abc");
    EXPECT_EQ(vc->typed, "abc");
    // The count is compared with its value just before, because showing the window may have laid
    // the view out already. One request must give exactly one more pass.
    int before = vc->layouts;
    vc->view()->setNeedsLayout();
    driver->settle();
    EXPECT_EQ(vc->layouts, before + 1);
    window->setRootViewController(nullptr);
    EXPECT_EQ(window->firstResponder(), nullptr);  // it left with its view
}

} // namespace
