// The top bar's arrangement on every device, in both orientations and with
// both button sets: no control covers another, all stand inside the bar below
// the status bar's strip, and a picture of the main screen is kept for each.

#include "TopBarFixture.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/VolumeView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "player/MyVisualMetronomeView.h"
#include "player/TopBarViewController.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "settings/SingleChoiceLists.h"
#include "shell/AppSettings.h"
#include "shell/MiddleViewControllerBkgrView.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"

#include <sstream>

namespace topbartest {
namespace {

// Launches the program on phones and a pad and measures the frames of the bar's controls, by
// general rules for every combination and by exact numbers on two devices. expectTidy gathers the
// controls with shownControls, checks each one alone and then against those after it, and names
// offenders through Describe. switchButtonSet changes a global flag and then tells the bar by
// notification; the tests call it after a launch. Frames read before a switch are kept as plain
// values and compared with those read after it.
class TopBarLayout : public TopBarTest {
protected:
    // Every shown control of the bar but the lamp, which lies behind the buttons.
    std::vector<ui::View*> shownControls() const
    {
        std::vector<ui::View*> shown;
        // A control with an alpha of 0.01 or less counts as hidden, so others may overlap it. The
        // pointers are borrowed from the bar's subviews and must not be kept across a relaunch.
        for (const auto& v : bar().view()->subviews())
            if (!v->isHidden() && v->alpha() > 0.01f && v.get() != bar().visualMetronomeView()) shown.push_back(v.get());
        return shown;
    }

    static std::string Describe(const ui::View& v)
    {
        std::ostringstream s;
        const gfx::Rect f = v.frame();
        s << v.className();
        // Several labels can share one class name, so the text tells them apart in a failure
        // message.
        if (auto* label = dynamic_cast<const ui::Label*>(&v)) s << " \"" << label->text() << "\"";
        s << " (" << f.x() << ", " << f.y() << ", " << f.width() << ", " << f.height() << ")";
        return s.str();
    }

    void expectTidy(const std::string& picture)
    {
        SCOPED_TRACE(picture);
        const gfx::Rect bounds = bar().view()->bounds();
        EXPECT_EQ(bounds.width(), mainScreen().view()->bounds().width());
        const auto shown = shownControls();
        for (size_t i = 0; i < shown.size(); ++i) {
            const gfx::Rect f = shown[i]->frame();
            EXPECT_GE(f.x(), 0) << Describe(*shown[i]);
            EXPECT_LE(f.maxX(), bounds.maxX()) << Describe(*shown[i]);
            EXPECT_GE(f.y(), 20) << Describe(*shown[i]) << " lies under the status bar";
            EXPECT_LE(f.maxY(), bounds.maxY()) << Describe(*shown[i]);
            // Touchable, also in the strip the bar reaches below the main screen's top area.
            const gfx::Point centre = shown[i]->convertPointToView({shown[i]->bounds().midX(), shown[i]->bounds().midY()}, nullptr);
            const auto hit = delegate->window()->hitTest(centre, nullptr);
            // The window is asked, not the bar, so a view lying over the bar fails this too. A hit
            // on a subview of the control counts as the control itself.
            if (shown[i]->isUserInteractionEnabled()) {
                EXPECT_TRUE(hit && (hit.get() == shown[i] || hit->isDescendantOf(shown[i]))) << Describe(*shown[i]) << " is not touchable";
            }
            // Siblings share the bar's coordinates, so their frames compare directly. Starting at
            // i + 1 takes each pair once: for three controls 0-1, 0-2 and 1-2.
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(f.intersects(shown[j]->frame())) << Describe(*shown[i]) << " covers " << Describe(*shown[j]);
        }
        // The bar ends where the middle area begins.
        const gfx::Rect inMain = bar().view()->convertRectToView(bounds, mainScreen().view().get());
        EXPECT_EQ(inMain.maxY(), mainScreen().middleViewControllerBkgrView()->frame().y());
        EXPECT_TRUE(ui().renderPNG(::testing::TempDir() + "topbar-" + picture + ".png"));
    }

