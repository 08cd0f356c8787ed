// A named layout builds the same tree and connections on every device.

#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedLayout.h"
#include "platform/ui/ViewController.h"

namespace {

// Counts its set-up and sees its outlets already connected when it runs.
class PanelView : public ui::View {
public:
    using View::View;
    // Tag 7 is the one RegisterPanel gives the title, so sawTitle turns true only if the title was
    // already in the tree when this ran. The count shows a second call as well as a missing one.
    void awakeFromLayout() override { ++awakened, sawTitle = viewWithTag(7) != nullptr; }
    int awakened = 0;
    bool sawTitle = false;
};

struct Owner : ui::LayoutOwner {
    std::shared_ptr<ui::View> title, play;
    std::vector<std::string> actions;
    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& v) override
    {
        // A name that matches neither is ignored, so a misspelt outlet shows up as a null pointer
        // in the test.
        if (name == "titleLabel") title = v;
        if (name == "playButton") play = v;
    }
    void connectAction(const std::string& name, ui::Control&, const ui::Event*) override { actions.push_back(name); }
};

// Each test calls this itself, so neither depends on the other having run. The builder runs at
// every load, not at registration, which is how one registration gives different sizes as the
// device profile changes.
void RegisterPanel()
{
    ui::RegisterLayout("TestPanel", [](ui::LayoutContext& cx) {
        auto root = cx.make<PanelView>(gfx::Rect{0, 0, cx.byIdiom(768.0f, 320.0f), cx.byIdiom(200.0f, 120.0f)});
        // 20 points stay free on each side: 768 - 40 = 728 wide on a pad, 320 - 40 = 280
        // otherwise.
        auto title = cx.make<ui::Label>(gfx::Rect{20, 10, root->bounds().width() - 40, cx.byIdiom(30.0f, 20.0f)});
        title->setTag(7);
        title->setText("Title");
        auto play = cx.make<ui::Button>(ui::ButtonType::System, gfx::Rect{20, 60, 80, 44});
        play->setTitle("Play");
        root->addSubview(title);
        root->addSubview(play);
        cx.outlet("titleLabel", title);
        cx.outlet("playButton", play);
        cx.action("play:", play, ui::ControlEventTouchUpInside);
        return root;
    });
}

class NamedLayoutTest : public UiFixture {};

TEST_F(NamedLayoutTest, BuildsTheTreeConnectsOutletsAndActionsOnEveryDevice)
{
    RegisterPanel();
    for (auto& profile : ui::Device::profiles()) {
        // The profile has to be set before the load, because the builder chooses its sizes by the
        // current idiom.
        ui::Device::current().setProfile(profile);
        Owner owner;
        auto root = std::dynamic_pointer_cast<PanelView>(ui::LoadLayout("TestPanel", &owner));
        ASSERT_TRUE(root) << profile.name;
        bool pad = profile.idiom == ui::UserInterfaceIdiom::Pad;
        EXPECT_EQ(root->frame(), (gfx::Rect{0, 0, pad ? 768.0f : 320.0f, pad ? 200.0f : 120.0f})) << profile.name;
        ASSERT_TRUE(owner.title && owner.play) << profile.name;
        EXPECT_EQ(owner.title->superview(), root.get());
        EXPECT_EQ(owner.title->frame().height(), pad ? 30 : 20);
        EXPECT_EQ(root->awakened, 1);
        EXPECT_TRUE(root->sawTitle);
        // The driver finds the button through the window, so the root has to be in it. It is taken
        // out again below, or the next round would have two buttons titled "Play".
        window->addSubview(root);
        driver->tapTitle("Play");
        EXPECT_EQ(owner.actions, (std::vector<std::string>{"play:"})) << profile.name;
        root->removeFromSuperview();
    }
    // An unknown name gives null, and no owner is needed to ask.
    EXPECT_EQ(ui::LoadLayout("NoSuchLayout", nullptr), nullptr);
}

// A controller whose view comes from a layout gets its outlets and actions.
class PanelController : public ui::ViewController {
public:
    // The name is set before anything asks for the view, since the view is built from it on
    // loading.
    PanelController() { setLayoutName("TestPanel"); }
    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& v) override
    {
        if (name == "playButton") play = v;
    }
    void connectAction(const std::string& name, ui::Control&, const ui::Event*) override { actions.push_back(name); }
    std::shared_ptr<ui::View> play;
    std::vector<std::string> actions;
};

TEST_F(NamedLayoutTest, AControllerLoadsItsViewFromItsLayout)
{
    RegisterPanel();
    auto vc = ui::ViewController::make<PanelController>();
    window->setRootViewController(vc);
    window->makeKeyAndVisible();
    // The outlet is checked before the test itself asks for the view: showing the window alone
    // must have loaded it.
    ASSERT_TRUE(vc->play);
    EXPECT_TRUE(std::dynamic_pointer_cast<PanelView>(vc->view()));
    driver->tapTitle("Play");
    EXPECT_EQ(vc->actions, (std::vector<std::string>{"play:"}));
    // A view that outlives its controller no longer calls it.
    auto view = vc->view();
    // The view is held by the local above while the window and then the test let go of the
    // controller. The expired weak pointer proves that nothing else, the view's action included,
    // kept it alive.
    window->setRootViewController(nullptr);
    std::weak_ptr<PanelController> weak = vc;
    vc.reset();
    ASSERT_TRUE(weak.expired());
    window->addSubview(view);
    // There is no log left to compare; the tap only has to return without reaching the destroyed
    // controller.
    driver->tapTitle("Play");
    // A missing layout leaves the plain view.
    auto plain = ui::ViewController::make();
    plain->setLayoutName("Missing");
    EXPECT_TRUE(plain->view());
}

} // namespace
