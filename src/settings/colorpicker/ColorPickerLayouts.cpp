/*
 * Builds the colour picker's view tree, wires its outlets and actions by name, and arranges it.
 * One builder serves both layout names and takes its sizes from the idiom. It creates the controls
 * and hands the four parts to the panel, whose layoutSubviews then places them again from the
 * current bounds, so the frames set while building are only starting values for those parts.
 */
#include "settings/colorpicker/ColorPickerLayouts.h"

#include "settings/colorpicker/ZelColorBarPicker.h"
#include "settings/colorpicker/ZelColorIndicatorView.h"
#include "settings/colorpicker/ZelColorSquarePicker.h"
#include "settings/colorpicker/ZelSourceColorView.h"

#include "platform/ui/NamedLayout.h"

namespace {

constexpr float kBarHeight = 44;
constexpr float kMargin = 10;
constexpr float kSwatchHeight = 50;
constexpr float kSwatchColumn = 110;

std::shared_ptr<ui::View> BuildPicker(ui::LayoutContext& lc)
{
    // The same side goes to the panel and to the square picker's frame, since the panel later
    // resets the picker's bounds to the value it was given.
    const float side = lc.byIdiom(298.0f, 200.0f);
    auto panel = lc.make<ColorPickerPanelView>(side);
    panel->setFrame(lc.byIdiom(gfx::Rect{0, 0, 298, 420}, gfx::Rect{0, 0, 320, 416}));
    panel->setBackgroundColor(gfx::Color::white(0.15f));
    panel->setAutoresizingMask(ui::FlexibleSize);

    auto barPicker = lc.make<ZelColorBarPicker>();
    barPicker->setFrame({0, 0, panel->bounds().width(), kBarHeight});
    barPicker->setOpaque(false);
    auto barView = lc.make<ZelColorBarView>();
    // The side insets equal those of the track on which the picker measures touches, so the drawn
    // hues line up with the values. A bar 298 wide shows a strip of 258 starting at 20.
    barView->setFrame({kColorPickerInset, kMargin, barPicker->bounds().width() - 2 * kColorPickerInset,
                       kBarHeight - 2 * kMargin});
    barView->setAutoresizingMask(ui::FlexibleWidth);
    // The strip only draws; the touches are for the picker that holds it.
    barView->setUserInteractionEnabled(false);
    barPicker->addSubview(barView);

    auto squarePicker = lc.make<ZelColorSquarePicker>();
    squarePicker->setFrame({0, 0, side, side});
    squarePicker->setOpaque(false);
    auto squareView = lc.make<ZelColorSquareView>();
    // Inset by the track margin on all four sides: a side of 298 leaves a picture of 258, a side
    // of 200 one of 160.
    squareView->setFrame(squarePicker->bounds().insetBy(kColorPickerInset, kColorPickerInset));
    squareView->setAutoresizingMask(ui::FlexibleSize);
    squareView->setUserInteractionEnabled(false);
    squarePicker->addSubview(squareView);

    auto source = lc.make<ZelSourceColorView>();
    auto result = lc.make<ui::View>();
    // The swatches have no frame yet; they get one in the panel's layout.
    panel->setParts(barPicker, squarePicker, source, result);

    lc.outlet("barView", barView);
    lc.outlet("squareView", squareView);
    lc.outlet("barPicker", barPicker);
    lc.outlet("squarePicker", squarePicker);
    lc.outlet("sourceColorView", source);
    lc.outlet("resultColorView", result);
    // Both endings are needed, or a drag that is released off the control would not report its
    // end.
    const unsigned touchUp = ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside;
    lc.action("takeBarValue:", barPicker, ui::ControlEventValueChanged);
    lc.action("takeBarValueTouchUp:", barPicker, touchUp);
    lc.action("takeSquareValue:", squarePicker, ui::ControlEventValueChanged);
    lc.action("takeSquareValueTouchUp:", squarePicker, touchUp);
    lc.action("takeBackgroundColor:", source, ui::ControlEventTouchUpInside);
    return panel;
}

} // namespace

void RegisterColorPickerLayouts()
{
    // The two names are registered together, so finding one stands for both.
    if (ui::HasLayout(kColorPickerLayoutPad)) return;
    ui::RegisterLayout(kColorPickerLayoutPad, BuildPicker);
    ui::RegisterLayout(kColorPickerLayoutPhone, BuildPicker);
}

// Must run before the first layout, which uses all four parts without a null test.
void ColorPickerPanelView::setParts(std::shared_ptr<ui::View> bar, std::shared_ptr<ui::View> square,
                                    std::shared_ptr<ui::View> source, std::shared_ptr<ui::View> result)
{
    mBar = std::move(bar);
    mSquare = std::move(square);
    mSource = std::move(source);
    mResult = std::move(result);
    for (auto* v : {&mBar, &mSquare, &mSource, &mResult}) addSubview(*v);
}

void ColorPickerPanelView::layoutSubviews()
{
    View::layoutSubviews();
    const gfx::Rect b = bounds();
    mBar->setFrame({0, 0, b.width(), kBarHeight});
    // The controller may scale the square (its transform); place it by the size it shows.
    const float shown = mSquareSide * mSquare->transform().a;
    const bool wide = b.width() > b.height();
    // Bounds and centre are set instead of the frame, because a frame is not meaningful for a view
    // with a scaling transform.
    mSquare->setBounds({0, 0, mSquareSide, mSquareSide});
    if (wide) {
        // Wide: the swatch column is taken off the right and the square is centred in the rest. At
        // 480 x 300, left is 360 and the square's centre is (180, 172).
        const float left = b.width() - kSwatchColumn - kMargin;
        mSquare->setCenter({left / 2, kBarHeight + (b.height() - kBarHeight) / 2});
        // Two swatches and three margins must fit below the bar, so they shrink in a low view: a
        // height of 144 gives 35 each instead of 50.
        const float h = std::min(kSwatchHeight, (b.height() - kBarHeight - 3 * kMargin) / 2);
        mSource->setFrame({left, kBarHeight + kMargin, kSwatchColumn, h});
        mResult->setFrame({left, kBarHeight + 2 * kMargin + h, kSwatchColumn, h});
    } else {
        const float swatchTop = b.height() - kSwatchHeight - kMargin;
        // Centres the shown square between bar and swatches; the max keeps it from sliding up over
        // the bar when the gap is too small. At 320 x 416 with an unscaled side of 200, swatchTop
        // is 356, squareTop 100 and the centre's y 200.
        const float squareTop = kBarHeight + std::max(0.0f, (swatchTop - kBarHeight - shown) / 2);
        mSquare->setCenter({b.midX(), squareTop + shown / 2});
        const float w = (b.width() - 3 * kMargin) / 2;
        mSource->setFrame({kMargin, swatchTop, w, kSwatchHeight});
        mResult->setFrame({2 * kMargin + w, swatchTop, w, kSwatchHeight});
    }
}
