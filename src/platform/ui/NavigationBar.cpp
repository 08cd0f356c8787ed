#include "platform/ui/NavigationBar.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace ui {

NavigationBar::NavigationBar(gfx::Rect frame) : View(frame)
{
    setAutoresizingMask(FlexibleWidth | FlexibleBottomMargin);
}

NavigationBar::~NavigationBar()
{
    if (mTop) mTop->setBar(nullptr);
    if (mPrevious) mPrevious->setBar(nullptr);
}

void NavigationBar::showItems(NavigationItem* top, NavigationItem* previous, std::function<void()> onBack)
{
    // Both items are watched: the back button shows the title of the one below.
    for (NavigationItem* old : {mTop, mPrevious})
        if (old && old != top && old != previous) old->setBar(nullptr);
    mTop = top;
    mPrevious = previous;
    mOnBack = std::move(onBack);
    if (mTop) mTop->setBar(this);
    if (mPrevious) mPrevious->setBar(this);
    barItemsChanged();
}

void NavigationBar::navigationItemGone(NavigationItem* item)
{
    if (mTop == item) mTop = nullptr;
    if (mPrevious == item) mPrevious = nullptr;
    barItemsChanged();
}

void NavigationBar::barItemsChanged()
{
    mRebuild = true;
    setNeedsLayout();
}

void NavigationBar::setBarTintColor(std::optional<gfx::Color> c) { setDrawn(mBarTint, c); }
void NavigationBar::setBarStyle(BarStyle s)
{
    mStyle = s;
    setNeedsDisplay();
    barItemsChanged();
}
void NavigationBar::setTitleTextAttributes(std::optional<gfx::Color> color, std::optional<gfx::Font> font)
{
    mTitleColor = color;
    mTitleFont = std::move(font);
    barItemsChanged();
}
void NavigationBar::setBackgroundImage(std::shared_ptr<const gfx::Image> image, BarMetrics) { setDrawn(mBackground, std::move(image)); }

// Adding the item views asks for layout again: the row is built only when
// something shown changed, or the bar's size did.
void NavigationBar::layoutSubviews()
{
    if (!mRebuild && mBuiltSize == bounds().size) return;
    mRebuild = false;
    mBuiltSize = bounds().size;
    rebuild();
}

void NavigationBar::rebuild()
{
    for (auto& v : mItemViews) v->removeFromSuperview();
    mItemViews.clear();
    if (mBack) mBack->removeFromSuperview();
    if (mTitle) mTitle->removeFromSuperview();
    if (!mTop) return;
    gfx::Rect b = bounds();
    float left = b.x() + kBarItemSpacing, right = b.maxX() - kBarItemSpacing;

    bool showBack = mPrevious && !mTop->hidesBackButton() &&
                    (mTop->leftBarButtonItems().empty() || mTop->leftItemsSupplementBackButton());
    if (showBack) {
        std::string title = mPrevious->backBarButtonItem() ? mPrevious->backBarButtonItem()->displayTitle()
                            : !mPrevious->title().empty() ? mPrevious->title()
                                                          : "Back";
        mBack = Button::make(ButtonType::System);
        mBack->setTitle("\u2039 " + title);
        mBack->titleLabel()->setFont(gfx::Font::systemFont(17));
        mBack->sizeToFit();
        float w = std::min(mBack->frame().width(), b.width() / 3);
        mBack->setFrame({left, 0, w, b.height()});
        auto onBack = mOnBack;
        mBack->addAction([onBack](Control&, const Event*) {
            if (onBack) onBack();
        }, ControlEventTouchUpInside);
        addSubview(mBack);
        left += w + kBarItemSpacing;
    }
    if (!showBack || mTop->leftItemsSupplementBackButton())
        left = LayoutBarItems(*this, *this, mTop->leftBarButtonItems(), left, right, false, mItemViews);
    right = LayoutBarItems(*this, *this, mTop->rightBarButtonItems(), left, right, true, mItemViews);

    if (auto tv = mTop->titleView()) {
        gfx::Rect f = tv->frame();
        tv->setCenter({b.midX(), b.midY()});
        (void)f;
        addSubview(tv);
        mItemViews.push_back(tv);
        return;
    }
    if (!mTitle) {
        mTitle = View::make<Label>();
        mTitle->setTextAlignment(gfx::TextAlignment::Center);
    }
    mTitle->setFont(mTitleFont ? *mTitleFont : gfx::Font::boldSystemFont(17));
    mTitle->setTextColor(mTitleColor ? *mTitleColor
                         : mStyle == BarStyle::Black ? gfx::Color::white()
                                                     : gfx::Color::black());
    mTitle->setText(mTop->title());
    // Centred on the bar when there is room, else between the items.
    float tw = std::min(std::ceil(gfx::MeasureLine(mTitle->font(), mTop->title())), std::max(0.0f, right - left));
    float x = std::clamp(b.midX() - tw / 2, left, std::max(left, right - tw));
    mTitle->setFrame({x, 0, tw, b.height()});
    addSubview(mTitle);
}

void NavigationBar::drawRect(gfx::Context& cx, gfx::Rect)
{
    gfx::Color fill = mBarTint ? *mBarTint
                      : mStyle == BarStyle::Black ? gfx::Color::white(0.1f)
                                                  : gfx::Color::white(0.97f);
    DrawBarBackground(cx, bounds(), mBackground.get(), fill, false);
}

} // namespace ui
