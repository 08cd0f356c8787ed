#include "widgets/MyTableViewSliderCell.h"

#include <algorithm>

MyTableViewSliderCell::MyTableViewSliderCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)),
      mSlider(ui::View::make<ui::Slider>(gfx::Rect{100, 10, 100, 23}))
{
}

void MyTableViewSliderCell::awakeFromLayout()
{
    ui::TableViewCell::awakeFromLayout();
    contentView().addSubview(mSlider);
    // The actions are owned by the slider, which the cell owns: `this` outlives them.
    mSlider->addAction(
        [this](ui::Control&, const ui::Event*) {
            if (auto d = delegate())
                d->myTableViewSliderCellEventValueChanged(*this);
        },
        ui::ControlEventValueChanged);
    mSlider->addAction([this](ui::Control&, const ui::Event*) { mPreventSliderLayout = true; },
                       ui::ControlEventTouchDown);
    mSlider->addAction([this](ui::Control&, const ui::Event*) { touchEnded(); },
                       ui::ControlEventTouchUpInside | ui::ControlEventTouchUpOutside | ui::ControlEventTouchCancel);
}

void MyTableViewSliderCell::touchEnded()
{
    mPreventSliderLayout = false;
    if (auto d = delegate())
        d->myTableViewSliderCelllEventTouchUp(*this);
    setNeedsLayout();
}

void MyTableViewSliderCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    if (mPreventSliderLayout)
        return;
    // The row's label takes only the room its text needs, so that the slider
    // begins right after the words.
    gfx::Rect text = textLabel().frame();
    text.size.width = std::min(text.width(), textLabel().sizeThatFits(text.size).width);
    textLabel().setFrame(text);
    const float left = text.maxX() + kSliderGap;
    // A style without a value label ends the slider at the content's edge.
    const float right = detailTextLabel() ? detailTextLabel()->frame().x() : contentView().bounds().width();
    gfx::Rect f = mSlider->frame();
    f.origin.x = left;
    f.size.width = std::max(0.0f, right - kSliderGap - left);
    mSlider->setFrame(f);
}
