/*
 * Offers a choice through one of two system widgets and brings both answer paths down to a single
 * call of the completion handler. make fixes the form, build prepares either a pending controller
 * or an older sheet, and a presentWithViewController overload stores the handler before showing
 * it. A controller action carries its number straight to chosen, while a click on the older sheet
 * goes through SheetForwarder to sheetClicked, which translates it first. While shown, the wrapper
 * is kept alive through mKeeper in the controller form and mSelfWhileShown in the other.
 */
#include "widgets/MyCustomActionSheet.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Device.h"

class MyCustomActionSheet::SheetForwarder : public ui::ActionSheetDelegate {
public:
    explicit SheetForwarder(MyCustomActionSheet* owner) : mOwner(owner) {}
    void actionSheetClickedButtonAtIndex(ui::ActionSheet&, int index) override { mOwner->sheetClicked(index); }

private:
    MyCustomActionSheet* mOwner;  // owns this forwarder
};

std::shared_ptr<MyCustomActionSheet> MyCustomActionSheet::make(const std::string& title, const std::string& cancel,
                                                               const std::string& destructive,
                                                               const std::vector<std::string>& others)
{
    std::shared_ptr<MyCustomActionSheet> sheet(new MyCustomActionSheet());
    sheet->mbUseUIAlertController = ui::Device::current().systemVersionAtLeast("8");
    sheet->build(title, cancel, destructive, others);
    return sheet;
}

MyCustomActionSheet::~MyCustomActionSheet()
{
    if (actionSheet) actionSheet->setDelegate({});
}

void MyCustomActionSheet::build(const std::string& title, const std::string& cancel, const std::string& destructive,
                                const std::vector<std::string>& others)
{
    mOtherCount = static_cast<int>(others.size());
    if (!others.empty()) mFirstOtherButtonIndex = 0;
    // With two others, a cancel and a destructive title the numbers are 0 and 1, then 2, then 3;
    // without the cancel title destructive becomes 2. A missing button keeps its index of -1.
    int next = mOtherCount;
    if (!cancel.empty()) mCancelButtonIndex = next++;
    if (!destructive.empty()) mDestructiveButtonIndex = next++;

    if (mbUseUIAlertController) {
        auto controller = ui::AlertController::make(title, "", ui::AlertControllerStyle::ActionSheet);
        auto cell = mKeeper.cell();  // the shown controller's actions keep the wrapper
        auto add = [&](const std::string& t, ui::AlertActionStyle style, int number) {
            controller->addAction(ui::AlertAction::make(t, style, [cell, number](ui::AlertAction&) {
                if (auto self = *cell) self->chosen(number);
            }));
        };
        for (int i = 0; i < mOtherCount; ++i) add(others[i], ui::AlertActionStyle::Default, i);
        // Destructive is added ahead of cancel although its number is higher; each action carries
        // its own number, so the order of adding does not affect the answer.
        if (mDestructiveButtonIndex >= 0) add(destructive, ui::AlertActionStyle::Destructive, mDestructiveButtonIndex);
        if (mCancelButtonIndex >= 0) add(cancel, ui::AlertActionStyle::Cancel, mCancelButtonIndex);
        mPendingController = std::move(controller);
        return;
    }
    mForwarder = std::make_shared<SheetForwarder>(this);
    actionSheet = ui::View::make<ui::ActionSheet>(title, mForwarder, cancel, destructive, others);
}

void MyCustomActionSheet::presentController(ui::ViewController& controller)
{
    // Moving the controller out means it is presented at most once; later calls stop at the test.
    auto alert = std::move(mPendingController);
    if (!alert) return;
    // The cell must be filled before the controller is shown, or a tap would find it empty and
    // answer nothing.
    mKeeper.keep(shared_from_this());
    controller.presentViewController(alert, true);
}

void MyCustomActionSheet::presentWithViewController(ui::ViewController& controller, ui::View& view,
                                                    CompletionHandler handler)
{
    completionHandler = std::move(handler);
    if (mbUseUIAlertController) {
        if (!mPendingController) return;
        auto& popover = mPendingController->popoverPresentationController();
        popover.sourceView = view.shared_from_this();
        popover.sourceRect = {view.bounds().midX(), view.bounds().midY(), 1, 1};
        popover.permittedArrowDirections = 0;
        presentController(controller);
        return;
    }
    // The older sheet has no action closures to hold the wrapper, so it holds itself until
    // sheetClicked.
    mSelfWhileShown = shared_from_this();
    actionSheet->showInView(view);
}

void MyCustomActionSheet::presentWithViewController(ui::ViewController& controller, ui::BarButtonItem& item,
                                                    CompletionHandler handler)
{
    completionHandler = std::move(handler);
    if (mbUseUIAlertController) {
        if (!mPendingController) return;
        auto& popover = mPendingController->popoverPresentationController();
        popover.barButtonItem = item.shared_from_this();
        popover.permittedArrowDirections = ui::PopoverArrowAny;
        presentController(controller);
        return;
    }
    mSelfWhileShown = shared_from_this();
    actionSheet->showFromBarButtonItem(item, true);
}

void MyCustomActionSheet::presentWithViewController(ui::ViewController& controller, CompletionHandler handler)
{
    completionHandler = std::move(handler);
    if (mbUseUIAlertController) {
        presentController(controller);
        return;
    }
    mSelfWhileShown = shared_from_this();
    actionSheet->showInView(*controller.view());
}

void MyCustomActionSheet::chosen(int index)
{
    // The handler may drop the last outside reference; this one keeps the object, and the handler
    // stored in it, alive until the call returns.
    auto self = shared_from_this();
    if (completionHandler) completionHandler(*this, index);
}

// The older sheet counts destructive 0, the others, cancel; ours counts the
// others first so that a number means the same button on every system.
void MyCustomActionSheet::sheetClicked(int sheetIndex)
{
    // With titles A and B, a cancel and a destructive button, the older sheet's 0, 1, 2, 3 become
    // 3, 0, 1, 2. Without a destructive button nothing precedes the others, and their numbers pass
    // unchanged.
    int index = sheetIndex;
    if (sheetIndex == actionSheet->cancelButtonIndex())
        index = mCancelButtonIndex;
    else if (sheetIndex == actionSheet->destructiveButtonIndex())
        index = mDestructiveButtonIndex;
    else if (actionSheet->destructiveButtonIndex() >= 0)
        index = sheetIndex - 1;
    chosen(index);
    actionSheet->setDelegate({});
    // Released a turn later, since the sheet that is calling is held by this object and must
    // outlast the call.
    if (mSelfWhileShown) fnd::RunLoop::main().performAfter(0, [keep = std::move(mSelfWhileShown)] {});
}
