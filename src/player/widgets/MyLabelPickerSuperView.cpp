/*
 * Draws a framed text box and runs the popover with the picker that a touch on it opens. The touch
 * reaches the subclass through displayPickerPopover, and setupAndPresentPickerPopover builds the
 * wheel with the box as its data source and keeps whichever popover kind it presents until that is
 * dismissed. drawRect records the text it shows, and redrawNeeded compares with that record.
 */
#include "player/widgets/MyLabelPickerSuperView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/PopoverPresentation.h"
#include "player/karaoke/DrawingHelpers.h"
#include "player/mixer/WidgetColors.h"
#include "songmodel/SongStore.h"
#include "util/MyUIFont.h"

#include <cmath>
#include <stdexcept>

void StrokeFrameRect(gfx::Context& cx, gfx::Rect r)
{
    cx.setLineWidth(2);
    cx.setLineJoin(gfx::LineJoin::Miter);
    cx.setStrokeColor(kWidgetFrameGrey);
    float left = r.origin.x, top = r.origin.y;
    float right = left + r.size.width, bottom = top + r.size.height;
    StrokeLine(cx, left, bottom, left, top);
    StrokeLine(cx, left, top, right, top);
    StrokeLine(cx, right, top, right, bottom);
    StrokeLine(cx, right, bottom, left, bottom);
}

MyLabelPickerSuperView::MyLabelPickerSuperView(gfx::Rect frame) : ui::View(frame)
{
    gfx::Rect b = bounds();
    // The inset keeps the label inside the frame lines. A box 28 high leaves 26 for the label, and
    // floor(26 / 1.2) gives a font size of 21.
    gfx::Rect inner{b.origin.x + 1, b.origin.y + 1, b.size.width - 2, b.size.height - 2};
    mLabel = std::make_shared<ui::Label>(inner);
    mLabel->setFont(MyRegularMonoSpacedFontOfSize(std::floor(inner.size.height / 1.2f)));
    mLabel->setTextColor(gfx::Color::rgba(0, 0, 0, 1));
    mLabel->setTextAlignment(gfx::TextAlignment::Center);
    mLabel->setBackgroundColor(gfx::Color::rgba(1, 1, 1, 1));
    addSubview(mLabel);
    mDismissObserver = fnd::NotificationCenter::defaultCenter().addObserver(
        kMyDismissPopoverIfNeeded, nullptr, [this](const fnd::Notification&) { dismissPicker(true); });
}

MyLabelPickerSuperView::~MyLabelPickerSuperView()
{
    // The observer's lambda holds a bare this, so its registration goes first, while the members
    // it uses still exist.
    mDismissObserver.reset();
    // The popovers must not call back into a box that is going.
    if (mQLPopover) mQLPopover->setDelegate(nullptr);
    mQLPopover.reset();
    mSystemPopover.reset();
}

bool MyLabelPickerSuperView::redrawNeeded()
{
    if (bClosed) return false;
    return currentDisplayText() != prevDisplayString;
}

bool MyLabelPickerSuperView::isPickerShown() const
{
    return (mQLPopover && mQLPopover->isPopoverVisible()) || (mSystemPopover && mSystemPopover->isPopoverVisible());
}

bool MyLabelPickerSuperView::dismissPickerViewIfVisible()
{
    if (bClosed || !isPickerShown()) return false;
    dismissPicker(true);
    return true;
}

void MyLabelPickerSuperView::dismissPicker(bool animated)
{
    // Each pointer is moved out first, so the member is already empty if the dismissal leads back
    // into this box, while p keeps the popover alive until the call returns.
    if (auto p = std::move(mQLPopover)) {
        p->setDelegate(nullptr);
        p->dismissPopoverAnimated(animated);
    }
    if (auto p = std::move(mSystemPopover)) p->dismissPopoverAnimated(animated);
}

void MyLabelPickerSuperView::displayPickerPopover()
{
    throw std::invalid_argument("-[MyLabelPickerSuperView displayPickerPopover] must be overridden in a subclass");
}

std::shared_ptr<MySingleRowPickerViewController> MyLabelPickerSuperView::setupAndPresentPickerPopover()
{
    // At most one picker is open per box; the old one goes without animation before the new one
    // comes.
    dismissPicker(false);
    auto content = std::make_shared<MySingleRowPickerViewController>(this);
    gfx::Size size = content->view()->bounds().size;
    gfx::Rect own{{0, 0}, bounds().size};
    if (ui::Device::current().isPad()) {
        mSystemPopover = std::make_shared<ui::PopoverController>(content);
        // This pointer shares the box's ownership but points at its delegate base, so the box must
        // already be held by a shared_ptr, or shared_from_this throws.
        mSystemPopover->setDelegate(
            std::shared_ptr<ui::PopoverControllerDelegate>(shared_from_this(), static_cast<ui::PopoverControllerDelegate*>(this)));
        mSystemPopover->setPopoverContentSize(size);
        mSystemPopover->presentPopoverFromRect(own, *this, ui::PopoverArrowAny, true);
        return content;
    }
    ui::View* main = mHost ? mHost->mainScreenView() : nullptr;
    if (!main) main = superview();
    // With neither a host view nor a superview nothing is presented, but the caller still gets a
    // controller whose row it can set.
    if (!main) return content;
    mQLPopover = QLPopoverController::make(content);
    mQLPopover->setDelegate(this);
    mQLPopover->setPopoverContentSize(size);
    // The system popover takes a rectangle in the box's own coordinates; this one needs it in
    // those of the main view.
    gfx::Rect anchor{convertPointToView({0, 0}, main), bounds().size};
    mQLPopover->presentPopoverFromRect(anchor, *main, ui::PopoverArrowAny, true);
    return content;
}

void MyLabelPickerSuperView::touchesBegan(const ui::TouchSet& touches, const ui::Event* event)
{
    (void)touches, (void)event;
    if (!bClosed && gSongLoaded.load()) displayPickerPopover();
}

void MyLabelPickerSuperView::drawRect(gfx::Context& cx, gfx::Rect dirty)
{
    (void)dirty;
    // A closed box is hidden by its owner's layout; it keeps its last text.
    if (bClosed) return;
    StrokeFrameRect(cx, bounds());
    // The text is fetched once, so the record and the label agree.
    prevDisplayString = currentDisplayText();
    mLabel->setText(prevDisplayString);
}

bool MyLabelPickerSuperView::popoverControllerShouldDismissPopover(QLPopoverController&) { return true; }
void MyLabelPickerSuperView::popoverControllerDidDismissPopover(QLPopoverController&) { mQLPopover.reset(); }
bool MyLabelPickerSuperView::popoverControllerShouldDismissPopover(ui::PopoverController&) { return true; }
void MyLabelPickerSuperView::popoverControllerDidDismissPopover(ui::PopoverController&) { mSystemPopover.reset(); }

int MyLabelPickerSuperView::numberOfComponentsInPickerView(ui::PickerView&) { return 1; }
