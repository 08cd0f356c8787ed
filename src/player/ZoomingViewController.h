#pragma once
// Full-screen lyrics: a tap on the player's lyrics view lifts it out of the
// player into its window and a tap brings it back; a hidden placeholder keeps
// its place in the player meanwhile. A tap within 25 points of the lyrics'
// top or bottom edge leaves the player as it is. Main thread only.

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"

#include <memory>

class PlayerViewController;

class ZoomingViewController {
public:
    // Orientations as the player notes them: 1 portrait, 2 upside down, others landscape.
    explicit ZoomingViewController(int orientation);
    ~ZoomingViewController();
    ZoomingViewController(const ZoomingViewController&) = delete;
    ZoomingViewController& operator=(const ZoomingViewController&) = delete;

    // The view that goes full screen (the player's lyrics view); a view set
    // before leaves full screen first and loses its tap recogniser.
    void setView(std::shared_ptr<ui::View> view);
    ui::View* view() const { return mView.get(); }
    // Not owned: the player owns this controller and clears it before it goes.
    void setPlayerViewController(PlayerViewController* player) { mPlayer = player; }

    bool isFullScreen() const { return mIsFullScreen; }
    ui::View* proxyView() const { return mProxyView.get(); }

    static constexpr float kEdgeMargin = 25;
    static constexpr double kZoomSeconds = 0.35;
    // The recogniser's action; without a gesture it leaves full screen (when on).
    void toggleZoomRecognizer(ui::GestureRecognizer* gesture);
    void toggleZoom();
    void setFullScreen();
    void dismissFullScreenView();
    // After a change of the window: the view fills it again (in full screen)
    // and the player lays its lyrics out for the new size.
    void deviceRotated();
    gfx::Rect rotatedWindowBounds() const;
    void myWillRotateToInterfaceOrientation(int orientation);
    void myDidRotate();
    void setCurrentOrientation_hack(int orientation) { mCurrentOrientation = orientation; }
    int currentOrientation() const { return mCurrentOrientation; }

private:
    bool isPortrait() const { return mCurrentOrientation == 1 || mCurrentOrientation == 2; }
    void enterFullScreen();
    void leaveFullScreen();
    void removeBlankingView();

    std::shared_ptr<ui::View> mView;
    PlayerViewController* mPlayer = nullptr;
    bool mIsFullScreen = false;
    std::shared_ptr<ui::View> mProxyView;
    int mCurrentOrientation = 1;
    std::shared_ptr<ui::View> mBlankingView;
    std::shared_ptr<ui::TapGestureRecognizer> mSingleTapGestureRecognizer;
};
