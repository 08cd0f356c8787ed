#pragma once
// The bar above a navigation controller's content: the top item's title (or
// title view) in the middle, its left items (beside the back button when it
// asks for that) and its right items from the right edge, and a back button
// titled after the item below it. Where the bar is short of room the right
// items keep theirs, the back button's title becomes "Back" and then its
// chevron alone, and only then is the title cut (or left out).

#include "platform/graphics/Font.h"
#include "platform/ui/BarItemView.h"
#include "platform/ui/View.h"

#include <functional>

namespace gfx {
class Image;
}

namespace ui {

class NavigationItem;
class Button;
class Label;

enum class BarStyle { Default, Black };

class NavigationBar : public View, public BarItemHost {
public:
    explicit NavigationBar(gfx::Rect frame = {});
    ~NavigationBar() override;
    std::string className() const override { return "NavigationBar"; }

    // The item shown and the one under it (null at the root); `onBack` runs for the back button.
    void showItems(NavigationItem* top, NavigationItem* previous, std::function<void()> onBack);
    NavigationItem* topItem() const { return mTop; }
    Button* backButton() const { return mBack.get(); }
    Label* titleLabel() const { return mTitle.get(); }
    // What Escape does in a dialog: the back button's tap, else the top item's
    // Cancel, else its Done. False when the bar shows none of them enabled.
    bool pressEscape();

    std::optional<gfx::Color> barTintColor() const { return mBarTint; }
    void setBarTintColor(std::optional<gfx::Color> c);
    BarStyle barStyle() const { return mStyle; }
    void setBarStyle(BarStyle s);
    bool isTranslucent() const { return mTranslucent; }
    void setTranslucent(bool on) { mTranslucent = on; }
    void setTitleTextAttributes(std::optional<gfx::Color> color, std::optional<gfx::Font> font);
    void setBackgroundImage(std::shared_ptr<const gfx::Image> image, BarMetrics metrics);

    gfx::Size sizeThatFits(gfx::Size size) const override { return {size.width, kBarHeight}; }
    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    void barItemsChanged() override;
    void navigationItemGone(NavigationItem* item) override;

private:
    void rebuild();
    bool mRebuild = true;
    gfx::Size mBuiltSize;
    NavigationItem* mTop = nullptr;
    NavigationItem* mPrevious = nullptr;
    std::function<void()> mOnBack;
    std::shared_ptr<Button> mBack;
    std::shared_ptr<Label> mTitle;
    std::vector<std::shared_ptr<View>> mItemViews;
    std::optional<gfx::Color> mBarTint;
    BarStyle mStyle = BarStyle::Default;
    bool mTranslucent = true;
    std::optional<gfx::Color> mTitleColor;
    std::optional<gfx::Font> mTitleFont;
    std::shared_ptr<const gfx::Image> mBackground;
};

} // namespace ui
