#pragma once
// A choice among a few actions, in the design of the alert wrapper: an
// alert controller as an action sheet on system 8 and later, the older
// action sheet before. The completion handler gets the wrapper and the
// chosen number: the other titles 0, 1, 2 ..., then the cancel title, then
// the destructive title, alike on every system.

#include "widgets/ShownKeeper.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class ActionSheet;
class AlertController;
class BarButtonItem;
class View;
class ViewController;
} // namespace ui

class MyCustomActionSheet : public std::enable_shared_from_this<MyCustomActionSheet> {
public:
    using CompletionHandler = std::function<void(MyCustomActionSheet&, int index)>;
    // Empty titles mean none.
    static std::shared_ptr<MyCustomActionSheet> make(const std::string& title, const std::string& cancelButtonTitle,
                                                     const std::string& destructiveButtonTitle,
                                                     const std::vector<std::string>& otherButtonTitles);
    ~MyCustomActionSheet();
    MyCustomActionSheet(const MyCustomActionSheet&) = delete;
    MyCustomActionSheet& operator=(const MyCustomActionSheet&) = delete;

    // Beside the middle of the view, without an arrow.
    void presentWithViewController(ui::ViewController& controller, ui::View& view, CompletionHandler handler);
    void presentWithViewController(ui::ViewController& controller, ui::BarButtonItem& item, CompletionHandler handler);
    // Over the controller.
    void presentWithViewController(ui::ViewController& controller, CompletionHandler handler);

    int firstOtherButtonIndex() const { return mFirstOtherButtonIndex; }
    int cancelButtonIndex() const { return mCancelButtonIndex; }
    int destructiveButtonIndex() const { return mDestructiveButtonIndex; }
    bool usesAlertController() const { return mbUseUIAlertController; }

private:
    class SheetForwarder;
    MyCustomActionSheet() = default;
    void build(const std::string& title, const std::string& cancel, const std::string& destructive,
               const std::vector<std::string>& others);
    void chosen(int index);
    void sheetClicked(int sheetIndex);
    void presentController(ui::ViewController& controller);

    int mFirstOtherButtonIndex = -1;
    int mCancelButtonIndex = -1;
    int mDestructiveButtonIndex = -1;
    int mOtherCount = 0;
    CompletionHandler completionHandler;
    std::shared_ptr<ui::AlertController> mPendingController;  // until presented
    ShownKeeper<MyCustomActionSheet> mKeeper;
    std::shared_ptr<ui::ActionSheet> actionSheet;
    std::shared_ptr<SheetForwarder> mForwarder;
    std::shared_ptr<MyCustomActionSheet> mSelfWhileShown;
    bool mbUseUIAlertController = false;
};
