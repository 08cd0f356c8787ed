#pragma once
// What a controller shows on a navigation bar while it is on top: a title (or
// a title view), items on the left and right, and the back item that the next
// controller's back button shows.

#include "platform/ui/BarButtonItem.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class View;
class BarItemHost;

class NavigationItem {
public:
    NavigationItem() = default;
    ~NavigationItem();
    NavigationItem(const NavigationItem&) = delete;
    NavigationItem& operator=(const NavigationItem&) = delete;

    const std::string& title() const { return mTitle; }
    void setTitle(std::string t);
    const std::shared_ptr<View>& titleView() const { return mTitleView; }
    void setTitleView(std::shared_ptr<View> v);
    const std::string& prompt() const { return mPrompt; }
    void setPrompt(std::string p);

    // Both lists begin at their edge of the bar: the first left item stands
    // at the left (after the back button), the first right item at the right.
    const std::vector<BarButtonItemRef>& leftBarButtonItems() const { return mLeft; }
    const std::vector<BarButtonItemRef>& rightBarButtonItems() const { return mRight; }
    BarButtonItemRef leftBarButtonItem() const { return mLeft.empty() ? nullptr : mLeft.front(); }
    BarButtonItemRef rightBarButtonItem() const { return mRight.empty() ? nullptr : mRight.front(); }
    void setLeftBarButtonItems(std::vector<BarButtonItemRef> items, bool animated = false);
    void setRightBarButtonItems(std::vector<BarButtonItemRef> items, bool animated = false);
    void setLeftBarButtonItem(BarButtonItemRef item, bool animated = false);
    void setRightBarButtonItem(BarButtonItemRef item, bool animated = false);
    // Shown as the back button of the next item on the stack.
    const BarButtonItemRef& backBarButtonItem() const { return mBack; }
    void setBackBarButtonItem(BarButtonItemRef item);
    bool hidesBackButton() const { return mHidesBack; }
    void setHidesBackButton(bool hide, bool animated = false);
    bool leftItemsSupplementBackButton() const { return mSupplement; }
    void setLeftItemsSupplementBackButton(bool on);

    // The bar showing this item (set by the bar) is told of every change.
    void setBar(BarItemHost* bar) { mBar = bar; }

private:
    void changed();
    std::string mTitle;
    std::shared_ptr<View> mTitleView;
    std::string mPrompt;
    std::vector<BarButtonItemRef> mLeft, mRight;
    BarButtonItemRef mBack;
    bool mHidesBack = false;
    bool mSupplement = false;
    BarItemHost* mBar = nullptr;
};

} // namespace ui