    void switchButtonSet(bool reduced)
    {
        gTopBarContainsLessTransportButtons = reduced;
        // The notification is posted without a value, so the flag has to be set before it.
        // Settling comes last, so that the frames are read after the change.
        fnd::NotificationCenter::defaultCenter().post(kSetFlowOrNextButtonNotification);
        ui().settle();
    }
};

TEST_F(TopBarLayout, EveryDeviceOrientationAndButtonSetIsTidy)
{
    for (const char* device : {"ipad", "iphone", "iphone5", "iphone6"}) {
        for (bool portrait : {false, true}) {
            const std::string name = std::string(device) + (portrait ? "-portrait" : "-landscape");
            relaunch(device, portrait);
            load(writeSong("Layout.mid", 4, "A Song With A Rather Long Name To Show"));
            // The third pass returns to the full set and shows that the reduced one left nothing
            // displaced. Both full passes use the same picture name.
            for (bool reduced : {false, true, false}) {
                switchButtonSet(reduced);
                expectTidy(name + (reduced ? "-reduced" : "-full"));
            }
            // Turned after the start: the controls follow the new width.
            rotate();
            // The name keeps the orientation of the launch: "ipad-portrait-turned" shows the pad
            // after it was turned away from portrait.
            expectTidy(name + "-turned");
            switchButtonSet(true);
            expectTidy(name + "-turned-reduced");
            // The flag is global, so it goes back to the full set before the next launch.
            switchButtonSet(false);
        }
    }
}

TEST_F(TopBarLayout, TheReducedSetOnASmallPhoneMakesRoomForAutoWaitAndComesBack)
{
    launch("iphone");
    TopBarViewController& b = bar();
    const gfx::Rect slider = b.cueSlider()->frame(), elapsed = b.timeLabelCurrent()->frame(), play = b.playButton()->frame();
    switchButtonSet(true);
    // The left end moves right by 111 and the width shrinks by as much, so the right end stays: a
    // slider from 150 to 350 would then run from 261 to 350. The elapsed time moves along but
    // keeps its width.
    EXPECT_EQ(b.cueSlider()->frame(), (gfx::Rect{slider.x() + 111, slider.y(), slider.width() - 111, slider.height()}));
    EXPECT_EQ(b.timeLabelCurrent()->frame(), (gfx::Rect{elapsed.x() + 111, elapsed.y(), elapsed.width(), elapsed.height()}));
    EXPECT_EQ(b.playButton()->frame(), (gfx::Rect{62, 28, 54, 54}));
    EXPECT_EQ(b.flowButton()->center(), (gfx::Point{31, 55}));
    EXPECT_FALSE(b.flowButton()->isHidden());
    EXPECT_TRUE(b.nextButton()->isHidden());
    EXPECT_TRUE(b.prevButton()->isHidden());
    switchButtonSet(true);
    // The shift counts from the full set's place; added to the current one, a second notice would
    // move the slider by 222.
    EXPECT_EQ(b.cueSlider()->frame().x(), slider.x() + 111) << "told twice, the slider stays where it is";
    switchButtonSet(false);
    EXPECT_EQ(b.cueSlider()->frame(), slider);
    EXPECT_EQ(b.timeLabelCurrent()->frame(), elapsed);
    EXPECT_EQ(b.playButton()->frame(), play);
    EXPECT_TRUE(b.flowButton()->isHidden());
}

TEST_F(TopBarLayout, ThePadKeepsAutoWaitBesideTheButtonsAndHidesTheBoxes)
{
    launch("ipad");
    TopBarViewController& b = bar();
    EXPECT_TRUE(b.myTempoView()->isHidden());
    EXPECT_TRUE(b.myTempoView()->isClosed());
    EXPECT_TRUE(b.myTransposeView()->isClosed());
    EXPECT_TRUE(b.tempoLabel()->isHidden());
    EXPECT_EQ(b.playButton()->bounds().size, (gfx::Size{54, 54}));
    EXPECT_EQ(b.playButton()->center().y, 56);
    // The gap is measured from the last visible button: "next" in the full set, the wide play
    // button in the reduced one, where "next" is hidden.
    EXPECT_EQ(b.flowButton()->frame().x(), b.nextButton()->frame().maxX() + 15);
    switchButtonSet(true);
    EXPECT_EQ(b.playButton()->bounds().size, (gfx::Size{140, 48}));
    EXPECT_EQ(b.playButton()->center().y, 55);
    EXPECT_EQ(b.flowButton()->frame().x(), b.playButton()->frame().maxX() + 10);
    EXPECT_TRUE(b.nextButton()->isHidden());
}

} // namespace
} // namespace topbartest
