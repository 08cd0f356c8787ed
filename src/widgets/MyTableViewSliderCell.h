#pragma once
// A settings row with a slider between its label and its value. While a
// finger is on the slider the row leaves the slider where it is, so a value
// text that changes width does not pull the thumb away from the finger; the
// row is laid out again when the finger lifts.

#include "platform/ui/Slider.h"
#include "platform/ui/TableViewCell.h"

#include <memory>
#include <string>

class MyTableViewSliderCell;

// Both calls are optional: the defaults do nothing.
class MyTableViewSliderCellDelegate {
public:
    virtual ~MyTableViewSliderCellDelegate() = default;
    virtual void myTableViewSliderCellEventValueChanged(MyTableViewSliderCell& cell) { (void)cell; }
    virtual void myTableViewSliderCelllEventTouchUp(MyTableViewSliderCell& cell) { (void)cell; }
};

class MyTableViewSliderCell : public ui::TableViewCell {
public:
    // Make with ui::View::make, which builds the row's labels.
    explicit MyTableViewSliderCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Value1,
                                   std::string reuseIdentifier = {});
    std::string className() const override { return "MyTableViewSliderCell"; }

    ui::Slider& slider() const { return *mSlider; }
    bool preventSliderLayout() const { return mPreventSliderLayout; }
    // Not owned: the cell lets go of a delegate that has gone.
    void setDelegate(std::weak_ptr<MyTableViewSliderCellDelegate> d) { mDelegate = std::move(d); }
    std::shared_ptr<MyTableViewSliderCellDelegate> delegate() const { return mDelegate.lock(); }

    void awakeFromLayout() override;
    void layoutSubviews() override;

    static constexpr float kSliderGap = 15;

private:
    void touchEnded();

    std::shared_ptr<ui::Slider> mSlider;
    std::weak_ptr<MyTableViewSliderCellDelegate> mDelegate;
    bool mPreventSliderLayout = false;
};
