// Help pages: the htm text read into headings, paragraphs and links, and the
// viewer that shows it, opens web links outside and other help pages in place.

#include "widgets/HelpPageText.h"
#include "widgets/MyORVUINavigationController.h"
#include "widgets/WebViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Label.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TransitionCoordinator.h"
#include "util/DeviceTests.h"
#include "support/widgets/WindowFixture.h"

#include <filesystem>

namespace {

struct ParseCase {
    const char* name;
    const char* htm;
    // Expected blocks in page order. The number is 1 for an H1 heading and 0 for plain text; then
    // come the text and its links, each a pair of link text and href as written in the page.
    std::vector<HelpBlock> blocks;
};

class ParseHelpPageTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHelpPageTest, ReadsBlocks)
{
    EXPECT_EQ(ParseHelpPage(GetParam().htm), GetParam().blocks);
}

// White space runs shrink to one space, so "One\n  two" reads "One two", while a br becomes a line
// break. Character references turn into UTF-8: &#233; gives C3 A9 and &#x263A; gives E2 98 BA. An
// unknown name such as &bogus; and a bare & stay as typed. Unclosed tags end with the text: a link
// cut short still yields its block and link, but an unclosed script yields nothing. The names
// become test names, so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Pages, ParseHelpPageTest,
    ::testing::Values(
        ParseCase{"HeadingAndParagraphs", "<H1>Help</H1>\n<p>One\n  two</p><p>three</p>",
                  {{1, "Help", {}}, {0, "One two", {}}, {0, "three", {}}}},
        ParseCase{"BreaksAndEntities", "<p>a<br>b<BR/>&amp; &lt;x&gt; &#233;&#x263A; &bogus; &</p>",
                  {{0, "a\nb\n& <x> \xC3\xA9\xE2\x98\xBA &bogus; &", {}}}},
        ParseCase{"HiddenParts",
                  "<head><title>T</title><style>p{}</style></head><script>alert(1)</script><!-- c --><p>shown</p>",
                  {{0, "shown", {}}}},
        ParseCase{"Links", "<p>See <a href='Other.htm'>the <b>list</b> page</a> or <A HREF=\"mailto:a@b\">mail</a>.</p>",
                  {{0, "See the list page or mail.", {{"the list page", "Other.htm"}, {"mail", "mailto:a@b"}}}}},
        ParseCase{"ListItems", "<ul><li>one<li>two</ul>", {{0, "\xE2\x80\xA2 one", {}}, {0, "\xE2\x80\xA2 two", {}}}},
        ParseCase{"CutShort", "<p>kept</p><p>also <a href=\"x.htm\">open link", {{0, "kept", {}}, {0, "also open link", {{"open link", "x.htm"}}}}},
        ParseCase{"UnclosedScriptAndTag", "<p>before</p><script>never", {{0, "before", {}}}},
        ParseCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class HelpViewerTest : public widgettest::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // The opener gets a command line whose last item is the address, so only that is kept.
        // Returning true reports the link as opened.
        ui::Application::shared().setURLOpenerForTesting([this](const std::vector<std::string>& argv) {
            opened.push_back(argv.back());
            return true;
        });
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture while the application object is shared, so it
        // has to be taken out before the fixture is gone.
        ui::Application::shared().setURLOpenerForTesting({});
        WindowFixture::TearDown();
    }
    // Returns the viewer of the first page. After a link is followed it is no longer the top one,
    // so tests reach later pages through nav.
    std::shared_ptr<WebViewController> present(const std::string& page)
    {
        auto viewer = ui::ViewController::make<WebViewController>(page, pages());
        nav = ui::ViewController::make<MyORVUINavigationController>(viewer);
        root->presentViewController(nav, true);
        driver->settle();
        return viewer;
    }
    static fnd::Bundle pages()
    {
        // The pages come from the test's own folder in the source tree, so the expected texts do
        // not depend on the help that ships with the program.
        return fnd::Bundle("test", "1", {std::string(ORV_SOURCE_DIR) + "/tests/widgets/tablecells/pages"});
    }
    // The labels on the page, top to bottom.
    static std::vector<std::string> shownTexts(const WebViewController& viewer)
    {
        std::vector<std::string> texts;
        // Only direct children count, which leaves out the title labels inside link buttons.
        // Labels that are not in a window are skipped, and the order is that of the subviews.
        for (const auto& v : viewer.pageView()->subviews())
            if (auto* label = dynamic_cast<const ui::Label*>(v.get()); label && v->window())
                texts.push_back(label->text());
        return texts;
    }
    std::shared_ptr<MyORVUINavigationController> nav;
    std::vector<std::string> opened;
};

