/*
 * Stores what a controller puts on a navigation bar and tells the bar after each store. Every
 * setter ends in changed(), directly or through the list setter it calls; the bar is not told
 * which field changed, nor whether the value differs. With no bar set, the values are simply kept.
 * The animated flags have no effect here.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/ui/BarItemView.h"
#include "platform/ui/View.h"

namespace ui {

NavigationItem::~NavigationItem()
{
    if (mBar) mBar->navigationItemGone(this);
}

void NavigationItem::changed()
{
    if (mBar) mBar->barItemsChanged();
}

void NavigationItem::setTitle(std::string t)
{
    mTitle = std::move(t);
    changed();
}
void NavigationItem::setTitleView(std::shared_ptr<View> v)
{
    mTitleView = std::move(v);
    changed();
}
void NavigationItem::setPrompt(std::string p)
{
    mPrompt = std::move(p);
    changed();
}
void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemRef> items, bool)
{
    mLeft = std::move(items);
    changed();
}
void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemRef> items, bool)
{
    mRight = std::move(items);
    changed();
}
void NavigationItem::setLeftBarButtonItem(BarButtonItemRef item, bool animated)
{
    // A null item gives an empty list, not a list holding null, so leftBarButtonItem() then
    // returns null through its empty check.
    setLeftBarButtonItems(item ? std::vector<BarButtonItemRef>{item} : std::vector<BarButtonItemRef>{}, animated);
}
void NavigationItem::setRightBarButtonItem(BarButtonItemRef item, bool animated)
{
    setRightBarButtonItems(item ? std::vector<BarButtonItemRef>{item} : std::vector<BarButtonItemRef>{}, animated);
}
void NavigationItem::setBackBarButtonItem(BarButtonItemRef item)
{
    mBack = std::move(item);
    changed();
}
void NavigationItem::setHidesBackButton(bool hide, bool)
{
    mHidesBack = hide;
    changed();
}
void NavigationItem::setLeftItemsSupplementBackButton(bool on)
{
    mSupplement = on;
    changed();
}

} // namespace ui
