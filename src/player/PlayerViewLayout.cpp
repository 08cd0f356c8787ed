/*
 * Builds the player's view tree in code and registers the builder under the player's layout name,
 * so the views exist only once that layout is made. Positions are worked out from the bottom edge
 * up: the transport row first, then the framed container in the height that remains. Each view is
 * added to its parent, and those the player works with are also reported as outlets under string
 * names, which the compiler cannot check against the player's own.
 */
#include "player/PlayerViewLayout.h"

#include "platform/foundation/Localized.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NamedLayout.h"
#include "platform/ui/Screen.h"
#include "player/PlayerViewController.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/mixer/MyKarMixView.h"
#include "player/mixer/MyMixerScrollView.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"

#include <algorithm>

namespace {

// The main screen's top area and toolbar around the middle area.
constexpr float kTopArea = 70;
constexpr float kToolbar = 44;

// The transport row, from the bottom of the view: captions above the boxes,
// the play button beside them, the cue slider filling the rest.
constexpr float kBoxHeight = 36;
constexpr float kBoxBottomGap = 12;
constexpr float kCaptionHeight = 18;
// The big play button's pill.
constexpr float kPlayWidth = 140;
constexpr float kPlayHeight = 48;
// With these gaps the button's centre lies 32 points above the bottom edge and the boxes' centres
// 30, so they look aligned despite their different heights.
constexpr float kPlayBottomGap = 8;

// Takes the untranslated key and looks the text up itself, so callers must not pass text that is
// already localized.
std::shared_ptr<ui::Label> Caption(ui::LayoutContext& lc, const char* key, gfx::Rect frame)
{
    auto label = lc.make<ui::Label>(frame);
    label->setText(fnd::Localized(key));
    label->setTextAlignment(gfx::TextAlignment::Center);
    label->setFont(gfx::Font::systemFont(13));
    label->setAdjustsFontSizeToFitWidth(true);
    label->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleRightMargin);
    return label;
}

