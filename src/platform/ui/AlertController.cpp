/*
 * Builds an alert or action sheet from actions and text fields and performs at most one of the
 * actions. loadView installs the backdrop and has buildBox fill it; later changes to the contents
 * go through buildBox again, which replaces the whole box. Button taps, and taps outside a popover
 * that has a cancel action, end in performAction, which dismisses the controller and then calls
 * the handler. Buttons are indexed by their place in mActions, whatever order they are displayed
 * in.
 */
#include "platform/ui/AlertController.h"

#include "platform/graphics/Context.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextField.h"

#include <algorithm>

namespace ui {

std::shared_ptr<AlertAction> AlertAction::make(std::string title, AlertActionStyle style, Handler handler)
{
    auto a = std::make_shared<AlertAction>();
    a->mTitle = std::move(title);
    a->mStyle = style;
    a->mHandler = std::move(handler);
    return a;
}

// The box on screen: its buttons in action order, its fields in order.
class AlertController::BoxView : public View, public AlertSurface {
public:
    using View::View;
    std::string className() const override { return "AlertControllerView"; }
    // Gives the buttons in action order, so that escapeIndex and returnIndex can be used as
    // positions in this list.
    std::vector<Button*> alertButtons() const override
    {
        std::vector<Button*> out;
        for (auto& b : buttons) out.push_back(b.get());
        return out;
    }
    std::vector<TextField*> alertTextFields() const override
    {
        std::vector<TextField*> out;
        for (auto& f : fields) out.push_back(f.get());
        return out;
    }
    int escapeButtonIndex() const override { return escapeIndex; }
    int returnButtonIndex() const override { return returnIndex; }
    void drawRect(gfx::Context& cx, gfx::Rect) override { DrawAlertBox(cx, bounds(), alertButtons(), framed); }
    // Set for a popover, and passed to DrawAlertBox as its last argument.
    bool framed = false;
    // Touches between the buttons end at the box instead of going on to the backdrop, where they
    // could count as a tap outside.
    void touchesBegan(const TouchSet&, const Event*) override {}
    void touchesEnded(const TouchSet&, const Event*) override {}
    std::vector<std::shared_ptr<Button>> buttons;
    std::vector<std::shared_ptr<TextField>> fields;
    int escapeIndex = -1, returnIndex = -1;
};

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : mMessage(std::move(message)), mStyle(style)
{
    setTitle(title);
    setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
}

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message,
                                                       AlertControllerStyle style)
{
    return ViewController::make<AlertController>(std::move(title), std::move(message), style);
}

// Actions and fields added after the view was loaded show too: the box is built again.
void AlertController::addAction(std::shared_ptr<AlertAction> action)
{
    if (!action) return;
    mActions.push_back(std::move(action));
    if (isViewLoaded()) buildBox();
}

void AlertController::addTextField(std::function<void(TextField&)> configure)
{
    if (mStyle != AlertControllerStyle::Alert) return;  // sheets have no fields, as on the platform
    auto field = MakeAlertField("", false);
    if (configure) configure(*field);
    mFields.push_back(std::move(field));
    if (isViewLoaded()) buildBox();
}

void AlertController::setPreferredAction(std::shared_ptr<AlertAction> action)
{
    // Only an action already added can be preferred, so addAction has to come first; a null or
    // unknown action clears the preference.
    mPreferred = std::find(mActions.begin(), mActions.end(), action) != mActions.end() ? std::move(action) : nullptr;
    if (isViewLoaded()) buildBox();
}

// An alert of one action that destroys nothing is a message to acknowledge:
// both keys take it.
static bool IsAcknowledgement(AlertControllerStyle style, const std::vector<std::shared_ptr<AlertAction>>& actions)
{
    // The size test comes before the element access, so an empty list is never indexed.
    return style == AlertControllerStyle::Alert && actions.size() == 1 &&
           actions[0]->style() != AlertActionStyle::Destructive;
}

int AlertController::escapeActionIndex() const
{
    // The first cancel action wins, in sheets as well as alerts. Without one, only a lone
    // acknowledging action answers to Escape.
    for (size_t i = 0; i < mActions.size(); ++i)
        if (mActions[i]->style() == AlertActionStyle::Cancel) return static_cast<int>(i);
    return IsAcknowledgement(mStyle, mActions) ? 0 : -1;
}

