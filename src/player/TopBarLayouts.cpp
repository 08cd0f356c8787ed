/*
 * Builds the top bar's view tree in code from tables of fixed frames, one table for each screen
 * shape. RegisterTopBarLayouts stores two builders under the layout names; when one runs, it hands
 * its table to Build, which makes the views, sets how they resize and reports each outlet and
 * action by name. Those names are the strings that TopBarViewController::connectOutlet and
 * connectAction compare against, so both sides must change together. Images, most colours and
 * enabled states are left to the controller.
 */
#include "player/TopBarLayouts.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedLayout.h"
#include "player/MyVisualMetronomeView.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"

namespace {

// Where each outlet stands at the layout's own width. The status bar takes
// the top 20 points; the controls centre on y 55 of the 90-point bar.
struct TopBarFrames {
    // The resizing masks set in Build work from this size: a bar wider than size.width shares out
    // the difference among the views.
    gfx::Size size;
    gfx::Rect lamp, prev, play, next;
    gfx::Rect flow, filename;  // pad only: the phone makes both in code
    gfx::Rect elapsed, slider, remaining;
    gfx::Rect transposeLabel, transposeView, tempoLabel, tempoView;
    float pickerLabelFontSize;
};

// The buttons stand in one row centred on 55 (play: 28 + 54 / 2, prev: 33 + 44 / 2), with the name
// at 22..46 above the slider at 48..79. Designated initialisers have to keep the order of the
// struct's fields.
const TopBarFrames kPad{
    .size = {768, 90},
    .lamp = {0, 0, 250, 90},
    .prev = {12, 33, 44, 44},
    .play = {61, 28, 54, 54},
    .next = {120, 33, 44, 44},
    .flow = {179, 33, 50, 44},
    .filename = {240, 22, 305, 24},
    .elapsed = {240, 52, 56, 22},
    .slider = {298, 48, 191, 31},
    .remaining = {491, 52, 56, 22},
    // Hidden on the pad.
    .transposeLabel = {0, 0, 36, 20},
    .transposeView = {0, 0, 38, 28},
    .tempoLabel = {0, 0, 36, 20},
    .tempoView = {0, 0, 44, 28},
    .pickerLabelFontSize = 12,
};

// Two rows: 20..56 and 56..90.
const TopBarFrames kPhone{
    .size = {320, 90},
    .lamp = {0, 0, 150, 90},
    .prev = {4, 20, 44, 36},
    .play = {50, 20, 44, 36},
    .next = {96, 20, 44, 36},
    .flow = {},
    .filename = {},
    .elapsed = {6, 63, 50, 20},
    .slider = {58, 57, 204, 31},
    .remaining = {264, 63, 50, 20},
    .transposeLabel = {152, 28, 36, 20},
    .transposeView = {190, 24, 38, 28},
    .tempoLabel = {232, 28, 36, 20},
    .tempoView = {271, 24, 44, 28},
    .pickerLabelFontSize = 12,
};

// Two rows under the status bar: 20..74 and 74..110; the box labels stand
// above their boxes so that the song's name keeps some room in portrait.
const TopBarFrames kTallPhone{
    .size = {375, 110},
    .lamp = {0, 0, 170, 110},
    .prev = {10, 25, 44, 44},
    .play = {60, 22, 50, 50},
    .next = {116, 25, 44, 44},
    .flow = {},
    .filename = {},
    .elapsed = {6, 82, 50, 20},
    .slider = {58, 76, 259, 31},
    .remaining = {319, 82, 50, 20},
    .transposeLabel = {277, 21, 42, 13},
    .transposeView = {277, 35, 42, 28},
    .tempoLabel = {325, 21, 44, 13},
    .tempoView = {325, 35, 44, 28},
    .pickerLabelFontSize = 10,
};

// Makes the caption of a tempo or transpose box. It has the same left-margin mask as the box, so
// the two move together when the bar widens.
std::shared_ptr<ui::Label> MakeBoxLabel(ui::LayoutContext& lc, gfx::Rect frame, const std::string& text, float size)
{
    auto label = lc.make<ui::Label>(frame);
    label->setText(text);
    label->setFont(gfx::Font::systemFont(size));
    label->setTextAlignment(gfx::TextAlignment::Center);
    // A translated caption may be longer than its frame: it can shrink to 0.6 of its size, from 12
    // to 7.2 points or from 10 to 6.
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6f);
    label->setAutoresizingMask(ui::FlexibleLeftMargin);
    return label;
}

