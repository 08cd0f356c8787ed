/*
 * Shows a channel's program name in a cell and turns touches into program choices. The first touch
 * opens a popover whose wheels use the cell itself as data source and delegate, so a turned wheel
 * comes back to didSelectRow, becomes a program number and leaves through setModelValue. An iPad
 * gets the system popover, other devices a QLPopoverController, and releasePopover drops picker
 * and popover together. awakeFromLayout has to run before layout, drawing or a choice, since these
 * use the label without a check.
 */
#include "player/mixer/MyMIDIProgramView.h"

#include "engine/PlayerState.h"
#include "platform/graphics/Context.h"
#include "platform/ui/Device.h"
#include "player/mixer/GMProgramNames.h"
#include "player/mixer/MyProgramPickerViewController.h"
#include "player/mixer/ProgramCellScreen.h"
#include "player/mixer/WidgetColors.h"

#include <algorithm>

namespace {
// Shared by the cells, so a second finger on another cell finds a count above zero and opens no
// second picker.
int gProgramTouches = 0;
ProgramCellScreen* gProgramCellScreen = nullptr;
} // namespace

// The system popover holds its delegate weakly; the cell is its delegate
// through this, which lives as long as the cell.
class MyMIDIProgramView::SystemPopoverDelegate : public ui::PopoverControllerDelegate {
public:
    explicit SystemPopoverDelegate(MyMIDIProgramView& cell) : mCell(cell) {}
    void popoverControllerDidDismissPopover(ui::PopoverController&) override { mCell.releasePopover(); }

private:
    MyMIDIProgramView& mCell;
};

MyMIDIProgramView::MyMIDIProgramView(gfx::Rect frame) : MyMIDISuperView(frame)
{
    mSystemDelegate = std::make_shared<SystemPopoverDelegate>(*this);
    mDismissToken = fnd::NotificationCenter::defaultCenter().addObserver(
        kDismissPopoverNotification, nullptr, [this](const fnd::Notification&) { dismissPickerViewIfVisible(); });
}

MyMIDIProgramView::~MyMIDIProgramView()
{
    // The observer calls back through a bare this, so its token is dropped before anything else is
    // taken down.
    mDismissToken = {};
    if (mPicker) mPicker->detach();
    if (mQLPopover) {
        // Without a delegate, the dismissal below cannot call releasePopover on a cell that is
        // being destroyed.
        mQLPopover->setDelegate(nullptr);
        mQLPopover->dismissPopoverAnimated(false);
    }
    if (mSystemPopover) mSystemPopover->dismissPopoverAnimated(false);
    if (mClosingQLPopover) mClosingQLPopover->setDelegate(nullptr);
}

void MyMIDIProgramView::setScreen(ProgramCellScreen* screen) { gProgramCellScreen = screen; }

int MyMIDIProgramView::touchesInProgress() { return gProgramTouches; }

void MyMIDIProgramView::awakeFromLayout()
{
    mLabel = ui::View::make<ui::Label>(bounds());
    mLabel->setFont(gfx::Font::systemFont(ui::Device::current().isPad() ? 15 : 10));
    mLabel->setBackgroundColor(gfx::Color::white());
    mLabel->setTextAlignment(gfx::TextAlignment::Center);
    mLabel->setLineBreakMode(gfx::LineBreak::TruncateTail);
    mLabel->setText(programName());
    addSubview(mLabel);
}

void MyMIDIProgramView::layoutSubviews()
{
    MyMIDISuperView::layoutSubviews();
    gfx::Rect b = bounds();
    // One point stays free on each side so the label's white background does not cover the whole
    // frame line; below two points of width the result is 0, not negative.
    mLabel->setFrame({b.x() + 1, b.y(), std::max(0.0f, b.width() - 2), b.height()});
}

void MyMIDIProgramView::setChannel(int channel)
{
    mChannel = std::clamp(channel, 0, kMidiChannels - 1);
    setNeedsDisplay();
}

bool MyMIDIProgramView::isDrumChannel() const { return GetPlayerState()->drumChannels[mChannel] != 0; }

std::string MyMIDIProgramView::programName() const { return ProgramDisplayName(modelValue(), isDrumChannel()); }

void MyMIDIProgramView::drawRect(gfx::Context& cx, gfx::Rect)
{
    // The name is fetched again at each drawing because the song can change the program or the
    // drum flag without passing through this cell.
    mLabel->setText(programName());
    cx.saveGState();
    cx.setShouldAntialias(false);
    cx.setStrokeColor(kWidgetFrameGrey);
    cx.setLineWidth(frameLineWidth);
    cx.strokeRect(bounds());
    cx.restoreGState();
}

void MyMIDIProgramView::touchesBegan(const ui::TouchSet& touches, const ui::Event*)
{
    // Each touch counts by itself: two fingers landing together raise the count from 0 to 2, and
    // the picker opens once.
    for (size_t i = 0; i < touches.size(); ++i)
        if (gProgramTouches++ == 0) displayPickerPopover();
}

void MyMIDIProgramView::touchesEnded(const ui::TouchSet& touches, const ui::Event*) { endTouches(touches); }
void MyMIDIProgramView::touchesCancelled(const ui::TouchSet& touches, const ui::Event*) { endTouches(touches); }

void MyMIDIProgramView::endTouches(const ui::TouchSet& touches)
{
    // A surplus end stops at zero; a negative count would keep the next touch from opening the
    // picker.
    gProgramTouches = std::max(0, gProgramTouches - static_cast<int>(touches.size()));
}

