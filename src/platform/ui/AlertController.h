#pragma once
// The alert controller: an alert or an action sheet presented as a
// controller, with actions (default, cancel, destructive) whose handlers run
// once the alert has gone, and text fields for alerts (there from the call
// that adds them, so a caller can fill them before the alert shows). On the
// iPad an action sheet with a source (a view and rectangle, or a bar item,
// set on `popoverPresentationController()`) shows beside it, without its
// cancel action; a tap outside then counts as that action.
//
// Escape is the cancel action; Return the preferred action of an alert, else
// its only default-style action (an alert of one plain action gives it both).

#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/ViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class AlertController;
class TextField;

enum class AlertActionStyle { Default, Cancel, Destructive };
enum class AlertControllerStyle { ActionSheet, Alert };

class AlertAction {
public:
    using Handler = std::function<void(AlertAction&)>;
    static std::shared_ptr<AlertAction> make(std::string title, AlertActionStyle style, Handler handler = {});
    const std::string& title() const { return mTitle; }
    AlertActionStyle style() const { return mStyle; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool on) { mEnabled = on; }

private:
    friend class AlertController;
    std::string mTitle;
    AlertActionStyle mStyle = AlertActionStyle::Default;
    Handler mHandler;
    bool mEnabled = true;
};

class AlertController : public ViewController {
public:
    AlertController(std::string title, std::string message, AlertControllerStyle style);
    static std::shared_ptr<AlertController> make(std::string title, std::string message, AlertControllerStyle style);
    std::string className() const override { return "AlertController"; }

    const std::string& message() const { return mMessage; }
    void setMessage(std::string m);
    AlertControllerStyle preferredStyle() const { return mStyle; }
    void addAction(std::shared_ptr<AlertAction> action);
    const std::vector<std::shared_ptr<AlertAction>>& actions() const { return mActions; }
    // One of the actions, for Return; null for none. An alert shows it as its
    // default (bold), its cancel action plain.
    void setPreferredAction(std::shared_ptr<AlertAction> action);
    const std::shared_ptr<AlertAction>& preferredAction() const { return mPreferred; }
    // A tap on the window behind an alert (not on its box), with where it
    // was in window coordinates; the alert stays. A popover sheet takes such
    // a tap as its cancel instead.
    void setTapBehindHandler(std::function<void(gfx::Point)> handler);
    // Alerts only; the configuration runs on the new field.
    void addTextField(std::function<void(TextField&)> configure = {});
    std::vector<TextField*> textFields() const;

    void loadView() override;
    void viewIsAppearing(bool animated) override;
    // Runs the action as its button would: dismiss, then the handler.
    void performAction(size_t index);

private:
    class BoxView;
    void buildBox();
    int escapeActionIndex() const;
    int returnActionIndex() const;
    std::string mMessage;
    AlertControllerStyle mStyle;
    std::vector<std::shared_ptr<AlertAction>> mActions;
    std::shared_ptr<AlertAction> mPreferred;
    std::vector<std::shared_ptr<TextField>> mFields;
    std::shared_ptr<BoxView> mBox;
    std::function<void(gfx::Point)> mTapBehind;
    bool mActed = false;
};

} // namespace ui
