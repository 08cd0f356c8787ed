#pragma once
// Lyrics on an external screen: a window of its own on that screen whose
// controller's lyrics view draws the song with a lyrics view object of the
// player's display type, following the player's lyrics. What it shows is
// "ExternalScreenDisplayType": 0 lyrics and chords, 1 lyrics without chord
// rows, 2 chords without lyric text. Main thread only.

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>
#include <string>

namespace ui {
class Screen;
}
class MyKaraokeView;
class PKaraokeViewBase;

class ExternalScreenViewController : public ui::ViewController {
public:
    static constexpr const char* kLayoutName = "ExternalScreenViewController";
    ExternalScreenViewController();
    std::string className() const override { return "ExternalScreenViewController"; }

    MyKaraokeView* theKaraokeView() const { return mTheKaraokeView.get(); }
    void connectOutlet(const std::string& name, const std::shared_ptr<ui::View>& view) override;
    // The lyrics fill the screen.
    void viewWillLayoutSubviews() override;
    unsigned supportedInterfaceOrientations() const override { return ui::OrientationMaskPortrait; }

private:
    std::shared_ptr<MyKaraokeView> mTheKaraokeView;
};

// One external screen that shows the lyrics.
class ORVExternalDisplay {
public:
    // A window on the screen (shown, never the key window) with its controller.
    explicit ORVExternalDisplay(ui::Screen& screen);
    ~ORVExternalDisplay();
    ORVExternalDisplay(const ORVExternalDisplay&) = delete;
    ORVExternalDisplay& operator=(const ORVExternalDisplay&) = delete;

    ui::Screen* theScreen() const { return mScreen; }
    ui::Window* theWindow() const { return mWindow.get(); }
    ExternalScreenViewController* theController() const { return mController.get(); }
    MyKaraokeView* hostView() const { return mController ? mController->theKaraokeView() : nullptr; }
    PKaraokeViewBase* karaokeView() const { return mPKaraokeView.get(); }
    // Owned from here on; drawn in the host view.
    void setKaraokeView(std::unique_ptr<PKaraokeViewBase> view);
    void hideWindow();

private:
    ui::Screen* mScreen;
    std::shared_ptr<ui::Window> mWindow;
    std::shared_ptr<ExternalScreenViewController> mController;
    std::unique_ptr<PKaraokeViewBase> mPKaraokeView;
};
