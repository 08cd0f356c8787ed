#pragma once
// The screen on which the user picks one colour by hue, saturation and
// brightness. It reports every change while the user drags and, separately,
// the end of each touch; screens that store the colour act on the second.
// Its views come from the layout "ZelColorPickerView_iPad" on the iPad and
// "ZelColorPickerView_iPhone" otherwise (see ColorPickerLayouts.h).

#include "widgets/QLPopoverContentViewController.h"

#include "platform/foundation/KeyValueObserving.h"
#include "platform/graphics/Color.h"

#include <memory>
#include <optional>

class ZelColorBarView;
class ZelColorBarPicker;
class ZelColorSquareView;
class ZelColorSquarePicker;
class ZelColorPickerController;
namespace ui {
class BarButtonItem;
}

// Every report is optional: the defaults do nothing.
class ZelColorPickerControllerDelegate {
public:
    virtual ~ZelColorPickerControllerDelegate() = default;
    virtual void colorPickerControllerDidFinish(ZelColorPickerController& picker) { (void)picker; }
    virtual void colorPickerControllerDidChangeColor(ZelColorPickerController& picker) { (void)picker; }
    virtual void colorPickerControllerDidChangeColorTouchUp(ZelColorPickerController& picker) { (void)picker; }
};

class ZelColorPickerController : public QLPopoverContentViewController, public fnd::KeyValueObservable {
public:
    ZelColorPickerController();
    std::string className() const override { return "ZelColorPickerController"; }

    // A new picker with the layout of the device in use.
    static std::shared_ptr<ZelColorPickerController> colorPickerViewController();
    static gfx::Size idealSizeForViewInPopover() { return {298, 420}; }
    std::optional<gfx::Size> contentSizeForViewInPopover() const override { return idealSizeForViewInPopover(); }

    // Wraps the picker in a navigation controller with a black bar and a Done button.
    void presentModallyOverViewController(ui::ViewController& presenter);

    const std::optional<gfx::Color>& sourceColor() const { return mSourceColor; }
    // Also makes it the result.
    void setSourceColor(const gfx::Color& color);
    const std::optional<gfx::Color>& resultColor() const { return mResultColor; }
    // Moves the bar and the square to the colour and reports a change and a
    // touch-up. A black or grey colour keeps the hue the bar shows.
    void setResultColor(const gfx::Color& color);

    float hue() const { return mHue; }
    float saturation() const { return mSaturation; }
    float brightness() const { return mBrightness; }

    // Not owned.
    void setDelegate(std::weak_ptr<ZelColorPickerControllerDelegate> d) { mDelegate = std::move(d); }

    // Actions of the layout.
    void takeBarValue(ZelColorBarPicker& sender);
    void takeBarValueTouchUp(ZelColorBarPicker& sender);
    void takeSquareValue(ZelColorSquarePicker& sender);
    void takeSquareValueTouchUp(ZelColorSquarePicker& sender);
    void takeBackgroundColor(ui::View& sender);
    void done();

    // Outlets (null until the view is loaded).
    ZelColorBarView* barView() const { return mBarView.get(); }
    ZelColorSquareView* squareView() const { return mSquareView.get(); }
    ZelColorBarPicker* barPicker() const { return mBarPicker.get(); }
    ZelColorSquarePicker* squarePicker() const { return mSquarePicker.get(); }
    ui::View* sourceColorView() const { return mSourceColorView.get(); }
    ui::View* resultColorView() const { return mResultColorView.get(); }

    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view) override;
    void connectAction(const std::string& name, ui::Control& sender, const ui::Event* event) override;
    std::weak_ptr<const void> ownerLifetime() const override { return weak_from_this(); }
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

private:
    void applyBarValue(const ZelColorBarPicker& sender);
    void applySquareValue(const ZelColorSquarePicker& sender);
    std::shared_ptr<ui::BarButtonItem> makeDoneItem();
    void updateResultColor();
    void showHueInControls();
    void informDelegateDidChangeColor();
    void informDelegateDidChangeColorTouchUp();

    std::shared_ptr<ZelColorBarView> mBarView;
    std::shared_ptr<ZelColorSquareView> mSquareView;
    std::shared_ptr<ZelColorBarPicker> mBarPicker;
    std::shared_ptr<ZelColorSquarePicker> mSquarePicker;
    std::shared_ptr<ui::View> mSourceColorView, mResultColorView;
    std::optional<gfx::Color> mSourceColor, mResultColor;
    float mHue = 0, mSaturation = 0, mBrightness = 0;
    // Set while the controls are moved by code: their value-changed events
    // then are not the user's and must not report or recompute the colour.
    bool mMovingControls = false;
    std::weak_ptr<ZelColorPickerControllerDelegate> mDelegate;
};
