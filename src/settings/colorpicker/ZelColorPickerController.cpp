/*
 * Keeps one colour, both whole and as hue, saturation and brightness, and holds the bar, the
 * square and the swatches to it. The user's events reach connectAction, which hands them to the
 * take methods; these rebuild the colour from the three numbers. A colour set by code goes the
 * other way: it is split into the numbers and the controls are moved to match, with
 * mMovingControls raised so that their change events are ignored. The delegate is told last in
 * either case.
 */
#include "settings/colorpicker/ZelColorPickerController.h"

#include "settings/colorpicker/ColorMath.h"
#include "settings/colorpicker/ColorPickerLayouts.h"
#include "settings/colorpicker/ZelColorBarPicker.h"
#include "settings/colorpicker/ZelColorSquarePicker.h"
#include "util/DeviceTests.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

template <typename T> void Keep(std::shared_ptr<T>& outlet, const std::shared_ptr<ui::View>& view)
{
    // A view of another class leaves the outlet null, which is why the outlets are tested before
    // use.
    outlet = std::dynamic_pointer_cast<T>(view);
}

} // namespace

ZelColorPickerController::ZelColorPickerController()
{
    RegisterColorPickerLayouts();
    setLayoutName(ui::Device::current().isPad() ? kColorPickerLayoutPad : kColorPickerLayoutPhone);
    navigationItem().setTitle(fnd::Localized("Select Color"));
}

std::shared_ptr<ZelColorPickerController> ZelColorPickerController::colorPickerViewController()
{
    return ui::ViewController::make<ZelColorPickerController>();
}

void ZelColorPickerController::connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view)
{
    if (name == "barView") Keep(mBarView, view);
    else if (name == "squareView") Keep(mSquareView, view);
    else if (name == "barPicker") Keep(mBarPicker, view);
    else if (name == "squarePicker") Keep(mSquarePicker, view);
    else if (name == "sourceColorView") mSourceColorView = view;
    else if (name == "resultColorView") mResultColorView = view;
}

void ZelColorPickerController::connectAction(const std::string& name, ui::Control& sender, const ui::Event*)
{
    // The sender's class is settled before the action's name, so a bar or square picker wired to
    // takeBackgroundColor: does nothing; another kind of control may send it.
    if (auto* bar = dynamic_cast<ZelColorBarPicker*>(&sender)) {
        if (name == "takeBarValue:") takeBarValue(*bar);
        else if (name == "takeBarValueTouchUp:") takeBarValueTouchUp(*bar);
    } else if (auto* square = dynamic_cast<ZelColorSquarePicker*>(&sender)) {
        if (name == "takeSquareValue:") takeSquareValue(*square);
        else if (name == "takeSquareValueTouchUp:") takeSquareValueTouchUp(*square);
    } else if (name == "takeBackgroundColor:") {
        takeBackgroundColor(sender);
    }
}

void ZelColorPickerController::viewDidLoad()
{
    QLPopoverContentViewController::viewDidLoad();
    // The square picker reports a change when its value is set. Taking that for a touch would
    // build a result nobody chose: a picker opened without a colour must keep an empty result.
    mMovingControls = true;
    showHueInControls();
    if (mSquarePicker) mSquarePicker->setValue({mSaturation, mBrightness});
    mMovingControls = false;
    if (mSourceColor && mSourceColorView) mSourceColorView->setBackgroundColor(*mSourceColor);
    if (mResultColor && mResultColorView) mResultColorView->setBackgroundColor(*mResultColor);
    navigationItem().setRightBarButtonItem(
        makeDoneItem());
}

void ZelColorPickerController::viewWillLayoutSubviews()
{
    QLPopoverContentViewController::viewWillLayoutSubviews();
    if (ui::Device::current().isPad() || !mSquarePicker) return;
    // Only the phone's square is scaled: one 200 points wide is drawn 280 wide in portrait and 180
    // in landscape.
    const float scale = IsPortraitScreen() ? 1.4f : 0.9f;
    mSquarePicker->setTransform(gfx::AffineTransform::scale(scale, scale));
}

void ZelColorPickerController::presentModallyOverViewController(ui::ViewController& presenter)
{
    auto nav = ui::ViewController::make<ui::NavigationController>(
        std::static_pointer_cast<ui::ViewController>(shared_from_this()));
    nav->navigationBar().setBarStyle(ui::BarStyle::Black);
    navigationItem().setRightBarButtonItem(
        makeDoneItem());
    presenter.presentViewController(nav, true);
}

