/*
 * Presents a dialog in one of two system forms and turns what happens to it into the same delegate
 * calls. make picks the form and build creates the buttons under a shared numbering, cancel first.
 * A controller tap lands in actionChosen, which sends the click and dismissal messages back to
 * back; the alert view reports the two separately through AlertViewForwarder, and the last one the
 * delegate needs lets go of the self-retain. The controller is owned by mPendingController until
 * presentation and afterwards only watched through mAlertController, so the methods here lock it
 * and test for null first.
 */
#include "widgets/MyCustomAlertView.h"

#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Device.h"
#include "platform/ui/TextField.h"

// The alert view's delegate: it must be a separate object the alert can hold weakly.
class MyCustomAlertView::AlertViewForwarder : public ui::AlertViewDelegate {
public:
    explicit AlertViewForwarder(MyCustomAlertView* owner) : mOwner(owner) {}
    void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { mOwner->alertViewClicked(index); }
    void alertViewDidDismissWithButtonIndex(ui::AlertView&, int index) override { mOwner->alertViewDismissed(index); }

private:
    MyCustomAlertView* mOwner;  // owns this forwarder
};

std::shared_ptr<MyCustomAlertView> MyCustomAlertView::make(const std::string& title, const std::string& message,
                                                           MyCustomAlertViewDelegate* delegate,
                                                           const std::string& cancelButtonTitle,
                                                           const std::vector<std::string>& otherButtonTitles)
{
    std::shared_ptr<MyCustomAlertView> alert(new MyCustomAlertView());
    alert->mbUseUIAlertController = ui::Device::current().systemVersionAtLeast("8");
    alert->mDelegate = delegate;
    alert->build(title, message, cancelButtonTitle, otherButtonTitles);
    return alert;
}

MyCustomAlertView::~MyCustomAlertView()
{
    // The forwarder points back here without owning, so an alert view that outlives the wrapper
    // must forget its delegate.
    if (mOrdinaryUIAlertView) mOrdinaryUIAlertView->setDelegate({});
}

void MyCustomAlertView::build(const std::string& title, const std::string& message,
                              const std::string& cancelButtonTitle, const std::vector<std::string>& otherButtonTitles)
{
    const bool hasCancel = !cancelButtonTitle.empty();
    if (hasCancel) mCancelButtonIndex = 0;
    // Cancel, OK and More get 0, 1 and 2; without a cancel title OK and More get 0 and 1, and the
    // cancel index stays -1.
    if (!otherButtonTitles.empty()) mFirstOtherButtonIndex = hasCancel ? 1 : 0;

    if (mbUseUIAlertController) {
        auto controller = ui::AlertController::make(title, message, ui::AlertControllerStyle::Alert);
        // The handlers hold the wrapper once it is presented: the shown controller keeps it alive.
        auto cell = mKeeper.cell();
        auto add = [&](const std::string& t, ui::AlertActionStyle style, int number) {
            auto action = ui::AlertAction::make(t, style, [cell, number](ui::AlertAction&) {
                if (auto self = *cell) self->actionChosen(number);
            });
            controller->addAction(action);
            // Adding in number order keeps each action at its own number in mActions, which
            // setPreferredButtonIndex relies on.
            mActions.push_back(action);
        };
        if (hasCancel) add(cancelButtonTitle, ui::AlertActionStyle::Cancel, 0);
        int number = hasCancel ? 1 : 0;
        for (const auto& other : otherButtonTitles) add(other, ui::AlertActionStyle::Default, number++);
        // The weak reference is taken first, because the move on the next line empties the local
        // pointer.
        mAlertController = controller;
        mPendingController = std::move(controller);
    } else {
        mForwarder = std::make_shared<AlertViewForwarder>(this);
        mOrdinaryUIAlertView = ui::AlertView::make(title, message, mForwarder);
        // alertViewClicked passes the index on untranslated, so the buttons go in here in the same
        // order as above.
        if (hasCancel) mOrdinaryUIAlertView->setCancelButtonIndex(mOrdinaryUIAlertView->addButtonWithTitle(cancelButtonTitle));
        for (const auto& other : otherButtonTitles) mOrdinaryUIAlertView->addButtonWithTitle(other);
    }
    // Return answers with the first other button on either system, and the
    // dialog shows that one as its default alike.
    setPreferredButtonIndex(mFirstOtherButtonIndex);
}

