#pragma once
// Every dialog that needs an answer: one object with the older alert view's
// interface that shows an alert controller on system 8 and later and an
// alert view before, and forwards the answer to its delegate in the alert
// view's terms, standing in itself as the alert. Dialogs are told apart by
// `tag`.
//
// Callers make it, set tag and style, present it and drop their reference:
// the shown dialog keeps it alive (the controller's actions hold it; the
// alert view form holds itself until the answer has been forwarded).

#include "platform/graphics/Geometry.h"
#include "widgets/ShownKeeper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class AlertAction;
class AlertController;
class AlertView;
class TextField;
class ViewController;
} // namespace ui

class MyCustomAlertView;

class MyCustomAlertViewDelegate {
public:
    virtual ~MyCustomAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index)
    {
        (void)alert;
        (void)index;
    }
    // Whether the delegate takes the dismissal message below: a delegate that
    // does not lets the alert view form release the wrapper on the click.
    virtual bool implementsDidDismissWithButtonIndex() const { return false; }
    virtual void alertViewDidDismissWithButtonIndex(MyCustomAlertView& alert, int index)
    {
        (void)alert;
        (void)index;
    }
};

// The style that every caller sets: one plain text field.
inline constexpr int kMyAlertViewStylePlainTextInput = 2;

class MyCustomAlertView : public std::enable_shared_from_this<MyCustomAlertView> {
public:
    // An empty cancel title means none.
    static std::shared_ptr<MyCustomAlertView> make(const std::string& title, const std::string& message,
                                                   MyCustomAlertViewDelegate* delegate,
                                                   const std::string& cancelButtonTitle,
                                                   const std::vector<std::string>& otherButtonTitles);
    ~MyCustomAlertView();
    MyCustomAlertView(const MyCustomAlertView&) = delete;
    MyCustomAlertView& operator=(const MyCustomAlertView&) = delete;

    void presentWithViewController(ui::ViewController& controller);
    // A tap on the window behind the shown dialog, with where it was in window
    // coordinates; the dialog stays.
    void setTapBehindHandler(std::function<void(gfx::Point)> handler);
    void dismissWithClickedButtonIndex(int index, bool animated);

    int alertViewStyle() const { return mAlertViewStyle; }
    void setAlertViewStyle(int style);
    // Null when there is no such field.
    ui::TextField* textFieldAtIndex(int index) const;

    // The button Return presses, drawn as the default: the first other button unless set.
    void setPreferredButtonIndex(int index);
    int firstOtherButtonIndex() const { return mFirstOtherButtonIndex; }
    int cancelButtonIndex() const { return mCancelButtonIndex; }
    int tag() const { return mTag; }
    void setTag(int tag) { mTag = tag; }
    MyCustomAlertViewDelegate* delegate() const { return mDelegate; }
    void setDelegate(MyCustomAlertViewDelegate* d) { mDelegate = d; }
    bool usesAlertController() const { return mbUseUIAlertController; }
    std::shared_ptr<ui::AlertController> alertController() const { return mAlertController.lock(); }
    const std::shared_ptr<ui::AlertView>& ordinaryUIAlertView() const { return mOrdinaryUIAlertView; }

private:
    class AlertViewForwarder;
    MyCustomAlertView() = default;
    void build(const std::string& title, const std::string& message, const std::string& cancelButtonTitle,
               const std::vector<std::string>& otherButtonTitles);
    void actionChosen(int index);
    void alertViewClicked(int index);
    void alertViewDismissed(int index);
    void releaseSelfLater();

    int mAlertViewStyle = 0;
    int mFirstOtherButtonIndex = -1;
    int mCancelButtonIndex = -1;
    int mTag = 0;
    // Held until presented; the presenter owns it from then on.
    std::shared_ptr<ui::AlertController> mPendingController;
    std::weak_ptr<ui::AlertController> mAlertController;
    // By button index; the controller holds them (their handlers hold this wrapper).
    std::vector<std::weak_ptr<ui::AlertAction>> mActions;
    ShownKeeper<MyCustomAlertView> mKeeper;
    MyCustomAlertViewDelegate* mDelegate = nullptr;  // not owned: long-lived screens
    std::shared_ptr<ui::AlertView> mOrdinaryUIAlertView;
    std::shared_ptr<AlertViewForwarder> mForwarder;
    std::shared_ptr<MyCustomAlertView> mSelfWhileShown;  // the alert view form's self-retain
    bool mbUseUIAlertController = false;
};
