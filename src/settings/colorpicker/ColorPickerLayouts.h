#pragma once
// The two named layouts of the colour picker, and the view that arranges
// them: the hue bar on top, the square below it, the two swatches under the
// square when the view is tall and beside it when it is wide.

#include "platform/ui/View.h"

inline constexpr const char* kColorPickerLayoutPad = "ZelColorPickerView_iPad";
inline constexpr const char* kColorPickerLayoutPhone = "ZelColorPickerView_iPhone";

// Registers both layouts once.
void RegisterColorPickerLayouts();

class ColorPickerPanelView : public ui::View {
public:
    // `squareSide`: the square picker's side before any scaling the controller gives it.
    explicit ColorPickerPanelView(float squareSide) : mSquareSide(squareSide) {}
    std::string className() const override { return "ColorPickerPanelView"; }

    void setParts(std::shared_ptr<ui::View> bar, std::shared_ptr<ui::View> square, std::shared_ptr<ui::View> source,
                  std::shared_ptr<ui::View> result);
    void layoutSubviews() override;

private:
    float mSquareSide;
    std::shared_ptr<ui::View> mBar, mSquare, mSource, mResult;
};