TEST_F(HelpViewerTest, ShowsThePageAndFollowsItsLinks)
{
    auto viewer = present("Sample");
    nav->view()->setTintColor(gfx::Color::black());  // as the Settings screen tints its bars
    EXPECT_EQ(shownTexts(*viewer), (std::vector<std::string>{"Playing songs", "Tap a song to play it.\nTap again to stop & rewind.",
                                                      "Read more about lists or visit our home page."}))
        << "a paragraph of links alone is shown by its links, not a second time as text";
    EXPECT_TRUE(driver->renderPNG(::testing::TempDir() + "help-page.png"));
    // Links read as links in the page's own font, whatever the tint around them.
    auto* text = dynamic_cast<ui::Label*>(driver->findByTitle("Tap a song to play it.\nTap again to stop & rewind."));
    ASSERT_TRUE(text);
    // "Lists" and "Back to the start" are missing from the labels checked above because they stand
    // in paragraphs of links alone; "more about lists" lies inside running text. Both kinds must
    // look the same.
    for (const char* title : {"more about lists", "Lists", "Back to the start"}) {
        auto* link = dynamic_cast<ui::Button*>(driver->findByTitle(title));
        ASSERT_TRUE(link) << title;
        EXPECT_EQ(link->titleLabel()->font(), text->font()) << title;
        EXPECT_NE(link->titleLabel()->textColor(), text->textColor()) << title;
    }

    ASSERT_TRUE(driver->tapTitle("our home page"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://orvanta.example/home"});
    // A web link opens outside and leaves the viewer on the page it was showing.
    EXPECT_EQ(viewer->currentPage(), "Sample");

    ASSERT_TRUE(driver->tapTitle("more about lists"));
    driver->settle();
    // A raw pointer is enough here, since nav keeps the top controller alive as long as it stays
    // on the stack.
    const auto* other = dynamic_cast<const WebViewController*>(nav->topViewController().get());
    ASSERT_NE(other, viewer.get()) << "the page a link leads to comes on top of the one it was on";
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->currentPage(), "Other");
    EXPECT_EQ(shownTexts(*other), (std::vector<std::string>{"Lists", "Folders hold songs."}));
    // Still the one entry from the home page link: a link to a help page must not reach the opener
    // as well.
    EXPECT_EQ(opened.size(), 1u);
}

// Help's pages keep their history: Escape or the back button returns to the
// page a link was on, read to where it was, and Escape on the first page
// closes Help.
TEST_F(HelpViewerTest, EscapeAndTheBackButtonReturnToThePageBefore)
{
    useDevice("iphone");   // a small screen, so that the first page scrolls
    auto viewer = present("Sample");
    // A position other than the top, so that a page loaded afresh on return would be noticed.
    viewer->pageView()->setContentOffset({0, 30});
    // The second pass starts from what the first left behind, so the scroll position has to
    // survive two trips and not just one.
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "the back button");
        ASSERT_TRUE(driver->tapTitle("more about lists"));
        driver->settle();
        // Makes sure that the linked page was pushed; with one page on the stack, the Escape below
        // would close Help instead of going back.
        ASSERT_EQ(nav->viewControllers().size(), 2u);
        if (escape)
            ASSERT_TRUE(driver->pressKey({ui::Key::Escape}));
        else
            ASSERT_TRUE(driver->tapTitle("\u2039 Back"));
        driver->settle();
        // The same viewer object must come back, not a new one showing the same page.
        ASSERT_EQ(nav->topViewController(), viewer);
        EXPECT_EQ(root->presentedViewController().get(), nav.get()) << "Help is still open";
        EXPECT_EQ(viewer->pageView()->contentOffset().y, 30);
        EXPECT_EQ(shownTexts(*viewer).front(), "Playing songs");
    }
    ASSERT_TRUE(driver->pressKey({ui::Key::Escape}));
    driver->settle();
    EXPECT_EQ(root->presentedViewController(), nullptr) << "Escape on the first page closes Help";
}

