#include "platform/ui/NavigationBar.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>
#include <tuple>
#include <utility>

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

bool NavigationBar::pressEscape()
{
    if (mBack && mBack->superview() == this && !mBack->isHidden() && mBack->isEnabled()) {
        mBack->sendActionsForControlEvents(ControlEventTouchUpInside);
        return true;
    }
    if (!mTop) return false;
    for (BarButtonSystemItem wanted : {BarButtonSystemItem::Cancel, BarButtonSystemItem::Done})
        for (const auto* items : {&mTop->leftBarButtonItems(), &mTop->rightBarButtonItems()})
            for (const auto& item : *items)
                if (item->systemItem() == wanted && item->isEnabled()) {
                    auto keep = item;
                    keep->trigger();
                    return true;
                }
    return false;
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

namespace {

constexpr const char* kBackChevron = "\u2039";

// The back button's width with this title (at most a third of the bar), and
// whether its title had to be cut to keep to that.
std::pair<float, bool> SizeBackButton(Button& back, const std::string& title, float barWidth)
{
    back.setTitle(title.empty() ? kBackChevron : std::string(kBackChevron) + " " + title);
    back.sizeToFit();
    return {std::min(back.frame().width(), barWidth / 3), back.frame().width() > barWidth / 3};
}

} // namespace

void NavigationBar::rebuild()
{
    for (auto& v : mItemViews) v->removeFromSuperview();
    mItemViews.clear();
    if (mBack) mBack->removeFromSuperview();
    if (mTitle) mTitle->removeFromSuperview();
    if (!mTop) return;
    gfx::Rect b = bounds();
    float left = b.x() + kBarItemSpacing, right = b.maxX() - kBarItemSpacing;

    // The right items are the screen's own actions: they are placed first, and
    // the back button's title gives way to them and to the title.
    right = LayoutBarItems(*this, *this, mTop->rightBarButtonItems(), left, right, true, mItemViews);
    const std::string& title = mTop->title();
    const gfx::Font titleFont = mTitleFont ? *mTitleFont : gfx::Font::boldSystemFont(17);
    const float titleWidth = title.empty() || mTop->titleView() ? 0 : std::ceil(gfx::MeasureLine(titleFont, title));

    bool showBack = mPrevious && !mTop->hidesBackButton() &&
                    (mTop->leftBarButtonItems().empty() || mTop->leftItemsSupplementBackButton());
    float backWidth = 0;
    bool backCut = false;
    if (showBack) {
        std::string backTitle = mPrevious->backBarButtonItem() ? mPrevious->backBarButtonItem()->displayTitle()
                                : !mPrevious->title().empty() ? mPrevious->title()
                                                              : "Back";
        mBack = Button::make(ButtonType::System);
        mBack->titleLabel()->setFont(gfx::Font::systemFont(17));
        std::tie(backWidth, backCut) = SizeBackButton(*mBack, backTitle, b.width());
        auto onBack = mOnBack;
        mBack->addAction([onBack](Control&, const Event*) {
            if (onBack) onBack();
        }, ControlEventTouchUpInside);
        addSubview(mBack);
        left += backWidth + kBarItemSpacing;
    }
    const size_t firstLeftView = mItemViews.size();
    if (!showBack || mTop->leftItemsSupplementBackButton())
        left = LayoutBarItems(*this, *this, mTop->leftBarButtonItems(), left, right, false, mItemViews);
    // As the platform does: a back title that would be cut, or would leave
    // no room for the title, becomes "Back", then the chevron alone.
    for (const char* shorter : {"Back", ""}) {
        if (!showBack || (!backCut && left + titleWidth <= right)) break;
        const auto [width, cut] = SizeBackButton(*mBack, shorter, b.width());
        const float saved = backWidth - width;
        if (saved <= 0) continue;
        backCut = cut;
        backWidth -= saved;
        left -= saved;
        for (size_t i = firstLeftView; i < mItemViews.size(); ++i) {
            gfx::Rect f = mItemViews[i]->frame();
            mItemViews[i]->setFrame({f.x() - saved, f.y(), f.width(), f.height()});
        }
    }
    if (showBack) mBack->setFrame({b.x() + kBarItemSpacing, 0, backWidth, b.height()});

    if (auto tv = mTop->titleView()) {
        tv->setCenter({b.midX(), b.midY()});
        addSubview(tv);
        mItemViews.push_back(tv);
        return;
    }
    if (!mTitle) {
        mTitle = View::make<Label>();
        mTitle->setTextAlignment(gfx::TextAlignment::Center);
    }
    mTitle->setFont(titleFont);
    mTitle->setTextColor(mTitleColor ? *mTitleColor
                         : mStyle == BarStyle::Black ? gfx::Color::white()
                                                     : gfx::Color::black());
    mTitle->setText(title);
    // Centred on the bar when there is room, else between the items; left out
    // where not even a letter and the ellipsis would show.
    float tw = std::min(titleWidth, std::max(0.0f, right - left));
    if (tw < titleFont.size()) return;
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
