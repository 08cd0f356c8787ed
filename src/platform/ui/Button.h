#pragma once
// A push button: a title, title colour, image and background image per
// control state (a state without its own falls back to the normal one), in
// the system style (tinted title that dims while pressed) or custom. The
// title and image are shown by a label and an image view inside it, which
// screens may style directly (`titleLabel()->setFont(...)`).

#include "platform/ui/Control.h"

#include <map>

namespace gfx {
class Image;
}

namespace ui {

class Label;
class ImageView;

enum class ButtonType { Custom, System, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::System, gfx::Rect frame = {});
    static std::shared_ptr<Button> make(ButtonType type, gfx::Rect frame = {});
    std::string className() const override { return "Button"; }
    std::string accessibilityTitle() const override { return currentTitle(); }

    ButtonType buttonType() const { return mType; }

    void setTitle(std::string title, unsigned state = ControlStateNormal);
    std::string titleForState(unsigned state) const;
    std::string currentTitle() const { return titleForState(state()); }
    void setTitleColor(std::optional<gfx::Color> c, unsigned state = ControlStateNormal);
    gfx::Color titleColorForState(unsigned state) const;
    void setImage(std::shared_ptr<const gfx::Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const gfx::Image> imageForState(unsigned state) const;
    void setBackgroundImage(std::shared_ptr<const gfx::Image> image, unsigned state = ControlStateNormal);
    std::shared_ptr<const gfx::Image> backgroundImageForState(unsigned state) const;

    Label* titleLabel();
    ImageView* imageView();
    bool showsTouchWhenHighlighted() const { return mShowsTouch; }
    void setShowsTouchWhenHighlighted(bool on) { mShowsTouch = on; }
    bool adjustsImageWhenHighlighted() const { return mAdjustsImage; }
    void setAdjustsImageWhenHighlighted(bool on) { mAdjustsImage = on; }

    gfx::Size sizeThatFits(gfx::Size size) const override;
    void layoutSubviews() override;
    void drawRect(gfx::Context& cx, gfx::Rect dirty) override;
    void tintColorDidChange() override;

protected:
    void stateDidChange() override;

private:
    template <typename T> static const T* ForState(const std::map<unsigned, T>& m, unsigned state);
    void ensureParts();

    ButtonType mType;
    std::map<unsigned, std::string> mTitles;
    std::map<unsigned, gfx::Color> mTitleColors;
    std::map<unsigned, std::shared_ptr<const gfx::Image>> mImages, mBackgrounds;
    std::shared_ptr<Label> mLabel;
    std::shared_ptr<ImageView> mImageView;
    bool mShowsTouch = false;
    bool mAdjustsImage = true;
};

} // namespace ui
