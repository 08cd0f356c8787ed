#pragma once
// The older action sheet: a column of buttons (a destructive one first, the
// others, a cancel one last) sliding up from the bottom of a view, or on the
// iPad shown beside a rectangle or a bar item, where the cancel button is
// not shown and a tap outside counts as cancel. Indexes follow the order of
// creation: destructive 0, the others, then cancel.

#include "platform/ui/AlertLayout.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/PopoverPresentation.h"
#include "platform/ui/View.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class ActionSheet;
class BarButtonItem;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int index) { (void)index; }
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int index) { (void)index; }
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int index) { (void)index; }
};

class ActionSheet : public View, public AlertSurface {
public:
    ActionSheet(std::string title, std::weak_ptr<ActionSheetDelegate> delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles);
    std::string className() const override { return "ActionSheet"; }

    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return static_cast<int>(mTitles.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return mCancelIndex; }
    void setCancelButtonIndex(int i) { mCancelIndex = i; }
    int destructiveButtonIndex() const { return mDestructiveIndex; }
    void setDelegate(std::weak_ptr<ActionSheetDelegate> d) { mDelegate = std::move(d); }

    void showInView(View& view);
    void showFromRect(gfx::Rect rect, View& view, bool animated);
    void showFromBarButtonItem(BarButtonItem& item, bool animated);
    bool isVisible() const { return mVisible; }
    void dismissWithClickedButtonIndex(int index, bool animated);

    std::vector<Button*> alertButtons() const override;
    // Escape is the cancel button (shown or not); a menu has no default for Return.
    int escapeButtonIndex() const override { return mCancelIndex; }
    int returnButtonIndex() const override { return -1; }
    // Touches on the sheet between its buttons stay on it (they would reach the backdrop and cancel).
    void touchesBegan(const TouchSet&, const Event*) override {}
    void touchesEnded(const TouchSet&, const Event*) override {}
    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;

private:
    void present(Window& w, std::optional<gfx::Rect> source);
    void pressed(int index);
    std::string mTitle;
    std::weak_ptr<ActionSheetDelegate> mDelegate;
    std::vector<std::string> mTitles;
    int mCancelIndex = -1, mDestructiveIndex = -1;
    bool mVisible = false;
    bool mPopover = false;
    std::shared_ptr<Label> mTitleLabel;
    std::vector<std::shared_ptr<Button>> mButtons;
    std::weak_ptr<View> mBackdrop;
};

} // namespace ui
