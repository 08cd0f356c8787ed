/*
 * Builds the items of a bar and tells the bar that holds them when one changes. An item starts
 * from one of the factories, which fill its fields directly, as no bar can be listening yet. Once
 * a bar has registered through setOwner, each setter stores its value and then reports through
 * changed(), which does nothing for an item without an owner. A tap comes in through trigger,
 * which runs the action only while the item is enabled.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/ui/BarItemView.h"
#include "platform/ui/View.h"

namespace ui {

// Done and Save get the Done style here; the other kinds keep the default.
std::shared_ptr<BarButtonItem> BarButtonItem::system(BarButtonSystemItem item, Action action)
{
    std::shared_ptr<BarButtonItem> b(new BarButtonItem);
    b->mSystem = item;
    b->mAction = std::move(action);
    if (item == BarButtonSystemItem::Done || item == BarButtonSystemItem::Save) b->mStyle = BarButtonItemStyle::Done;
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::titled(std::string title, BarButtonItemStyle style, Action action)
{
    std::shared_ptr<BarButtonItem> b(new BarButtonItem);
    b->mTitle = std::move(title);
    b->mStyle = style;
    b->mAction = std::move(action);
    return b;
}

// The title is left empty, so displayTitle gives no text for an item made this way.
std::shared_ptr<BarButtonItem> BarButtonItem::withImage(std::shared_ptr<const gfx::Image> image,
                                                        BarButtonItemStyle style, Action action)
{
    auto b = titled("", style, std::move(action));
    b->mImage = std::move(image);
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view)
{
    std::shared_ptr<BarButtonItem> b(new BarButtonItem);
    b->mCustom = std::move(view);
    return b;
}

std::shared_ptr<BarButtonItem> BarButtonItem::fixedSpace(float width)
{
    auto b = system(BarButtonSystemItem::FixedSpace);
    b->mWidth = width;
    return b;
}

// False for items that are no system item, since an empty optional equals no value.
bool BarButtonItem::isSpace() const
{
    return mSystem == BarButtonSystemItem::FlexibleSpace || mSystem == BarButtonSystemItem::FixedSpace;
}

// The system kind decides over the stored title: calling setTitle on a system item changes mTitle
// and notifies the bar, but the text returned here stays that of its kind.
std::string BarButtonItem::displayTitle() const
{
    if (!mSystem) return mTitle;
    switch (*mSystem) {
    case BarButtonSystemItem::Done: return "Done";
    case BarButtonSystemItem::Cancel: return "Cancel";
    case BarButtonSystemItem::Edit: return "Edit";
    case BarButtonSystemItem::Save: return "Save";
    case BarButtonSystemItem::Add: return "+";
    case BarButtonSystemItem::Undo: return "Undo";
    case BarButtonSystemItem::Redo: return "Redo";
    case BarButtonSystemItem::Search: return "Search";
    case BarButtonSystemItem::Refresh: return "\u21bb";
    case BarButtonSystemItem::Stop: return "\u2715";
    case BarButtonSystemItem::Trash: return "Delete";
    case BarButtonSystemItem::Play: return "\u25b6";
    case BarButtonSystemItem::Pause: return "\u275a\u275a";
    case BarButtonSystemItem::Rewind: return "\u25c0\u25c0";
    case BarButtonSystemItem::FastForward: return "\u25b6\u25b6";
    case BarButtonSystemItem::Action: return "\u2191";
    case BarButtonSystemItem::Compose: return "\u270e";
    case BarButtonSystemItem::Reply: return "\u21a9";
    case BarButtonSystemItem::Organize: return "\u25a4";
    case BarButtonSystemItem::Bookmarks: return "\u2630";
    case BarButtonSystemItem::Camera: return "\u25c9";
    case BarButtonSystemItem::FlexibleSpace:
    case BarButtonSystemItem::FixedSpace: return "";
    }
    // Reached only by a value outside the cases above.
    return mTitle;
}

void BarButtonItem::setTitle(std::string t)
{
    mTitle = std::move(t);
    changed();
}
void BarButtonItem::setImage(std::shared_ptr<const gfx::Image> i)
{
    mImage = std::move(i);
    changed();
}
void BarButtonItem::setStyle(BarButtonItemStyle s)
{
    mStyle = s;
    changed();
}
void BarButtonItem::setEnabled(bool on)
{
    mEnabled = on;
    changed();
}
void BarButtonItem::setTintColor(std::optional<gfx::Color> c)
{
    mTint = c;
    changed();
}
void BarButtonItem::setWidth(float w)
{
    mWidth = w;
    changed();
}
void BarButtonItem::setCustomView(std::shared_ptr<View> v)
{
    mCustom = std::move(v);
    changed();
}

// No colour removes the entry for that state, so titleColor falls back to state 0 again.
void BarButtonItem::setTitleColor(std::optional<gfx::Color> c, unsigned state)
{
    if (c) mTitleColors[state] = *c;
    else mTitleColors.erase(state);
    changed();
}

// With a colour set for state 0 only, asking for state 2 gives that colour. With neither set the
// result is empty and the choice is left to the caller.
std::optional<gfx::Color> BarButtonItem::titleColor(unsigned state) const
{
    if (auto it = mTitleColors.find(state); it != mTitleColors.end()) return it->second;
    if (auto it = mTitleColors.find(0); it != mTitleColors.end() && state != 0) return it->second;
    return std::nullopt;
}

// Images are kept per pair of state and metrics, and setting one again replaces it.
void BarButtonItem::setBackgroundImage(std::shared_ptr<const gfx::Image> image, unsigned state, BarMetrics metrics)
{
    mBackgrounds[{state, metrics}] = std::move(image);
    changed();
}

// Unlike titleColor this has no fallback: the exact pair must have been set. Null means either no
// entry or a stored null image.
std::shared_ptr<const gfx::Image> BarButtonItem::backgroundImage(unsigned state, BarMetrics metrics) const
{
    if (auto it = mBackgrounds.find({state, metrics}); it != mBackgrounds.end()) return it->second;
    return nullptr;
}

void BarButtonItem::trigger()
{
    if (!mEnabled || !mAction) return;
    // The action may drop the last other reference to this item or replace mAction, so both the
    // item and a copy of the function are held until it returns. The item must be owned by a
    // shared_ptr for this, as the factories ensure.
    auto keep = shared_from_this();
    auto action = mAction;
    action(*this);
}

// The bar is held as a plain pointer, so it has to be cleared with a null owner before the bar
// goes away; otherwise the next setter would call into it. Nothing is reported from here, as the
// caller is the one setting up the item.
void BarButtonItem::setOwner(BarItemHost* bar, std::shared_ptr<View> itemView)
{
    mOwner = bar;
    mView = itemView;
}

void BarButtonItem::changed()
{
    if (mOwner) mOwner->barItemsChanged();
}

} // namespace ui