int AlertController::returnActionIndex() const
{
    // The order of these tests is the priority: a lone acknowledgement, then the preferred action,
    // then the only Default-style one. Cancel and Save without a preference give Save; Save and
    // Discard, both of Default style, give -1.
    if (mStyle != AlertControllerStyle::Alert) return -1;
    if (IsAcknowledgement(mStyle, mActions)) return 0;
    if (auto it = std::find(mActions.begin(), mActions.end(), mPreferred); mPreferred && it != mActions.end())
        return static_cast<int>(it - mActions.begin());
    int only = -1;
    for (size_t i = 0; i < mActions.size(); ++i) {
        if (mActions[i]->style() != AlertActionStyle::Default) continue;
        if (only >= 0) return -1;  // two choices: Return takes neither
        only = static_cast<int>(i);
    }
    return only;
}

void AlertController::setTapBehindHandler(std::function<void(gfx::Point)> handler)
{
    mTapBehind = std::move(handler);
    if (isViewLoaded()) buildBox();
}

void AlertController::setMessage(std::string m)
{
    mMessage = std::move(m);
    if (isViewLoaded()) buildBox();
}

std::vector<TextField*> AlertController::textFields() const
{
    std::vector<TextField*> out;
    for (auto& f : mFields) out.push_back(f.get());
    return out;
}

void AlertController::loadView()
{
    // buildBox casts the controller's view to this type, so the two must change together.
    auto backdrop = View::make<AlertBackdropView>(Screen::main().bounds());
    backdrop->setAutoresizingMask(FlexibleSize);
    setView(backdrop);
    buildBox();
}