TEST_F(HelpViewerTest, RefusesLinksThatAreNeitherWebNorHelpPages)
{
    auto viewer = present("Sample");
    // Three of these have a scheme that is not opened, and two lead to a page through a folder,
    // upwards or downwards. A refusal must return false, leave the opener uncalled and keep the
    // current page.
    for (const char* href : {"file:///etc/passwd", "javascript:alert(1)", "../Sample.htm", "sub/Other.htm", "ftp://x"})
        EXPECT_FALSE(viewer->followLink(href)) << href;
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(viewer->currentPage(), "Sample");
}

TEST_F(HelpViewerTest, MissingPageShowsAClearLineAndDoneCloses)
{
    auto viewer = present("NoSuchPage");
    EXPECT_EQ(shownTexts(*viewer), std::vector<std::string>{"This help page is missing."});
    // Help must be seen open first, or the null check after Done would prove nothing.
    ASSERT_EQ(root->presentedViewController().get(), nav.get());
    ASSERT_TRUE(driver->tapTitle("Done"));
    driver->settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(HelpViewerTest, TurningFollowsTheStatusBarSetting)
{
    present("Sample");
    // The setting is a global that outlives this test, so it is put back at the end. The checks in
    // between are EXPECT and not ASSERT, because a failed ASSERT would return before that.
    const bool saved = gShowStatusBarInPortrait;
    for (bool showInPortrait : {false, true}) {
        gShowStatusBarInPortrait = showInPortrait;
        for (auto o : {ui::InterfaceOrientation::Portrait, ui::InterfaceOrientation::LandscapeLeft}) {
            nav->willRotateToInterfaceOrientation(o, 0);
            // The expected value comes from ShouldHideStatusBar itself, so this tests that a turn
            // applies the rule, for all four pairs of setting and orientation, and not the rule's
            // own answers.
            EXPECT_EQ(ui::StatusBar::shared().isHidden(), ShouldHideStatusBar(o == ui::InterfaceOrientation::Portrait));
        }
    }
    gShowStatusBarInPortrait = saved;
    EXPECT_EQ(nav->supportedInterfaceOrientations(), unsigned(ui::OrientationMaskAll));
}

TEST_F(HelpViewerTest, OnAPhoneTheSizeChangeFollowsTheBarsOrientation)
{
    const bool saved = gShowStatusBarInPortrait;
    gShowStatusBarInPortrait = true;
    auto& bar = ui::StatusBar::shared();
    // The status bar is shared as well, so its orientation is saved along with the setting.
    const auto savedOrientation = bar.orientation();
    useDevice("iphone");
    present("Sample");
    // Turning to landscape while the bar still reports portrait: the phone's
    // extra step runs after the turn's own call and shows the bar again.
    bar.setOrientation(ui::InterfaceOrientation::Portrait);
    // Hidden beforehand, so that a visible bar at the end can only come from the transition.
    bar.setHidden(true);
    ui::TransitionCoordinator coordinator({480, 320}, 0);
    nav->viewWillTransitionToSize({480, 320}, coordinator);
    // The coordinator is run by hand: first the steps that go along with the turn, then those that
    // wait for its end. The check comes after both because the later step has the last word.
    coordinator.runAlongside();
    coordinator.runCompletions();
    // 480x320 is a landscape size, yet the bar still says portrait and the setting shows it there,
    // so the bar must be visible.
    EXPECT_FALSE(bar.isHidden());
    bar.setOrientation(savedOrientation);
    gShowStatusBarInPortrait = saved;
}

} // namespace
