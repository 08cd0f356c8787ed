#pragma once
// An item on a navigation bar or a toolbar: a system item (Done, Edit, a
// flexible or fixed space, ...), a titled or image item with a style, or a
// custom view. The bar makes a button for it and tells the item which view
// stands for it, so popovers can point at it.

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace gfx {
class Image;
}

namespace ui {

class View;
class BarItemHost;

enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action, Organize, Bookmarks,
    Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward, Undo, Redo
};
enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarMetrics { Default, Compact };

class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    using Action = std::function<void(BarButtonItem&)>;

    static std::shared_ptr<BarButtonItem> system(BarButtonSystemItem item, Action action = {});
    static std::shared_ptr<BarButtonItem> titled(std::string title, BarButtonItemStyle style, Action action = {});
    static std::shared_ptr<BarButtonItem> withImage(std::shared_ptr<const gfx::Image> image, BarButtonItemStyle style,
                                                    Action action = {});
    static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
    static std::shared_ptr<BarButtonItem> flexibleSpace() { return system(BarButtonSystemItem::FlexibleSpace); }
    static std::shared_ptr<BarButtonItem> fixedSpace(float width);

    std::optional<BarButtonSystemItem> systemItem() const { return mSystem; }
    bool isSpace() const;
    // The title shown: the system item's own word, or the title set.
    std::string displayTitle() const;
    const std::string& title() const { return mTitle; }
    void setTitle(std::string t);
    const std::shared_ptr<const gfx::Image>& image() const { return mImage; }
    void setImage(std::shared_ptr<const gfx::Image> i);
    BarButtonItemStyle style() const { return mStyle; }
    void setStyle(BarButtonItemStyle s);
    int tag() const { return mTag; }
    void setTag(int t) { mTag = t; }
    bool isEnabled() const { return mEnabled; }
    void setEnabled(bool on);
    std::optional<gfx::Color> tintColor() const { return mTint; }
    void setTintColor(std::optional<gfx::Color> c);
    float width() const { return mWidth; }
    void setWidth(float w);
    const std::shared_ptr<View>& customView() const { return mCustom; }
    void setCustomView(std::shared_ptr<View> v);

    // Per control state (Control.h): 0 normal, 2 disabled, 1 highlighted.
    void setTitleColor(std::optional<gfx::Color> c, unsigned state);
    std::optional<gfx::Color> titleColor(unsigned state) const;
    void setTitleFont(std::optional<gfx::Font> f) { mFont = std::move(f); changed(); }
    const std::optional<gfx::Font>& titleFont() const { return mFont; }
    void setBackgroundImage(std::shared_ptr<const gfx::Image> image, unsigned state, BarMetrics metrics);
    std::shared_ptr<const gfx::Image> backgroundImage(unsigned state, BarMetrics metrics) const;

    void setAction(Action a) { mAction = std::move(a); }
    // What a tap on the item does (the bars and the test driver call it).
    void trigger();

    // The view the bar shows for the item (null while on no bar).
    std::shared_ptr<View> view() const { return mView.lock(); }
    // For the bars: the item tells its bar when something shown changes.
    void setOwner(BarItemHost* bar, std::shared_ptr<View> itemView);
    BarItemHost* owner() const { return mOwner; }

private:
    BarButtonItem() = default;
    void changed();

    std::optional<BarButtonSystemItem> mSystem;
    std::string mTitle;
    std::shared_ptr<const gfx::Image> mImage;
    BarButtonItemStyle mStyle = BarButtonItemStyle::Plain;
    int mTag = 0;
    bool mEnabled = true;
    std::optional<gfx::Color> mTint;
    float mWidth = 0;
    std::shared_ptr<View> mCustom;
    std::map<unsigned, gfx::Color> mTitleColors;
    std::optional<gfx::Font> mFont;
    std::map<std::pair<unsigned, BarMetrics>, std::shared_ptr<const gfx::Image>> mBackgrounds;
    Action mAction;
    BarItemHost* mOwner = nullptr;
    std::weak_ptr<View> mView;
};

using BarButtonItemRef = std::shared_ptr<BarButtonItem>;

} // namespace ui
