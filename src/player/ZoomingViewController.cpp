/*
 * Moves one view between its place in a parent and the whole window, and covers the change while
 * the screen rotates. Entering leaves a hidden proxy with the view's frame and autoresizing mask
 * in the parent; leaving reads the way back from it and drops it. The proxy and the full-screen
 * flag are set and cleared together. A rotation needs both calls in order: the first fades the
 * view out over a blanking view, the second refits it, fades it in and removes the blanking.
 */
#include "player/ZoomingViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Window.h"
#include "player/PlayerViewController.h"
#include "util/DeviceTests.h"

#include <algorithm>
#include <cmath>

ZoomingViewController::ZoomingViewController(int orientation) : mCurrentOrientation(orientation) {}

ZoomingViewController::~ZoomingViewController()
{
    mPlayer = nullptr;
    if (mProxyView) mProxyView->removeFromSuperview();
    removeBlankingView();
    // The recogniser's action holds a plain pointer to this controller, and the view may outlive
    // it, so the two must be parted here.
    if (mView && mSingleTapGestureRecognizer) mView->removeGestureRecognizer(mSingleTapGestureRecognizer.get());
}

void ZoomingViewController::setView(std::shared_ptr<ui::View> view)
{
    if (mView) {
        // Leaving full screen works on mView, so it has to happen before the new view replaces the
        // old one.
        toggleZoomRecognizer(nullptr);
        if (mSingleTapGestureRecognizer) mView->removeGestureRecognizer(mSingleTapGestureRecognizer.get());
        mSingleTapGestureRecognizer.reset();
    }
    mView = std::move(view);
    if (!mView) return;
    mSingleTapGestureRecognizer = std::make_shared<ui::TapGestureRecognizer>(
        [this](ui::GestureRecognizer& gesture) { toggleZoomRecognizer(&gesture); });
    mView->addGestureRecognizer(mSingleTapGestureRecognizer);
}

void ZoomingViewController::toggleZoomRecognizer(ui::GestureRecognizer* gesture)
{
    if (!gesture) {
        if (mIsFullScreen) toggleZoom();
        return;
    }
    // The margins count only on the way in; in full screen a tap at any height leads back. In a
    // view 300 points high, taps from y 25 to 275 zoom.
    if (!mIsFullScreen && mView) {
        const float y = gesture->locationInView(mView.get()).y;
        if (y < kEdgeMargin || y > mView->bounds().height() - kEdgeMargin) return;
    }
    toggleZoom();
}

void ZoomingViewController::toggleZoom()
{
    if (!mView) return;
    if (mProxyView) leaveFullScreen();
    else enterFullScreen();
}

void ZoomingViewController::setFullScreen()
{
    if (!mIsFullScreen) toggleZoom();
}

void ZoomingViewController::dismissFullScreenView()
{
    if (!mIsFullScreen) return;
    toggleZoom();
    if (mPlayer && mPlayer->isViewLoaded()) mPlayer->view()->setNeedsLayout();
}

void ZoomingViewController::enterFullScreen()
{
    ui::Window* window = mView->window();
    ui::View* parent = mView->superview();
    if (!window || !parent) return;  // nothing shows it: nothing to lift
    mIsFullScreen = true;
    // A keyboard open anywhere above goes away.
    for (ui::View* v = parent; v; v = v->superview()) v->endEditing(true);

    mProxyView = ui::View::make(mView->frame());
    mProxyView->setHidden(true);
    mProxyView->setAutoresizingMask(mView->autoresizingMask());
    // The proxy must go in while the view is still a child of parent, since it is placed relative
    // to it.
    parent->insertSubviewBelow(mProxyView, mView.get());

    // Also taken before the move: in window coordinates the view starts the animation exactly
    // where it was seen.
    const gfx::Rect inWindow = parent->convertRectToView(mView->frame(), nullptr);
    auto keep = mView;
    window->addSubview(keep);
    mView->setFrame(inWindow);
    ui::Animate(kZoomSeconds, [this, window] { mView->setFrame(window->bounds()); });
    ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::Fade);
    deviceRotated();
}