// Subviews are added from back to front, and every view's outlet is reported once the view is in
// the bar. The frames come from the table, so a new screen shape needs a table and not another
// builder.
std::shared_ptr<ui::View> Build(ui::LayoutContext& lc, const TopBarFrames& f)
{
    auto bar = lc.make<ui::View>(gfx::Rect{{0, 0}, f.size});
    bar->setAutoresizingMask(ui::FlexibleWidth);

    // The lamp first: it lies behind the buttons.
    auto lamp = lc.make<MyVisualMetronomeView>(f.lamp);
    // The lamp spans the whole area behind the transport buttons, so it must not take touches
    // itself.
    lamp->setUserInteractionEnabled(false);
    bar->addSubview(lamp);
    lc.outlet("visualMetronomeView", lamp);

    const unsigned tapped = ui::ControlEventTouchUpInside;
    // One row for each button keeps its outlet, action and frame together; the strings must match
    // the controller's exactly, since it ignores a name it does not know.
    const struct {
        const char *outlet, *action;
        gfx::Rect frame;
    } buttons[] = {{"prevButton", "prevButtonAction:", f.prev},
                   {"playButton", "playButtonAction:", f.play},
                   {"nextButton", "nextButtonAction:", f.next}};
    for (const auto& b : buttons) {
        auto button = lc.make<ui::Button>(ui::ButtonType::Custom, b.frame);
        bar->addSubview(button);
        lc.outlet(b.outlet, button);
        lc.action(b.action, button, tapped);
    }
    // The phone tables leave these two frames empty; there TopBarViewController::makePhoneControls
    // makes both views and connects the button itself.
    if (lc.isPad()) {
        auto flow = lc.make<ui::Button>(ui::ButtonType::Custom, f.flow);
        bar->addSubview(flow);
        lc.outlet("flowButton", flow);
        lc.action("flowButtonAction:", flow, tapped);
        auto name = lc.make<ui::Label>(f.filename);
        name->setTextAlignment(gfx::TextAlignment::Center);
        name->setAutoresizingMask(ui::FlexibleWidth);
        bar->addSubview(name);
        lc.outlet("filenameLabel", name);
    }

    auto elapsed = lc.make<ui::Label>(f.elapsed);
    auto slider = lc.make<MySmartUISlider>(f.slider);
    // The slider takes up the extra width while the remaining time keeps to the right edge. On the
    // 320-point phone table, a bar 375 wide gives a slider of 204 + 55 = 259 and moves the right
    // label from x 264 to 319.
    slider->setAutoresizingMask(ui::FlexibleWidth);
    auto remaining = lc.make<ui::Label>(f.remaining);
    remaining->setAutoresizingMask(ui::FlexibleLeftMargin);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{elapsed, slider, remaining}) bar->addSubview(v);
    lc.outlet("timeLabelCurrent", elapsed);
    lc.outlet("cueSlider", slider);
    lc.outlet("timeLabelLeft", remaining);

    auto transposeLabel = MakeBoxLabel(lc, f.transposeLabel, fnd::Localized("Transp."), f.pickerLabelFontSize);
    auto transposeView = lc.make<MyTransposeView>(f.transposeView);
    transposeView->setAutoresizingMask(ui::FlexibleLeftMargin);
    auto tempoLabel = MakeBoxLabel(lc, f.tempoLabel, fnd::Localized("Tempo"), f.pickerLabelFontSize);
    auto tempoView = lc.make<MyTempoView>(f.tempoView);
    tempoView->setAutoresizingMask(ui::FlexibleLeftMargin);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{transposeLabel, transposeView, tempoLabel, tempoView})
        bar->addSubview(v);
    // These four are made and reported on a pad as well, where the controller hides them in
    // viewDidLoad.
    lc.outlet("transposeLabel", transposeLabel);
    lc.outlet("myTransposeView", transposeView);
    lc.outlet("tempoLabel", tempoLabel);
    lc.outlet("myTempoView", tempoView);

    return bar;
}

} // namespace

void RegisterTopBarLayouts()
{
    // Every TopBarViewController calls this from its constructor. Both layouts are registered
    // together, so testing for one name is enough to make later calls do nothing.
    if (ui::HasLayout(kTopBarLayout)) return;
    ui::RegisterLayout(kTopBarLayout, [](ui::LayoutContext& lc) { return Build(lc, lc.isPad() ? kPad : kPhone); });
    ui::RegisterLayout(kTopBarLayoutTallPhone, [](ui::LayoutContext& lc) { return Build(lc, kTallPhone); });
}
