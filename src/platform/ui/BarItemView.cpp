/*
 * Turns bar button items into views and lays them out in a row. LayoutBarItems walks the items,
 * calls MakeBarItemView for those that are not spaces, and places the views it gets back. Each
 * item is also listed with its host and given a plain pointer to it, and the host's destructor
 * walks that list to take the pointers back.
 */
#include "platform/ui/BarItemView.h"

#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

void DrawBarBackground(gfx::Context& cx, const gfx::Rect& b, const gfx::Image* image, const gfx::Color& fill,
                       bool hairlineAtTop)
{
    // The image is stretched over the whole bar and replaces both fill and hairline.
    if (image) {
        cx.drawImage(*image, b);
        return;
    }
    cx.setFillColor(fill);
    cx.fillRect(b);
    cx.setFillColor(gfx::Color::white(0, 0.3f));
    cx.fillRect({b.x(), hairlineAtTop ? b.y() : b.maxY() - 0.5f, b.width(), 0.5f});
}

BarItemHost::~BarItemHost()
{
    // An item may have died or moved to another bar since it was listed; the owner test leaves the
    // new bar's pointer alone.
    for (auto& w : mHosted)
        if (auto item = w.lock(); item && item->owner() == this) item->setOwner(nullptr, nullptr);
}

void BarItemHost::host(BarButtonItem& item)
{
    // Entries of dead items are dropped on each call, so rebuilding the row does not pile them up.
    std::erase_if(mHosted, [](auto& w) { return w.expired(); });
    mHosted.push_back(item.weak_from_this());
}

std::shared_ptr<View> MakeBarItemView(BarButtonItem& item, BarItemHost& host)
{
    // A custom view is used as it stands: the item's title, font, colours and width are not
    // applied to it.
    if (item.customView()) {
        host.host(item);
        item.setOwner(&host, item.customView());
        return item.customView();
    }
    auto b = Button::make(ButtonType::System);
    std::string title = item.displayTitle();
    b->setTitle(title);
    if (item.image()) b->setImage(item.image());
    b->titleLabel()->setFont(item.titleFont() ? *item.titleFont()
                                              : item.style() == BarButtonItemStyle::Done ? gfx::Font::boldSystemFont(17)
                                                                                         : gfx::Font::systemFont(17));
    // A state the item gives nothing for stays unset, so the button's own fallback fills it.
    for (unsigned st : {unsigned(ControlStateNormal), unsigned(ControlStateHighlighted), unsigned(ControlStateDisabled)}) {
        if (auto c = item.titleColor(st)) b->setTitleColor(*c, st);
        if (auto bg = item.backgroundImage(st, BarMetrics::Default)) b->setBackgroundImage(bg, st);
    }
    if (item.tintColor()) b->setTintColor(item.tintColor());
    b->setEnabled(item.isEnabled());
    // The item's tag is the item's own, as on the platform: screens tag their
    // bar items and their views with the same numbers (the Files bar's 1000
    // to 1004, the main screen's middle views 1000 to 1002).
    std::weak_ptr<BarButtonItem> weak = item.weak_from_this();
    // The button keeps this closure, so a strong reference would keep the item alive with it. A
    // tap after the item is gone does nothing.
    b->addAction([weak](Control&, const Event*) {
        if (auto i = weak.lock()) i->trigger();
    }, ControlEventTouchUpInside);
    b->sizeToFit();
    gfx::Rect f = b->frame();
    // A set width wins, even one under 30. Otherwise a title 10 wide fits in 22 with the button's
    // padding and is widened to 30.
    float w = item.width() > 0 ? item.width() : std::max(f.width(), 30.0f);
    b->setFrame({0, 0, w, kBarHeight});
    host.host(item);
    item.setOwner(&host, b);
    return b;
}

float LayoutBarItems(View& bar, BarItemHost& host, const std::vector<BarButtonItemRef>& items, float x0, float x1, bool fromRight,
                     std::vector<std::shared_ptr<View>>& made)
{
    // Runs parallel to the items, with null for a space, so one index serves both in the second
    // pass.
    std::vector<std::shared_ptr<View>> views;
    float used = 0;
    int flexible = 0;
    for (auto& item : items) {
        if (item->isSpace()) {
            views.push_back(nullptr);
            if (item->systemItem() == BarButtonSystemItem::FlexibleSpace) ++flexible;
            else used += item->width();
            continue;
        }
        auto v = MakeBarItemView(*item, host);
        used += v->frame().width();
        views.push_back(v);
    }
    // The max keeps an empty list from wrapping the unsigned count below zero.
    used += kBarItemSpacing * static_cast<float>(std::max<size_t>(1, items.size()) - 1);
    // From 0 to 320 with a 60 wide item, a flexible space and a 44 wide item, used is 60 + 44 + 16
    // = 120 and the space gets 200. An overfull row gives 0 and runs past its end.
    float share = flexible ? std::max(0.0f, (x1 - x0 - used) / static_cast<float>(flexible)) : 0;
    float h = bar.bounds().height();
    float x = fromRight ? x1 : x0;
    for (size_t k = 0; k < items.size(); ++k) {
        float w = views[k] ? views[k]->frame().width()
                  : items[k]->systemItem() == BarButtonSystemItem::FlexibleSpace ? share
                                                                                : items[k]->width();
        float left = fromRight ? x - w : x;
        if (views[k]) {
            // A view taller than the bar is cut to its height; a lower one is centred.
            float vh = std::min(views[k]->frame().height(), h);
            views[k]->setFrame({left, (h - vh) / 2, w, vh});
            bar.addSubview(views[k]);
            made.push_back(views[k]);
        }
        x = fromRight ? left - kBarItemSpacing : left + w + kBarItemSpacing;
    }
    // One spacing beyond the last item, or the starting edge if there were none.
    return x;
}

} // namespace ui