std::shared_ptr<ui::View> BuildPlayerView(ui::LayoutContext& lc)
{
    const gfx::Rect screen = ui::Screen::main().bounds();
    const float w = screen.width();
    // A screen 768 points high gives 654. The floor of 200 still leaves the container 104 points
    // of height above the row.
    const float h = std::max(200.0f, screen.height() - kTopArea - kToolbar);
    auto view = lc.make<ui::View>(gfx::Rect{0, 0, w, h});
    view->setAutoresizingMask(ui::FlexibleSize);

    const float boxY = h - kBoxBottomGap - kBoxHeight;
    const float playY = h - kPlayBottomGap - kPlayHeight;
    // For a height of 654, playY is 598 and the container runs from 20 to 578, which leaves 10
    // points above the captions at 588.
    auto container = lc.make<MyKarMixView>(gfx::Rect{60, 20, w - 88, std::max(0.0f, playY - 40)});
    container->setAutoresizingMask(ui::FlexibleSize);
    container->setClipsToBounds(true);
    view->addSubview(container);
    const gfx::Rect inner = container->bounds().insetBy(2, 2);
    auto karaoke = lc.make<MyKaraokeView>(inner);
    auto mixer = lc.make<MyMixerScrollView>(inner);
    // Both views fill the same rectangle inside a 2-point rim; the lyrics are added last and so
    // lie in front of the mixer.
    container->addSubview(mixer);
    container->addSubview(karaoke);

    // The transport row, left to right: tempo, bar, play, signature, transpose, cue slider
    // (the player centres the play button between the bar and what follows it).
    struct Box {
        // Held as the common base class, so one loop can place four different box types.
        std::shared_ptr<MyLabelPickerSuperView> box;
        const char* caption;
        const char* outlet;
        const char* captionOutlet;
    };
    // Fixes the distance to the left and bottom edges, so the row stays at the bottom when the
    // view's height changes.
    const auto topRight = ui::FlexibleTopMargin | ui::FlexibleRightMargin;
    // The boxes keep 15 points between neighbours, except that 225 to 385 stays free for the
    // 140-point play button with 10 points on either side.
    auto tempo = lc.make<MyTempoView>(gfx::Rect{20, boxY, 80, kBoxHeight});
    auto bar = lc.make<MyBarcounterView>(gfx::Rect{115, boxY, 110, kBoxHeight});
    auto signature = lc.make<MySignatureView>(gfx::Rect{385, boxY, 70, kBoxHeight});
    auto transpose = lc.make<MyTransposeView>(gfx::Rect{470, boxY, 80, kBoxHeight});
    const Box boxes[] = {{tempo, fnd::LocalizedKey("Tempo"), "myTempoView", "tempoLabel"},
                         {bar, fnd::LocalizedKey("Bar"), "myBarcounterView", "barLabel"},
                         {signature, fnd::LocalizedKey("Signature"), "mySignatureView", "signatureLabel"},
                         {transpose, fnd::LocalizedKey("Transpose"), "myTransposeView", "transposeLabel"}};
    for (const Box& b : boxes) {
        b.box->setAutoresizingMask(topRight);
        view->addSubview(b.box);
        const gfx::Rect f = b.box->frame();
        // The caption ends exactly where its box begins: a box at 606 has its caption at 588.
        auto caption = Caption(lc, b.caption, {f.x(), f.y() - kCaptionHeight, f.width(), kCaptionHeight});
        view->addSubview(caption);
        lc.outlet(b.outlet, b.box);
        lc.outlet(b.captionOutlet, caption);
    }

    auto play = ui::Button::make(ui::ButtonType::Custom, {235, playY, kPlayWidth, kPlayHeight});
    play->setAutoresizingMask(topRight);
    view->addSubview(play);
    lc.outlet("playButton", play);
    lc.action("playButtonAction:", play, ui::ControlEventTouchUpInside);

    // Ends 20 points before the right edge and takes up changes in width; a view narrower than 630
    // points gets the minimum of 40.
    auto slider = lc.make<MySmartUISlider>(gfx::Rect{570, boxY, std::max(40.0f, w - 590), kBoxHeight});
    slider->setAutoresizingMask(ui::FlexibleTopMargin | ui::FlexibleWidth);
    view->addSubview(slider);
    lc.outlet("cueSlider", slider);

    // The mixer's row labels; the player's layout centres each on its row.
    const std::pair<const char*, const char*> rows[] = {
        {"panLabel", fnd::LocalizedKey("Pan")},        {"reverbLabel", fnd::LocalizedKey("Reverb")},
        {"chorusLabel", fnd::LocalizedKey("Chorus")},  {"volLabel", fnd::LocalizedKey("Volume")},
        {"soloLabel", fnd::LocalizedKey("Solo")},      {"muteLabel", fnd::LocalizedKey("Mute")},
        {"instrumentLabel", fnd::LocalizedKey("Prog.")}, {"channelLabel", fnd::LocalizedKey("Ch.")},
        {"slideLabel", fnd::LocalizedKey("Slide")},
    };
    // As wide as the space left of the mixer allows; longer words shrink.
    const float labelWidth = lc.byIdiom(54.0f, 34.0f);
    for (const auto& [outlet, text] : rows) {
        auto label = lc.make<ui::Label>(gfx::Rect{0, 0, labelWidth, 20});
        label->setText(fnd::Localized(text));
        label->setTextAlignment(gfx::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5f);
        view->addSubview(label);
        lc.outlet(outlet, label);
    }

    lc.outlet("myKarMixView", container);
    lc.outlet("theKaraokeView", karaoke);
    lc.outlet("mixerScrollView", mixer);
    return view;
}

} // namespace

void RegisterPlayerViewLayout()
{
    // Makes repeated calls harmless: a layout already registered under this name stays in place.
    if (!ui::HasLayout(PlayerViewController::kLayoutName))
        ui::RegisterLayout(PlayerViewController::kLayoutName, BuildPlayerView);
}