void AlertController::buildBox()
{
    bool pad = Device::current().isPad();
    auto& source = popoverPresentationController();
    // A sheet on the iPad with no source to point at is laid out at the bottom, as on other
    // devices.
    bool popover = pad && mStyle == AlertControllerStyle::ActionSheet && source.hasSource();
    auto backdrop = std::static_pointer_cast<AlertBackdropView>(view());
    backdrop->setBackgroundColor(popover ? gfx::Color::clear() : gfx::Color::white(0, 0.4f));
    if (mBox) mBox->removeFromSuperview();
    mBox = View::make<BoxView>(gfx::Rect{0, 0, 100, 100});
    mBox->setOpaque(false);
    mBox->framed = popover;
    AlertParts parts;
    parts.sheet = mStyle == AlertControllerStyle::ActionSheet;
    auto titleLabel = MakeAlertLabel(*mBox, title(), mStyle == AlertControllerStyle::Alert);
    auto messageLabel = MakeAlertLabel(*mBox, mMessage, false);
    parts.title = titleLabel.get();
    parts.message = messageLabel.get();
    // The same field objects move into each new box, so text already typed survives a rebuild,
    // while labels and buttons are made afresh.
    for (auto& f : mFields) {
        mBox->addSubview(f);
        mBox->fields.push_back(f);
        parts.fields.push_back(f.get());
    }
    // Both indexes are needed before the buttons are made, since the Return index decides which
    // button is bold.
    mBox->escapeIndex = escapeActionIndex();
    mBox->returnIndex = returnActionIndex();
    // The action Return presses is shown as the default, as desktop dialogs
    // show theirs (a sheet's Return presses nothing, so its look is unchanged).
    const int preferredIndex = mBox->returnIndex;
    std::weak_ptr<ViewController> weak = weak_from_this();
    int cancelIndex = -1;
    for (size_t i = 0; i < mActions.size(); ++i) {
        auto& a = *mActions[i];
        auto role = a.style() == AlertActionStyle::Cancel        ? AlertButtonRole::Cancel
                    : a.style() == AlertActionStyle::Destructive ? AlertButtonRole::Destructive
                                                                 : AlertButtonRole::Default;
        if (role == AlertButtonRole::Cancel) cancelIndex = static_cast<int>(i);
        auto b = MakeAlertButton(*mBox, a.title(), role, IsBoldAlertButton(role, static_cast<int>(i), preferredIndex));
        b->setEnabled(a.isEnabled());
        // The weak reference avoids a cycle from the controller through its box and button back to
        // itself. The index stays right because addAction only appends.
        b->addAction([weak, i](Control&, const Event*) {
            if (auto self = std::static_pointer_cast<AlertController>(weak.lock())) self->performAction(i);
        }, ControlEventTouchUpInside);
        mBox->buttons.push_back(b);
    }
    // Display order: a two-button alert puts cancel on the left; otherwise it goes last.
    std::vector<size_t> order;
    // For an alert, OK then Cancel is displayed as 1, 0; Cancel, A, B is displayed as 1, 2, 0. In
    // a popover cancel is left out of the order altogether.
    for (size_t i = 0; i < mActions.size(); ++i)
        if (static_cast<int>(i) != cancelIndex) order.push_back(i);
    if (cancelIndex >= 0 && !popover) {
        if (mActions.size() == 2 && !parts.sheet) order.insert(order.begin(), size_t(cancelIndex));
        else order.push_back(size_t(cancelIndex));
    }
    // The cancel button stays in the list, only hidden, so that the other indexes and the Escape
    // index remain valid.
    if (cancelIndex >= 0 && popover) mBox->buttons[size_t(cancelIndex)]->setHidden(true);
    for (size_t i : order) {
        parts.buttons.push_back(mBox->buttons[i].get());
        parts.roles.push_back(static_cast<int>(i) == cancelIndex ? AlertButtonRole::Cancel : AlertButtonRole::Default);
    }
    float width = parts.sheet ? kSheetWidth : kAlertWidth;
    float h = LayoutAlertParts(parts, width);
    gfx::Rect area = backdrop->bounds();
    // This applies to centred alerts and bottom sheets; the popover branch below replaces it with
    // its own handler.
    backdrop->onTap = mTapBehind;
    if (popover) {
        gfx::Rect src;
        // A bar item that has a view takes precedence over a source view. Either way the rectangle
        // is converted to window coordinates, and if neither is alive it stays as constructed.
        if (auto item = source.barButtonItem.lock(); item && item->view())
            src = item->view()->convertRectToView(item->view()->bounds(), nullptr);
        else if (auto v = source.sourceView.lock())
            src = v->convertRectToView(source.sourceRect, nullptr);
        mBox->setFrame(PlaceBesideSource({width, h}, src, area.insetBy(10, 10), source.permittedArrowDirections));
        backdrop->onTap = [weak, cancelIndex](gfx::Point) {
            auto self = std::static_pointer_cast<AlertController>(weak.lock());
            if (!self) return;
            // A tap outside counts as the cancel action, handler included. With no cancel action
            // the controller just goes away and no handler runs.
            if (cancelIndex >= 0) self->performAction(size_t(cancelIndex));
            else self->dismissViewController(true);
        };
    } else if (parts.sheet) {
        // Centred across the width, with its lower edge 8 points above the bottom; the flexible
        // top margin keeps it there when the backdrop is resized.
        mBox->setFrame({area.midX() - width / 2, area.maxY() - h - 8, width, h});
        mBox->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    } else {
        mBox->setFrame({area.midX() - width / 2, area.midY() - h / 2, width, h});
        mBox->setAutoresizingMask(FlexibleMargins);
    }
    backdrop->addSubview(mBox);
}

void AlertController::viewIsAppearing(bool)
{
    // The first field takes the keyboard focus as the alert appears, so the user can type at once.
    if (mBox && !mBox->fields.empty()) mBox->fields.front()->becomeFirstResponder();
}

void AlertController::performAction(size_t index)
{
    // mActed is never reset here, so a second tap or key press during the dismissal does nothing.
    // A disabled action or an index out of range returns before the flag is set and leaves the
    // alert usable.
    if (mActed || index >= mActions.size() || !mActions[index]->isEnabled()) return;
    mActed = true;
    auto keep = std::static_pointer_cast<AlertController>(shared_from_this());
    auto action = mActions[index];
    // Editing ends while the box is still in place, so no field keeps the focus through the
    // dismissal.
    if (mBox) mBox->endEditing(true);
    // The handler runs as the completion of the dismissal, so it can present something else.
    // Capturing both the controller and the action keeps them alive until then, even if the
    // presenter has let go.
    dismissViewController(true, [keep, action] {
        if (action->mHandler) action->mHandler(*action);
    });
}

} // namespace ui
