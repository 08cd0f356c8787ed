#pragma once
// The top cell of a mixer strip: the channel's program by name (a drum kit
// on a drum channel). A touch opens a picker in a popover beside the cell;
// each choice is written to the bound value and announced as "modelValue".

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/PopoverController.h"
#include "player/mixer/MyMIDISuperView.h"
#include "widgets/QLPopoverController.h"

#include <memory>

class MyProgramPickerViewController;
class ProgramCellScreen;

class MyMIDIProgramView : public MyMIDISuperView,
                          public ui::PickerViewDataSource,
                          public ui::PickerViewDelegate,
                          public QLPopoverControllerDelegate {
public:
    // Posted by the player screen when playback starts: a shown picker closes.
    static constexpr const char* kDismissPopoverNotification = "MyDismissPopoverIfNeeded";
    // In the mixer, the channel's solo button: touches reach it while the picker shows.
    static constexpr int kPassthroughTagOffset = 96;
    static constexpr float kAnchorLift = 15;

    explicit MyMIDIProgramView(gfx::Rect frame = {});
    ~MyMIDIProgramView() override;
    std::string className() const override { return "MyMIDIProgramView"; }

    // The screen every program cell presents its picker in (not owned).
    static void setScreen(ProgramCellScreen* screen);

    int channel() const { return mChannel; }
    void setChannel(int channel);
    // Read from the playback state each time: the song can change it.
    bool isDrumChannel() const;
    // The text the cell shows for its value now.
    std::string programName() const;
    const std::shared_ptr<ui::Label>& label() const { return mLabel; }

    // Opens the picker beside the cell (the mixer reopens one after a rotation).
    void displayPickerPopover();
    // Closes a shown picker and says whether there was one.
    bool dismissPickerViewIfVisible();
    bool isPickerVisible() const { return mQLPopover || mSystemPopover; }
    MyProgramPickerViewController* pickerController() const { return mPicker.get(); }
    // Simultaneous touches over all program cells; only the first opens a picker.
    static int touchesInProgress();

    float frameLineWidth = 3;

    void awakeFromLayout() override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesMoved(const ui::TouchSet&, const ui::Event*) override {}
    void touchesEnded(const ui::TouchSet& touches, const ui::Event* event) override;
    void touchesCancelled(const ui::TouchSet& touches, const ui::Event* event) override;

    int numberOfComponentsInPickerView(ui::PickerView& pv) override;
    int numberOfRowsInComponent(ui::PickerView& pv, int component) override;
    std::string titleForRow(ui::PickerView& pv, int row, int component) override;
    void didSelectRow(ui::PickerView& pv, int row, int component) override;

    bool popoverControllerShouldDismissPopover(QLPopoverController&) override { return true; }
    void popoverControllerDidDismissPopover(QLPopoverController&) override { releasePopover(); }

private:
    class SystemPopoverDelegate;
    void choose(int program);
    void releasePopover();
    void endTouches(const ui::TouchSet& touches);
    // A shown picker keeps the wheels it was opened with.
    bool pickerShowsDrums() const;

    std::shared_ptr<ui::Label> mLabel;
    int mChannel = 0;
    std::shared_ptr<MyProgramPickerViewController> mPicker;
    std::shared_ptr<QLPopoverController> mQLPopover;
    std::shared_ptr<ui::PopoverController> mSystemPopover;
    std::shared_ptr<SystemPopoverDelegate> mSystemDelegate;
    // The last dismissed popover, kept until the next so its fade can finish.
    std::shared_ptr<QLPopoverController> mClosingQLPopover;
    std::shared_ptr<ui::PopoverController> mClosingSystemPopover;
    fnd::ObserverToken mDismissToken;
};
