// The player screen's external screens: every screen besides the main one
// shows the lyrics, from the view loading when it is already connected, or
// from when it connects. (Which of the machine's displays is such a screen
// the toolkit decides: the one the program names, none by default.)

#include "player/PlayerViewController.h"

#include "engine/EngineSettings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Screen.h"
#include "player/ExternalScreens.h"
#include "player/karaoke/KaraokeGeometry.h"
#include "player/karaoke/MyKaraokeView.h"
#include "player/karaoke/PKaraokeViewBase.h"
#include "shell/AppSettings.h"
#include "songmodel/KaraokeModel.h"
#include "songmodel/LyricSettings.h"

#include <algorithm>

// The screens already connected are added before the handlers are registered. A connect
// notification for one of them later does no harm, as handleScreenDidConnect skips a screen that
// is in the array.
void PlayerViewController::checkForExternalScreensAndInitializeIfPresent()
{
    mExternalDisplaysArray.clear();
    reinitializeExternalScreens();
    setUpScreenConnectionNotificationHandlers();
}

void PlayerViewController::setUpScreenConnectionNotificationHandlers()
{
    auto& center = fnd::NotificationCenter::defaultCenter();
    // The notification's object is the screen itself, carried as a const void pointer; the casts
    // give it back its type.
    auto screenOf = [](const fnd::Notification& n) { return static_cast<ui::Screen*>(const_cast<void*>(n.object)); };
    mNotifications.push_back(center.addObserver(ui::kScreenDidConnectNotification, nullptr, [this, screenOf](const fnd::Notification& n) {
        handleScreenDidConnect(screenOf(n));
    }));
    mNotifications.push_back(center.addObserver(ui::kScreenDidDisconnectNotification, nullptr, [this, screenOf](const fnd::Notification& n) {
        handleScreenDidDisconnect(screenOf(n));
    }));
    mNotifications.push_back(center.addObserver(ui::kScreenModeDidChangeNotification, nullptr, [this, screenOf](const fnd::Notification& n) {
        // A changed mode gives the screen new bounds, so its display is built anew. The removal
        // has to come first: otherwise the connect would find the screen already shown and return,
        // and the disconnect would then take it away.
        handleScreenDidDisconnect(screenOf(n));
        handleScreenDidConnect(screenOf(n));
    }));
}

void PlayerViewController::reinitializeExternalScreens()
{
    mExternalDisplaysArray.clear();
    const std::vector<ui::Screen*> screens = ui::Screen::screens();
    // Starts at 1 because the first entry is the main screen, which the player itself uses.
    for (size_t i = 1; i < screens.size(); ++i) addScreen(*screens[i]);
}

// Creates the window and lyrics view but does not lay the song out; reloadContentForDisplay has to
// follow. The returned pointer is owned by the array and dies when the display is erased or the
// array is cleared.
ORVExternalDisplay* PlayerViewController::addScreen(ui::Screen& screen)
{
    auto display = std::make_unique<ORVExternalDisplay>(screen);
    MyKaraokeView* host = display->hostView();
    display->setKaraokeView(CreateKaraokeView({*gKaraokeModel, mOptions->lyricsColors()}, mOptions->karaokeViewType(),
                                              host, CGRectToRect(host ? host->bounds() : gfx::Rect{})));
    mExternalDisplaysArray.push_back(std::move(display));
    return mExternalDisplaysArray.back().get();
}

void PlayerViewController::handleScreenDidConnect(ui::Screen* screen)
{
    if (!screen || screen == &ui::Screen::main()) return;
    for (const auto& display : mExternalDisplaysArray)
        if (display->theScreen() == screen) return;  // shown already
    if (ORVExternalDisplay* display = addScreen(*screen)) reloadContentForDisplay(*display);
}

// The screen is only compared by address and never dereferenced, so null or a screen that was not
// shown finds no entry and changes nothing.
void PlayerViewController::handleScreenDidDisconnect(ui::Screen* screen)
{
    const auto it = std::find_if(mExternalDisplaysArray.begin(), mExternalDisplaysArray.end(),
                                 [screen](const auto& d) { return d->theScreen() == screen; });
    if (it == mExternalDisplaysArray.end()) return;
    (*it)->hideWindow();
    mExternalDisplaysArray.erase(it);
}

void PlayerViewController::reloadContentForDisplay(ORVExternalDisplay& display)
{
    MyKaraokeView* host = display.hostView();
    PKaraokeViewBase* lyrics = display.karaokeView();
    if (!lyrics) return;
    const gfx::Rect bounds = host ? host->bounds() : gfx::Rect{};
    const int portraitLines = mOptions->numberOfPortraitLyricLines();
    const bool portraitShaped = host && bounds.width() < bounds.height();
    // A square screen, or a display without a host view, counts as landscape. With 10 portrait
    // lines a wide screen gets 7, a tall one 10.
    const int lines = portraitShaped ? portraitLines : PlayerOptions::portraitToLandscapeLines(portraitLines);
    // Display type 1 drops the chords by asking for 0 per line, type 2 drops the text through the
    // last argument, and any other value shows both.
    lyrics->Setup(gCharacterEncoding, CGRectToRect(bounds), lines, gExternalScreenDisplayType == 1 ? 0 : gNumChordsPerLine,
                  gExternalScreenDisplayType != 2);
    if (host) host->setNeedsDisplay();
}

void PlayerViewController::loadKaraokeExternalScreens()
{
    for (const auto& display : mExternalDisplaysArray) reloadContentForDisplay(*display);
}

// Only hands the time to the host views; it asks for no redraw itself, which
// setNeedsDisplayExternalScreens does.
void PlayerViewController::setCurrentTimeExternalScreens(int32_t tick)
{
    for (const auto& display : mExternalDisplaysArray)
        if (MyKaraokeView* host = display->hostView()) host->setCurrentTime(tick);
}

void PlayerViewController::setNeedsDisplayExternalScreens()
{
    for (const auto& display : mExternalDisplaysArray)
        if (MyKaraokeView* host = display->hostView()) host->setNeedsDisplay();
}
