// The layout check the window limits are measured with: what a scroll view
// holds is checked as shown, a scroll view needs a place a drag scrolls it,
// vertical faders a travel, and captions room from each other.

#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "support/ui/LayoutFaults.h"

#include <algorithm>
#include <tuple>

namespace {

// A widget that takes its touches itself, as a mixer's strips do.
class Widget : public ui::View {
public:
    using View::View;
    std::string className() const override { return "Widget"; }
};

// Its knob keeps this much of its length clear at each end.
constexpr float kFaderKnobInset = 4;

class Fader : public Widget {
public:
    using Widget::Widget;
    std::string className() const override { return "Fader"; }
    float travel() const { return bounds().height() - 2 * kFaderKnobInset; }
};

// A scroll view whose widgets keep a drag that starts on them.
class Strips : public ui::ScrollView {
public:
    using ScrollView::ScrollView;
    bool touchesShouldCancelInContentView(const ui::View&) const override { return false; }
};

const uitest::LayoutScope kScope{nullptr, [](const ui::View& v) { return dynamic_cast<const Widget*>(&v) != nullptr; },
                                 [](const ui::View& v) -> std::optional<float> {
                                     auto* fader = dynamic_cast<const Fader*>(&v);
                                     return fader ? std::optional(fader->travel()) : std::nullopt;
                                 }};

std::string Joined(const std::vector<std::string>& faults)
{
    std::string out;
    for (const std::string& f : faults) out += f + "\n";
    return out;
}

bool Has(const std::vector<std::string>& faults, const std::string& part)
{
    return std::any_of(faults.begin(), faults.end(), [&](const std::string& f) { return f.find(part) != std::string::npos; });
}

class LayoutFaultsTest : public UiFixture {
protected:
    // Twice as wide within as shown: a strip of widgets, each `height` high
    // (leaving the rest of the 100 points to drag on), the last one scrolled out of sight.
    std::shared_ptr<Strips> strips(float height, float faderHeight = 60)
    {
        auto scroll = ui::View::make<Strips>(gfx::Rect{100, 100, 200, 100});
        scroll->setContentSize({400, 100});
        for (int i = 0; i < 8; ++i) scroll->addSubview(ui::View::make<Widget>(gfx::Rect{i * 50.0f, 0, 50, height}));
        scroll->addSubview(ui::View::make<Fader>(gfx::Rect{0, 100 - faderHeight, 50, faderHeight}));
        window->addSubview(scroll);
        driver->settle();
        return scroll;
    }
};

TEST_F(LayoutFaultsTest, AScrollViewLeavesAPlaceToDragAndItsWidgetsAreCheckedAsShown)
{
    const struct {
        float widgets;  // their height; the drag place is the rest of the 100 points, less the fader's 60
        bool dragPlace;
    } cases[] = {{26, true}, {27, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widgets);
        auto scroll = strips(c.widgets);
        const auto faults = uitest::LayoutFaults(*window, kScope);
        EXPECT_EQ(Has(faults, "has no place a drag scrolls it"), !c.dragPlace) << Joined(faults);
        // The widgets past the view's edge scroll into view: they are not missing from the window.
        EXPECT_FALSE(Has(faults, "not wholly")) << Joined(faults);
        scroll->removeFromSuperview();
    }

    // The widgets it shows are controls as any other: one over another is a fault.
    auto scroll = strips(20);
    scroll->addSubview(ui::View::make<Widget>(gfx::Rect{20, 5, 50, 10}));
    driver->settle();
    EXPECT_TRUE(Has(uitest::LayoutFaults(*window, kScope), "Widget (20,5 50x10) lies over Widget (0,0 50x20)"));
}

// What a person drags is the knob's travel: a fader as long as that, its
// knob's room at the ends besides, is too short.
TEST_F(LayoutFaultsTest, AVerticalFaderKeepsItsTravel)
{
    for (float length : {uitest::kShortestFader, uitest::kShortestFader + 2 * kFaderKnobInset - 1,
                         uitest::kShortestFader + 2 * kFaderKnobInset}) {
        SCOPED_TRACE(length);
        auto scroll = strips(20, length);
        EXPECT_EQ(Has(uitest::LayoutFaults(*window, kScope), "too short a fader"),
                  length - 2 * kFaderKnobInset < uitest::kShortestFader);
        scroll->removeFromSuperview();
    }
}

TEST_F(LayoutFaultsTest, CaptionsKeepRoomFromEachOtherUnlessControlsSeparateThem)
{
    auto caption = [&](ui::View& parent, gfx::Rect frame, const char* text, gfx::TextAlignment alignment) {
        auto label = ui::View::make<ui::Label>(frame);
        label->setText(text);
        label->setFont(gfx::Font::systemFont(15));
        label->setTextAlignment(alignment);
        parent.addSubview(label);
    };
    const struct {
        const char* name;
        float gap;  // between the two captions' boxes, side by side, their texts facing each other
        bool inButtons;
        const char* fault;  // nullptr: none
    } cases[] = {
        {"free, touching", 0, false, "comes too close to"},
        {"free, apart", 6, false, nullptr},
        // Each in a button of its own: the buttons' edges part them.
        {"in buttons, touching", 0, true, nullptr},
        {"in buttons, one over the other", -10, true, "lies over Label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& v : std::vector<std::shared_ptr<ui::View>>(window->subviews())) v->removeFromSuperview();
        const gfx::Rect left{100, 100, 40, 20}, right{140 + c.gap, 100, 40, 20};
        if (c.inButtons) {
            for (auto [frame, text, alignment] : {std::tuple{left, "Solo", gfx::TextAlignment::Right},
                                                  std::tuple{right, "Mute", gfx::TextAlignment::Left}}) {
                auto b = ui::Button::make(ui::ButtonType::Custom, frame);
                window->addSubview(b);
                caption(*b, {0, 0, 40, 20}, text, alignment);
            }
        } else {
            caption(*window, left, "Solo", gfx::TextAlignment::Right);
            caption(*window, right, "Mute", gfx::TextAlignment::Left);
        }
        driver->settle();
        const auto faults = uitest::LayoutFaults(*window);
        if (c.fault) EXPECT_TRUE(Has(faults, c.fault)) << Joined(faults);
        else EXPECT_FALSE(Has(faults, "Label")) << Joined(faults);
    }
}

} // namespace
