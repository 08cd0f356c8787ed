// The smallest window of each device's layouts, landscape and portrait. The
// main screen's tabs, Help and Settings, each reached with the mouse as a
// person reaches them, are sound there: every control they show at the
// device's own size shows, wholly and clear of the others, and every caption
// keeps room for its text. A point narrower or lower something breaks; larger
// windows stay sound; the window holds to the limits of its orientation.

#include "platform/foundation/Localized.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"
#include "player/mixer/MyMIDISuperView.h"
#include "player/mixer/MyVerticalMIDISliderView.h"
#include "player/widgets/MyLabelPickerSuperView.h"
#include "shell/MainWindowLimits.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "support/shell/ShellFixture.h"
#include "support/ui/LayoutFaults.h"

#include <algorithm>
#include <map>

namespace {

struct Layout {
    const char* device;
    bool portrait;
};
constexpr Layout kLayouts[] = {{"ipad", false},   {"ipad", true},    {"iphone", false},  {"iphone", true},
                               {"iphone5", false}, {"iphone5", true}, {"iphone6", false}, {"iphone6", true}};

std::string Named(const Layout& l) { return std::string(l.device) + (l.portrait ? " portrait" : " landscape"); }

// What one screen showed: its faults and its controls.
struct Seen {
    std::vector<std::string> faults;
    std::multiset<std::string> controls;
};
using Walk = std::map<std::string, Seen>;

class WindowLimitsTest : public shelltest::ShellFixture {
protected:
    ui::Window& window() const { return *delegate->window(); }

    // The program on the device, its window at `size` (below its limits too: they are lifted).
    void launchAt(const Layout& l, gfx::Size size)
    {
        launch(l.device, l.portrait);
        window().setMinimumSizes({}, {});
        window().transitionToSize(size);
        ui().advanceMs(1000);
    }

    uitest::LayoutScope scope(const ui::View* within = nullptr) const
    {
        // The tempo, transpose, bar and signature boxes open their pickers
        // themselves, and so do the mixer's widgets; its volume is a fader.
        return {within,
                [](const ui::View& v) {
                    return dynamic_cast<const MyLabelPickerSuperView*>(&v) != nullptr ||
                           dynamic_cast<const MyMIDISuperView*>(&v) != nullptr;
                },
                [](const ui::View& v) -> std::optional<float> {
                    auto* fader = dynamic_cast<const MyVerticalMIDISliderView*>(&v);
                    return fader ? std::optional(fader->knobTravel()) : std::nullopt;
                }};
    }

    void look(Walk& walk, const std::string& screen, const ui::View* within = nullptr)
    {
        ui().advanceMs(1000);
        walk[screen] = {uitest::LayoutFaults(window(), scope(within)), uitest::ShownControls(window(), scope(within))};
    }

    // A toolbar button's screen, looked at and closed with its Done button. A
    // phone in portrait keeps Help and Settings off its toolbar: the window
    // is turned to reach them, and turned back.
    void visitModal(Walk& walk, const std::string& title)
    {
        const gfx::Size size = window().bounds().size;
        const bool turn = !ui().tapTitle(fnd::Localized(title));
        if (turn) {
            window().transitionToSize({size.height, size.width});
            ui().settle();
            ASSERT_TRUE(ui().tapTitle(fnd::Localized(title))) << title << " is on the turned window's toolbar";
            window().transitionToSize(size);
        }
        auto presented = mainScreen().presentedViewController();
        ASSERT_TRUE(presented) << title << " opens";
        look(walk, title, presented->view().get());
        ASSERT_TRUE(ui().tapTitle(fnd::Localized("Done"))) << title << " closes";
        ui().advanceMs(1000);
        EXPECT_FALSE(mainScreen().presentedViewController()) << title << " closed";
    }

    // Every tab, then Help and Settings, as a person reaches them.
    Walk walk()
    {
        Walk seen;
        for (int tab : {1, 2, 3, 0}) {
            tapTab(tab);
            look(seen, "tab " + std::to_string(tab));
        }
        visitModal(seen, "Help");
        visitModal(seen, "Settings");
        return seen;
    }