void MyMIDIProgramView::displayPickerPopover()
{
    dismissPickerViewIfVisible();
    bool drum = isDrumChannel();
    mPicker = std::make_shared<MyProgramPickerViewController>(*this, *this, drum);
    gfx::Size size = mPicker->programPicker()->frame().size;

    std::shared_ptr<ui::View> sibling;
    if (auto* parent = superview())
        for (auto& v : parent->subviews())
            if (v.get() != this && v->tag() == tag() + kPassthroughTagOffset) sibling = v;
    gfx::Point origin = sibling ? sibling->frame().origin : frame().origin;
    // The anchor has the cell's size but stands at the sibling's origin, 15 points higher, in the
    // superview's coordinates; each branch converts it to the view it presents in.
    gfx::Rect anchor{origin.x, origin.y - kAnchorLift, frame().width(), frame().height()};
    const ui::View* from = superview();

    if (ui::Device::current().isPad()) {
        mSystemPopover = std::make_shared<ui::PopoverController>(mPicker);
        mSystemPopover->setDelegate(mSystemDelegate);
        mSystemPopover->setPopoverContentSize(size);
        if (sibling) mSystemPopover->setPassthroughViews({sibling});
        gfx::Rect inCell = from ? convertRectFromView(anchor, from) : anchor;
        mSystemPopover->presentPopoverFromRect(inCell, *this, ui::PopoverArrowAny, true);
    } else {
        ui::View* screen = gProgramCellScreen ? gProgramCellScreen->mainScreenView() : nullptr;
        if (!screen) {
            screen = this;
            while (screen->superview()) screen = screen->superview();
        }
        mQLPopover = QLPopoverController::make(mPicker);
        mQLPopover->setDelegate(this);
        mQLPopover->setPopoverContentSize(size);
        if (sibling) mQLPopover->setPassthroughViews({sibling});
        gfx::Rect inScreen = from ? from->convertRectToView(anchor, screen) : anchor;
        mQLPopover->presentPopoverFromRect(inScreen, *screen, ui::PopoverArrowAny, true);
    }
    mPicker->selectRow(drum ? DrumPickerRowOfProgram(modelValue()) : std::clamp<int>(modelValue(), 0, 127));
}

bool MyMIDIProgramView::dismissPickerViewIfVisible()
{
    if (!isPickerVisible()) return false;
    // These copies must be taken before releasePopover resets the members, or the fading popover
    // would lose its owner here.
    mClosingQLPopover = mQLPopover;
    mClosingSystemPopover = mSystemPopover;
    if (mPicker) mPicker->detach();
    if (mClosingQLPopover) {
        mClosingQLPopover->setDelegate(nullptr);
        mClosingQLPopover->dismissPopoverAnimated(true);
    }
    if (mClosingSystemPopover) mClosingSystemPopover->dismissPopoverAnimated(true);
    releasePopover();
    return true;
}

// Runs when a popover reports its dismissal as well as from dismissPickerViewIfVisible; a second
// call finds null pointers and does nothing.
void MyMIDIProgramView::releasePopover()
{
    if (mPicker) mPicker->detach();
    mPicker.reset();
    mQLPopover.reset();
    mSystemPopover.reset();
}

bool MyMIDIProgramView::pickerShowsDrums() const { return mPicker ? mPicker->isDrumChannel() : isDrumChannel(); }

int MyMIDIProgramView::numberOfComponentsInPickerView(ui::PickerView&) { return pickerShowsDrums() ? 1 : 2; }

int MyMIDIProgramView::numberOfRowsInComponent(ui::PickerView& pv, int component)
{
    if (pickerShowsDrums()) return MyProgramPickerViewController::kDrumRows;
    (void)pv;
    return component == 0 ? 16 : 8;
}

std::string MyMIDIProgramView::titleForRow(ui::PickerView& pv, int row, int component)
{
    // Rows 0 to 9 are kit names; from 10 on the program is row - 10, so row 35 names drum program
    // 25.
    if (pickerShowsDrums()) return row < 10 ? gGMDrumKitNames[std::max(row, 0)] : ProgramDisplayName(row - 10, true);
    if (component == 0) return gGMProgramFamilyNames[std::clamp(row, 0, 15)];
    // The second wheel's titles hang on the first: family 3, row 2 gives 3 * 8 + 2 = 26. A
    // negative selection counts as row 0.
    int family = std::max(pv.selectedRowInComponent(0), 0);
    return gGMProgramShortNames[std::clamp(family * 8 + row, 0, 127)];
}

void MyMIDIProgramView::didSelectRow(ui::PickerView& pv, int row, int component)
{
    if (pickerShowsDrums()) {
        choose(DrumPickerProgramOfRow(row));
        return;
    }
    // A new family changes the titles of the second wheel. The program is then taken from both
    // wheels: family 5 and instrument 3 give 43.
    if (component == 0) pv.reloadComponent(1);
    int family = std::max(pv.selectedRowInComponent(0), 0);
    int instrument = std::max(pv.selectedRowInComponent(1), 0);
    choose(family * 8 + instrument);
}

void MyMIDIProgramView::choose(int program)
{
    setModelValue(static_cast<int16_t>(std::clamp(program, 0, 127)));
    mLabel->setText(programName());
    setNeedsDisplay();
}
