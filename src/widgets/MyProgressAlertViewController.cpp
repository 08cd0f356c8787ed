/*
 * Builds the alert's box in code, registers it as a named layout and loads that layout with this
 * controller as its owner. The outlet and action names given in BuildLayout are the same strings
 * that connectOutlet and connectAction compare against, so a name changed in one place must change
 * in the other. viewDidLoad then uses the outlets without null checks, which means they must all
 * be connected by that time. It sets the starting look, with the bar and Cancel button showing and
 * the middle label and spinner hidden.
 */
#include "widgets/MyProgressAlertViewController.h"

#include "platform/foundation/Localized.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

namespace {

constexpr const char* kLayoutName = "MyProgressAlertViewController";
// The button takes the lowest 44 of 124 points, so the hairline and the button both start at y =
// 80 and the texts and bar have the 80 points above.
constexpr float kWidth = 270, kHeight = 124, kButtonHeight = 44;

// The box: texts at the top, the bar or spinner in the middle, a hairline
// and the Cancel button across the bottom.
std::shared_ptr<ui::View> BuildLayout(ui::LayoutContext& cx)
{
    auto view = cx.make<ui::View>(gfx::Rect{0, 0, kWidth, kHeight});
    view->setBackgroundColor(gfx::Color::clear());
    view->setOpaque(false);

    auto top = cx.make<ui::Label>(gfx::Rect{12, 10, kWidth - 24, 40});
    top->setFont(gfx::Font::boldSystemFont(16));
    top->setTextAlignment(gfx::TextAlignment::Center);
    top->setNumberOfLines(2);
    top->setBackgroundColor(gfx::Color::clear());
    view->addSubview(top);

    // The y of 0 is only a placeholder, as for the bar and the spinner: viewDidLoad centres all
    // three once the bounds are known.
    auto middle = cx.make<ui::Label>(gfx::Rect{12, 0, kWidth - 24, 26});
    middle->setFont(gfx::Font::systemFont(15));
    middle->setTextAlignment(gfx::TextAlignment::Center);
    middle->setBackgroundColor(gfx::Color::clear());
    view->addSubview(middle);

    auto progress = cx.make<ui::ProgressView>(ui::ProgressViewStyle::Default, gfx::Rect{20, 0, kWidth - 40, 2});
    view->addSubview(progress);

    auto spinner = cx.make<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner->setFrame({0, 0, 20, 20});
    view->addSubview(spinner);

    auto line = cx.make<ui::View>(gfx::Rect{0, kHeight - kButtonHeight, kWidth, 0.5f});
    line->setBackgroundColor(gfx::Color::white(0.8f));
    line->setAutoresizingMask(ui::FlexibleWidth);
    view->addSubview(line);

    auto cancel = cx.make<ui::Button>(ui::ButtonType::System, gfx::Rect{0, kHeight - kButtonHeight, kWidth, kButtonHeight});
    cancel->setTitle("Cancel");
    view->addSubview(cancel);

    cx.outlet("topTextLabel", top);
    cx.outlet("middleTextLabel", middle);
    cx.outlet("progressView", progress);
    cx.outlet("activityIndicator", spinner);
    cx.outlet("cancelButton", cancel);
    cx.action("cancelButtonAction:", cancel, ui::ControlEventTouchUpInside);
    return view;
}

} // namespace

void MyProgressAlertViewController::loadView()
{
    // Registration happens on the first load only; later alerts find the name taken and reuse the
    // same builder.
    if (!ui::HasLayout(kLayoutName)) ui::RegisterLayout(kLayoutName, BuildLayout);
    setView(ui::LoadLayout(kLayoutName, this));
}

void MyProgressAlertViewController::connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view)
{
    // A view of another type makes the cast yield null, and a name that matches none of these is
    // ignored.
    if (name == "topTextLabel") topTextLabel = std::dynamic_pointer_cast<ui::Label>(view);
    if (name == "middleTextLabel") middleTextLabel = std::dynamic_pointer_cast<ui::Label>(view);
    if (name == "cancelButton") cancelButton = std::dynamic_pointer_cast<ui::Button>(view);
    if (name == "progressView") progressView = std::dynamic_pointer_cast<ui::ProgressView>(view);
    if (name == "activityIndicator") activityIndicator = std::dynamic_pointer_cast<ui::ActivityIndicatorView>(view);
}

void MyProgressAlertViewController::connectAction(const std::string& name, ui::Control&, const ui::Event*)
{
    if (name == "cancelButtonAction:") cancelButtonAction();
}

void MyProgressAlertViewController::viewDidLoad()
{
    const gfx::Rect b = view()->bounds();
    cancelButton->setTitleColor(view()->tintColor());
    // Replaces the fixed English title from the layout with the one for the user's language.
    cancelButton->setTitle(fnd::Localized("Cancel"));
    topTextLabel->setTextColor(gfx::Color::black());
    middleTextLabel->setTextColor(gfx::Color::black());
    progressView->setProgress(0);
    progressView->setCenter(b.center());
    topTextLabel->setHidden(false);
    progressView->setHidden(false);
    cancelButton->setHidden(false);
    // The label shares its centre with the bar. In a box 124 high that is y = 62, so the label
    // spans 49 to 75 and the bar lies across it, which is why the label starts hidden.
    middleTextLabel->setCenter(b.center());
    middleTextLabel->setHidden(true);
    activityIndicator->setCenter({b.width() / 2, b.height() * 2 / 3});
    activityIndicator->setHidden(true);
    activityIndicator->setStyle(ui::ActivityIndicatorStyle::Gray);
}

void MyProgressAlertViewController::cancelButtonAction()
{
    // Passing this as the sender lets an observer tell which alert's button was tapped.
    fnd::NotificationCenter::defaultCenter().post(kMyProgressAlertViewControllerCancelNotification, this);
}

gfx::Size MyProgressAlertViewController::alertViewSize()
{
    return view()->bounds().size;
}