void ZelColorPickerController::setSourceColor(const gfx::Color& color)
{
    // The same source again changes nothing, even if another result has been picked since.
    if (mSourceColor == color) return;
    mSourceColor = color;
    if (mSourceColorView) mSourceColorView->setBackgroundColor(color);
    setResultColor(color);
}

void ZelColorPickerController::setResultColor(const gfx::Color& color)
{
    float r, g, b, a;
    // A pattern has no components to pick from.
    if (mResultColor == color || !color.getRGBA(&r, &g, &b, &a)) return;
    mResultColor = color;
    didChangeValue("resultColor");
    // The conversion starts from the hue in use so that a colour without one can leave it: going
    // from blue to mid grey, mHue stays at 2/3 while saturation falls to 0 and brightness to 0.5.
    float hue = mHue;
    ConvertRGBToHSB(r, g, b, true, &hue, &mSaturation, &mBrightness);
    // The square sends its event from within setValue. Without the flag takeSquareValue would
    // replace the colour with an opaque one built from the three numbers and report it once more.
    mMovingControls = true;
    if (hue != mHue) {
        mHue = hue;
        showHueInControls();
    }
    if (mSquarePicker) mSquarePicker->setValue({mSaturation, mBrightness});
    mMovingControls = false;
    if (mResultColorView) mResultColorView->setBackgroundColor(color);
    // A colour set by code has no touch to end, so both reports go out together and a delegate
    // that acts on touch-up still hears of it.
    informDelegateDidChangeColor();
    informDelegateDidChangeColorTouchUp();
}

void ZelColorPickerController::showHueInControls()
{
    if (mBarPicker) mBarPicker->setValue(mHue);
    if (mSquareView) mSquareView->setHue(mHue);
    if (mSquarePicker) mSquarePicker->setHue(mHue);
}

void ZelColorPickerController::takeBarValue(ZelColorBarPicker& sender)
{
    if (mMovingControls) return;
    applyBarValue(sender);
    informDelegateDidChangeColor();
}

void ZelColorPickerController::takeBarValueTouchUp(ZelColorBarPicker& sender)
{
    applyBarValue(sender);
    informDelegateDidChangeColorTouchUp();
}

void ZelColorPickerController::applyBarValue(const ZelColorBarPicker& sender)
{
    mHue = sender.value();
    if (mSquareView) mSquareView->setHue(mHue);
    if (mSquarePicker) mSquarePicker->setHue(mHue);
    updateResultColor();
}

void ZelColorPickerController::takeSquareValue(ZelColorSquarePicker& sender)
{
    if (mMovingControls) return;
    applySquareValue(sender);
    informDelegateDidChangeColor();
}

void ZelColorPickerController::takeSquareValueTouchUp(ZelColorSquarePicker& sender)
{
    applySquareValue(sender);
    informDelegateDidChangeColorTouchUp();
}

void ZelColorPickerController::applySquareValue(const ZelColorSquarePicker& sender)
{
    mSaturation = sender.value().x;
    mBrightness = sender.value().y;
    updateResultColor();
}

void ZelColorPickerController::takeBackgroundColor(ui::View& sender)
{
    setResultColor(sender.backgroundColor());
}

std::shared_ptr<ui::BarButtonItem> ZelColorPickerController::makeDoneItem()
{
    return ui::BarButtonItem::system(ui::BarButtonSystemItem::Done, [this](ui::BarButtonItem&) { done(); });
}

void ZelColorPickerController::done()
{
    if (auto d = mDelegate.lock()) d->colorPickerControllerDidFinish(*this);
}

void ZelColorPickerController::updateResultColor()
{
    // Colours picked by touch are fully opaque; hue 0 with saturation 1 and brightness 1 gives
    // pure red. Observers are told even when the colour comes out the same.
    mResultColor = gfx::Color::hsb(mHue, mSaturation, mBrightness, 1);
    didChangeValue("resultColor");
    if (mResultColorView) mResultColorView->setBackgroundColor(*mResultColor);
}

void ZelColorPickerController::informDelegateDidChangeColor()
{
    // lock() keeps the delegate alive during the call and gives null once it is gone; the report
    // is then dropped.
    if (auto d = mDelegate.lock()) d->colorPickerControllerDidChangeColor(*this);
}

void ZelColorPickerController::informDelegateDidChangeColorTouchUp()
{
    if (auto d = mDelegate.lock()) d->colorPickerControllerDidChangeColorTouchUp(*this);
}