    static std::vector<std::string> Faults(const Walk& walk, const Walk& reference)
    {
        std::vector<std::string> out;
        for (const auto& [screen, seen] : walk) {
            for (const std::string& f : seen.faults) out.push_back(screen + ": " + f);
            for (const std::string& control : reference.at(screen).controls)
                if (seen.controls.count(control) < reference.at(screen).controls.count(control))
                    out.push_back(screen + ": " + control + " is gone");
        }
        return out;
    }

    static std::string Lines(const std::vector<std::string>& lines, size_t most = 8)
    {
        std::string out;
        for (size_t i = 0; i < lines.size() && i < most; ++i) out += "\n  " + lines[i];
        return out;
    }

    static gfx::Size OwnSize(const Layout& l)
    {
        const gfx::Size s = ui::Device::profileNamed(l.device)->screenSize;
        return l.portrait ? gfx::Size{s.height, s.width} : s;
    }
};

TEST_F(WindowLimitsTest, EveryScreenIsWhollyUsableAtTheSmallestWindowAndNotBelowIt)
{
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(Named(l));
        const gfx::Size min = MainWindowMinimumSize(*ui::Device::profileNamed(l.device), l.portrait);
        launchAt(l, OwnSize(l));
        const Walk reference = walk();
        EXPECT_EQ(Faults(reference, reference), std::vector<std::string>{}) << "at the device's own size";

        launchAt(l, min);
        const auto atMinimum = Faults(walk(), reference);
        EXPECT_TRUE(atMinimum.empty()) << min.width << " x " << min.height << Lines(atMinimum);

        // Narrower and lower, where the window keeps its orientation.
        for (gfx::Size smaller : {gfx::Size{min.width - 1, min.height}, gfx::Size{min.width, min.height - 1}}) {
            if ((smaller.width > smaller.height) == l.portrait || smaller.width == smaller.height) continue;
            launchAt(l, smaller);
            EXPECT_FALSE(Faults(walk(), reference).empty()) << smaller.width << " x " << smaller.height << " is sound too";
        }
    }
}

TEST_F(WindowLimitsTest, LargerWindowsStaySound)
{
    for (const Layout& l : kLayouts) {
        SCOPED_TRACE(Named(l));
        const gfx::Size min = MainWindowMinimumSize(*ui::Device::profileNamed(l.device), l.portrait);
        const gfx::Size own = OwnSize(l);
        launchAt(l, own);
        const Walk reference = walk();
        const gfx::Size larger[] = {{min.width, std::max(own.height, min.height + 40)},
                                    {std::max(own.width, min.width + 40), min.height},
                                    {(min.width + own.width) / 2 + 13, (min.height + own.height) / 2 + 7},
                                    {own.width * 1.6f, own.height * 1.6f}};
        for (gfx::Size size : larger) {
            if ((size.width > size.height) == l.portrait) continue;
            launchAt(l, size);
            const auto faults = Faults(walk(), reference);
            EXPECT_TRUE(faults.empty()) << size.width << " x " << size.height << Lines(faults);
        }
    }
}

TEST_F(WindowLimitsTest, TheWindowHoldsToTheLimitsOfItsOrientation)
{
    launch("iphone", false);
    const ui::DeviceProfile phone = *ui::Device::profileNamed("iphone");
    const gfx::Size landscape = MainWindowMinimumSize(phone, false), portrait = MainWindowMinimumSize(phone, true);
    EXPECT_EQ(window().minimumSize(), landscape);
    window().transitionToSize({300, 200});
    EXPECT_EQ(window().bounds().size, landscape);
    // Turned to portrait, the portrait limits hold, also for the turn itself.
    window().transitionToSize({300, 400});
    EXPECT_EQ(window().bounds().size, (gfx::Size{portrait.width, std::max(400.0f, portrait.height)}));
    EXPECT_EQ(window().minimumSize(), portrait);
    // Limits that rise grow the window on the next turn.
    window().setMinimumSizes(landscape, {portrait.width + 20, portrait.height + 30});
    EXPECT_EQ(window().bounds().size.width, portrait.width) << "not in the middle of what set them";
    ui().settle();
    EXPECT_EQ(window().bounds().size, (gfx::Size{portrait.width + 20, portrait.height + 30}));
}

} // namespace