void MyCustomAlertView::presentWithViewController(ui::ViewController& controller)
{
    if (mbUseUIAlertController) {
        auto alert = mAlertController.lock();
        if (!alert) return;
        alert->view()->setNeedsLayout();
        // Until the reset below, wrapper, controller, actions and cell hold one another in a ring,
        // so nothing may return between the two.
        mKeeper.keep(shared_from_this());
        controller.presentViewController(alert, true);
        // From now on the presenter owns the controller; one that could not be
        // shown goes, and takes the wrapper with it once the caller lets go.
        mPendingController.reset();
        return;
    }
    mSelfWhileShown = shared_from_this();
    mOrdinaryUIAlertView->show();
}

void MyCustomAlertView::setTapBehindHandler(std::function<void(gfx::Point)> handler)
{
    if (!mbUseUIAlertController) {
        mOrdinaryUIAlertView->setTapBehindHandler(std::move(handler));
        return;
    }
    if (auto alert = mAlertController.lock()) alert->setTapBehindHandler(std::move(handler));
}

void MyCustomAlertView::setPreferredButtonIndex(int index)
{
    if (!mbUseUIAlertController) {
        mOrdinaryUIAlertView->setPreferredButtonIndex(index);
        return;
    }
    auto alert = mAlertController.lock();
    // A dialog with only a cancel button arrives here from build with -1 and gets no preferred
    // action; an index past the last button is ignored as well.
    if (alert && index >= 0 && static_cast<size_t>(index) < mActions.size()) alert->setPreferredAction(mActions[size_t(index)].lock());
}

void MyCustomAlertView::setAlertViewStyle(int style)
{
    mAlertViewStyle = style;
    if (mbUseUIAlertController) {
        if (auto alert = mAlertController.lock()) alert->addTextField([](ui::TextField&) {});
        return;
    }
    mOrdinaryUIAlertView->setAlertViewStyle(static_cast<ui::AlertViewStyle>(style));
}

ui::TextField* MyCustomAlertView::textFieldAtIndex(int index) const
{
    if (index < 0) return nullptr;
    if (mbUseUIAlertController) {
        auto alert = mAlertController.lock();
        if (!alert) return nullptr;
        auto fields = alert->textFields();
        // The pointer does not own the field, so callers must not keep it beyond the dialog.
        return static_cast<size_t>(index) < fields.size() ? fields[index] : nullptr;
    }
    return mOrdinaryUIAlertView->textFieldAtIndex(index);
}

void MyCustomAlertView::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (!mbUseUIAlertController) {
        mOrdinaryUIAlertView->dismissWithClickedButtonIndex(index, animated);
        return;
    }
    auto alert = mAlertController.lock();
    if (!alert) return;
    auto self = shared_from_this();  // dismissing releases the controller, which held us
    // Dismissal from code sends only the dismissal message in this form, not a click. The captured
    // self keeps the wrapper alive until the presenter has finished and run this.
    auto tell = [self, index] {
        if (self->mDelegate && self->mDelegate->implementsDidDismissWithButtonIndex())
            self->mDelegate->alertViewDidDismissWithButtonIndex(*self, index);
    };
    // Without a presenter there is no dismissal to wait for, so the delegate hears at once.
    if (auto* presenter = alert->presentingViewController())
        presenter->dismissViewController(animated, tell);
    else
        tell();
}

void MyCustomAlertView::actionChosen(int index)
{
    // The delegate may let the dialog go, or be replaced through setDelegate, during the click;
    // hence the held reference and the second test of mDelegate.
    auto self = shared_from_this();
    if (mDelegate) mDelegate->alertViewClickedButtonAtIndex(*this, index);
    if (mDelegate && mDelegate->implementsDidDismissWithButtonIndex())
        mDelegate->alertViewDidDismissWithButtonIndex(*this, index);
}

void MyCustomAlertView::alertViewClicked(int index)
{
    if (mDelegate) mDelegate->alertViewClickedButtonAtIndex(*this, index);
    // A delegate that ignores dismissal has nothing more to hear, so the link is cut now. With one
    // that takes it, or with none, release waits for alertViewDismissed.
    if (mDelegate && !mDelegate->implementsDidDismissWithButtonIndex()) {
        mOrdinaryUIAlertView->setDelegate({});
        releaseSelfLater();
    }
}

void MyCustomAlertView::alertViewDismissed(int index)
{
    if (mDelegate && mDelegate->implementsDidDismissWithButtonIndex())
        mDelegate->alertViewDidDismissWithButtonIndex(*this, index);
    mOrdinaryUIAlertView->setDelegate({});
    releaseSelfLater();
}

// The self-retain goes at the next turn of the run loop, when the alert view's
// own callbacks have returned.
void MyCustomAlertView::releaseSelfLater()
{
    // Empty after an earlier release, since the move below clears it, so a second call does
    // nothing.
    if (!mSelfWhileShown) return;
    fnd::RunLoop::main().performAfter(0, [keep = std::move(mSelfWhileShown)] {});
}