void ZoomingViewController::leaveFullScreen()
{
    mIsFullScreen = false;
    mView->setTransform(gfx::AffineTransform());
    ui::View* parent = mProxyView->superview();
    // Read before the proxy is dropped; it reflects any resizing of the parent in the meantime.
    const gfx::Rect target = mProxyView->frame();
    if (parent) {
        // The same screen position in the parent's coordinates, so the view doesn't jump before it
        // shrinks to target.
        const gfx::Rect from = parent->convertRectFromView(mView->frame(), nullptr);
        auto keep = mView;
        parent->insertSubviewAbove(keep, mProxyView.get());
        mView->setFrame(from);
    }
    mProxyView->removeFromSuperview();
    mProxyView.reset();
    ui::Animate(kZoomSeconds, [this, target] { mView->setFrame(target); });
    ui::StatusBar::shared().setHidden(!ShouldShowStatusBar(isPortrait()));
    if (mPlayer && mPlayer->isViewLoaded()) {
        if (ui::View* above = mPlayer->view()->superview()) above->setNeedsLayout();
        mPlayer->view()->setNeedsLayout();
        mPlayer->becomeFirstResponder();
    }
    // The flag is already false, so this leaves the frame to the animation and only refreshes the
    // layout.
    deviceRotated();
}

gfx::Rect ZoomingViewController::rotatedWindowBounds() const
{
    ui::Window* window = mView ? mView->window() : nullptr;
    return window ? window->bounds() : gfx::Rect{};
}

void ZoomingViewController::deviceRotated()
{
    if (!mView) return;
    if (mIsFullScreen) mView->setFrame(rotatedWindowBounds());
    mView->setTransform(gfx::AffineTransform());
    if (mPlayer) mPlayer->publicUpdateSubViews();
    mView->setNeedsDisplay();
}

void ZoomingViewController::removeBlankingView()
{
    if (mBlankingView) mBlankingView->removeFromSuperview();
    mBlankingView.reset();
}

void ZoomingViewController::myWillRotateToInterfaceOrientation(int orientation)
{
    // Noted even outside full screen, because the status bar rule on leaving depends on it.
    mCurrentOrientation = orientation;
    if (!mIsFullScreen || !mView) return;
    // The reverse of the rule for leaving full screen; myDidRotate hides it again.
    ui::StatusBar::shared().setHidden(!ShouldHideStatusBar(isPortrait()));
    removeBlankingView();
    // A square that covers the window in both orientations, in the lyrics' background.
    const gfx::Rect window = rotatedWindowBounds();
    const float w = window.width(), h = window.height();
    // For a window of 400 by 800, d is 200 and side 1200, so the square covers -200 to 1000 on
    // both axes, enough for either orientation.
    const float d = std::fabs(h - w) / 2;
    const float side = 2 * d + std::max(w, h);
    mBlankingView = ui::View::make(gfx::Rect{-d, -d, side, side});
    gfx::Color background = gfx::Color::black();
    if (mPlayer) {
        const KaraokeColor& c = mPlayer->options().lyricsColors().colors[kKaraokeBackgroundColor];
        // Alpha is forced to 1 so that the player behind can't show through.
        background = gfx::Color::rgba(c.red, c.green, c.blue, 1);
    }
    mBlankingView->setBackgroundColor(background);
    if (ui::View* parent = mView->superview()) parent->insertSubviewBelow(mBlankingView, mView.get());
    ui::Animate(kZoomSeconds, [this] { mView->setAlpha(0); });
}

void ZoomingViewController::myDidRotate()
{
    if (!mIsFullScreen || !mView) return;
    deviceRotated();
    // The blanking view goes only once the fade has ended; removed earlier, it would bare the
    // player behind the half-transparent lyrics.
    ui::Animate(kZoomSeconds, [this] { mView->setAlpha(1); }, [this](bool) { removeBlankingView(); });
    ui::StatusBar::shared().setHidden(true, ui::StatusBarAnimation::Fade);
}
