// The top bar's arrangement: the transport buttons for the full and the
// reduced button set on each device, the phone's song name and boxes, and a
// picker that stays open across a rotation.

#include "player/TopBarViewController.h"

#include "engine/MySynthEngine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "player/widgets/MyLabelPickerBoxes.h"
#include "player/widgets/MySmartUISlider.h"
#include "shell/AppSettings.h"
#include "util/DeviceTests.h"

#include <algorithm>

namespace {

// In the reduced set the phone's play button grows to 54 points and, with the
// Auto/Wait button, takes 111 points at the left of the bar.
constexpr float kReducedPlaySide = 54;
constexpr float kReducedPlayCentreX = 89;
constexpr float kFlowCentreX = 31;
constexpr float kReducedShift = 111;
constexpr float kSliderGap = 2;
// Between the phone's song title and the transpose caption after it.
constexpr float kTitleClearance = 8;

void SetCentreX(ui::View& v, float x) { v.setCenter({x, v.center().y}); }

} // namespace

void TopBarViewController::setupTransportButtons_iPhoneOnly()
{
    const bool reduced = gTopBarContainsLessTransportButtons;
    if (mNextButton) mNextButton->setHidden(reduced);
    if (mPrevButton) mPrevButton->setHidden(reduced);
    if (mFlowButton) mFlowButton->setHidden(!reduced);
    if (gTallPhoneScreen) {
        if (mFlowButton && mPlayButton) mFlowButton->setCenter({kFlowCentreX, mPlayButton->center().y});
    } else if (mPlayButton && mFlowButton && mCueSlider && mTimeLabelCurrent && mTimeLabelLeft) {
        gfx::Rect elapsed = mDefaultTimeLabelCurrentFrame;
        if (reduced) {
            mPlayButton->setFrame({mPlayButton->frame().origin, {kReducedPlaySide, kReducedPlaySide}});
            mPlayButton->setCenter({kReducedPlayCentreX, mViewMiddleYPos});
            mFlowButton->setCenter({kFlowCentreX, mViewMiddleYPos});
            elapsed.origin.x += kReducedShift;
        } else {
            mPlayButton->setFrame(mDefaultPlayButtonFrame);
        }
        // The slider runs between the two times, wherever the elapsed one
        // stands; so the arrangement can be repeated without drifting.
        mTimeLabelCurrent->setFrame(elapsed);
        gfx::Rect slider = mCueSlider->frame();
        slider.origin.x = elapsed.maxX() + kSliderGap;
        slider.size.width = mTimeLabelLeft->frame().x() - kSliderGap - slider.origin.x;
        mCueSlider->setFrame(slider);
    }
    setPlayButtonImages(mySynthEngine && mySynthEngine->isPlaying());
}

void TopBarViewController::setupTransportButtons_iPadOnly()
{
    const bool reduced = gTopBarContainsLessTransportButtons;
    if (mNextButton) mNextButton->setHidden(reduced);
    if (mPrevButton) mPrevButton->setHidden(reduced);
    if (!mPlayButton) return;
    mPlayButton->setShowsTouchWhenHighlighted(false);
    const bool playing = mySynthEngine && mySynthEngine->isPlaying();
    gfx::Rect b = mPlayButton->bounds();
    if (reduced) {
        setPlayButtonImages(playing);
        b.size = {140, 48};
        mPlayButton->setBounds(b);
        mPlayButton->setCenter({mPlayButton->center().x, mViewMiddleYPos});
        if (mFlowButton) SetCentreX(*mFlowButton, mPlayButton->frame().maxX() + mFlowButton->bounds().width() / 2 + 10);
    } else {
        mPlayButton->setBackgroundImage(nullptr);
        setPlayButtonImages(playing);
        b.size = {54, 54};
        mPlayButton->setBounds(b);
        mPlayButton->setCenter({mPlayButton->center().x, mViewMiddleYPos + 1});
        if (mFlowButton && mNextButton)
            SetCentreX(*mFlowButton, mNextButton->frame().maxX() + mFlowButton->bounds().width() / 2 + 15);
    }
}

void TopBarViewController::viewWillLayoutSubviews()
{
    if (ui::Device::current().isPad() || !mFilenameLabel) return;
    mFilenameLabel->setHidden(false);
    const bool reduced = gTopBarContainsLessTransportButtons;
    if (!gTallPhoneScreen) {
        const bool portrait = IsPortraitScreen();
        if (portrait) mFilenameLabel->setHidden(true);
        // The centres of the transpose label and box and the tempo label and
        // box: kept clear of the big play button in portrait, else at the right end.
        const float w = view()->bounds().width();
        const float reducedPortrait[4] = {145, 184, 235, 278};
        const float fromRight[4] = {170, 209, 250, 293};
        ui::View* boxes[4] = {mTransposeLabel.get(), mTransposeView.get(), mTempoLabel.get(), mTempoView.get()};
        for (int i = 0; i < 4; ++i)
            if (boxes[i]) SetCentreX(*boxes[i], portrait && reduced ? reducedPortrait[i] : w - 320 + fromRight[i]);
    }
    if (!mTempoView || !mTransposeLabel) return;
    const ui::Button* left = reduced ? mPlayButton.get() : mNextButton.get();
    if (!left) return;
    mFilenameLabel->setCenter({mFilenameLabel->center().x, mTempoView->center().y});
    gfx::Rect name = mFilenameLabel->frame();
    name.origin.x = left->frame().maxX() + 10;
    // A long title shrinks to fill its label: the label ends short of the
    // transpose caption, so the two never run together.
    name.size.width = std::max(0.0f, mTransposeLabel->frame().x() - kTitleClearance - name.origin.x);
    mFilenameLabel->setFrame(name);
}

void TopBarViewController::willRotateToInterfaceOrientation(ui::InterfaceOrientation, double)
{
    if (mTempoView && mTempoView->dismissPickerViewIfVisible())
        mWhatPickerWasDismissed = 1;
    else if (mTransposeView && mTransposeView->dismissPickerViewIfVisible())
        mWhatPickerWasDismissed = 2;
}

void TopBarViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation)
{
    if (mWhatPickerWasDismissed == 1 && mTempoView) mTempoView->displayPickerPopover();
    else if (mWhatPickerWasDismissed == 2 && mTransposeView) mTransposeView->displayPickerPopover();
    mWhatPickerWasDismissed = 0;
}
