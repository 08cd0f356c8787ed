/*
 * Covers a frame with black and takes the touches that reach it. One constructor makes a plain
 * cover, the other adds a spinner and a message. The label is found again by its tag, while the
 * spinner is a member that stays null in the plain form, where the spinner calls do nothing.
 */
#include "widgets/MyBlockedActivityView.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/Label.h"

namespace {
constexpr float kOverlayAlpha = 0.75f;
constexpr float kLabelFontSize = 18;
constexpr float kIndicatorBelowCentre = 10;
} // namespace

MyBlockedActivityView::MyBlockedActivityView(gfx::Rect frame, float alpha) : ui::View(frame)
{
    setBackgroundColor(gfx::Color::black());
    setAlpha(alpha);
    setAutoresizingMask(ui::FlexibleSize);
}

MyBlockedActivityView::MyBlockedActivityView(gfx::Rect frame, const std::optional<std::string>& labelText)
    : ui::View(frame)
{
    // The transparency lies in the colour, not in the view's alpha, which would fade the spinner
    // and the label too.
    setBackgroundColor(gfx::Color::rgba(0, 0, 0, kOverlayAlpha));
    setAutoresizingMask(ui::FlexibleSize);
    const gfx::Rect b = bounds();
    const gfx::Point centre{b.x() + b.width() / 2, b.y() + b.height() / 2};

    mActivityIndicator = std::make_unique<MyActivityIndicator>(this, gfx::Point{centre.x, centre.y + kIndicatorBelowCentre});
    mActivityIndicator->setStyle(ui::ActivityIndicatorStyle::White);

    auto label = ui::View::make<ui::Label>();
    label->setTag(kBlockedActivityLabelTag);
    label->setNumberOfLines(0);
    label->setAdjustsFontSizeToFitWidth(false);
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::boldSystemFont(kLabelFontSize));
    label->setTextColor(gfx::Color::white());
    label->setBackgroundColor(gfx::Color::clear());
    label->setOpaque(false);
    label->setText(labelText ? *labelText : fnd::Localized("Please wait..."));
    // Needs the font and text set above: it measures the wrapped text at full width.
    const float height = label->sizeThatFits({b.width(), 10000}).height;
    const float lineHeight = label->font().lineHeight();
    // The bottom edge stays one line height above the centre, so longer text grows upwards, away
    // from the spinner. With centre.y 240, line height 22 and height 44, the label spans 174 to
    // 218.
    label->setFrame({b.x(), centre.y - lineHeight - height, b.width(), height});
    label->setAutoresizingMask(ui::FlexibleMargins);
    addSubview(label);
}

std::shared_ptr<ui::View> MyBlockedActivityView::hitTest(gfx::Point, const ui::Event*)
{
    // Requires the view to be owned by a shared_ptr.
    return shared_from_this();
}

void MyBlockedActivityView::changeLabelText(const std::string& text)
{
    if (auto* label = dynamic_cast<ui::Label*>(viewWithTag(kBlockedActivityLabelTag).get())) label->setText(text);
}

void MyBlockedActivityView::setActivityIndicatorStyle(ui::ActivityIndicatorStyle style)
{
    if (mActivityIndicator) mActivityIndicator->setStyle(style);
}

void MyBlockedActivityView::update()
{
    if (mActivityIndicator) mActivityIndicator->update();
}
