#pragma once
// The older alert: a box with a title, a message, optional text fields and
// buttons, shown over the key window. Button indexes are those of the
// platform: the cancel button (when given) is 0, then the others in order.
// A press tells the delegate the index, then the alert dismisses itself
// (will-dismiss, gone, did-dismiss). The buttons are subviews of the alert
// itself, so a subclass's layoutSubviews can find and move them.

#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertView;

class AlertViewDelegate {
public:
    virtual ~AlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(AlertView&, int index) { (void)index; }
    virtual void alertViewWillPresent(AlertView&) {}
    virtual void alertViewDidPresent(AlertView&) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int index) { (void)index; }
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int index) { (void)index; }
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View, public AlertSurface {
public:
    AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate = {},
              std::string cancelButtonTitle = "", std::vector<std::string> otherButtonTitles = {});
    ~AlertView() override;
    std::string className() const override { return "AlertView"; }

    // Makes the alert (through the same set-up as any view) ready to show.
    template <typename T = AlertView, typename... A> static std::shared_ptr<T> make(A&&... args)
    {
        return View::make<T>(std::forward<A>(args)...);
    }

    const std::string& title() const { return mTitle; }
    void setTitle(std::string t);
    const std::string& message() const { return mMessage; }
    void setMessage(std::string m);
    void setDelegate(std::weak_ptr<AlertViewDelegate> d) { mDelegate = std::move(d); }

    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(mButtonTitles.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return mCancelIndex; }
    void setCancelButtonIndex(int index);
    int firstOtherButtonIndex() const;
    // The button Return presses, when not the first other one; the alert
    // then shows it as its default (bold), its cancel button plain.
    void setPreferredButtonIndex(int index);

    AlertViewStyle alertViewStyle() const { return mStyle; }
    void setAlertViewStyle(AlertViewStyle s);
    // Null for an index the style has no field for.
    TextField* textFieldAtIndex(int index) const;

    void show();
    bool isVisible() const { return mVisible; }
    // A tap on the window behind the shown alert (not on it), with where it
    // was in window coordinates; the alert stays.
    void setTapBehindHandler(std::function<void(gfx::Point)> handler);
    // Dismisses as if the button had been pressed, without the clicked call.
    void dismissWithClickedButtonIndex(int index, bool animated);

    // Buttons in index order.
    std::vector<Button*> alertButtons() const override;
    std::vector<TextField*> alertTextFields() const override;
    // Escape cancels and Return takes the preferred button, else the first
    // other one; an alert of one button (a message to acknowledge) gives both to it.
    int escapeButtonIndex() const override;
    int returnButtonIndex() const override;
    // The button's index, or -1 for a view that is none of them.
    int indexOfButton(const View* v) const;

    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    void rebuild();
    void pressed(int index);
    std::string mTitle, mMessage;
    std::weak_ptr<AlertViewDelegate> mDelegate;
    std::vector<std::string> mButtonTitles;
    int mCancelIndex = -1;
    int mPreferredIndex = -1;
    AlertViewStyle mStyle = AlertViewStyle::Default;
    bool mVisible = false;
    bool mBuilt = false;
    bool mNeedsSizing = true;
    std::shared_ptr<Label> mTitleLabel, mMessageLabel;
    std::vector<std::shared_ptr<TextField>> mFields;
    std::vector<std::shared_ptr<Button>> mButtons;  // index order
    std::weak_ptr<AlertBackdropView> mBackdrop;  // the window holds it, and it holds the alert
    std::function<void(gfx::Point)> mTapBehind;
};

} // namespace ui
