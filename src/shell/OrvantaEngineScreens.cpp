/*
 * Turns requests from the engine and the song model into alerts, questions and a progress sheet,
 * and passes the user's taps back to the engine. Plain alerts go through one gate that queues them
 * while no window is visible, and the replay of the queue uses the same gate. Questions and the
 * sheet are not queued: without a view controller to present on, they are dropped. The engine is
 * looked up through the delegate at each tap, so it may be absent by then.
 */
#include "shell/OrvantaEngineScreens.h"

#include "engine/MySynthEngine.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Window.h"
#include "shell/OrvantaAppDelegate.h"
#include "shell/OrvantaViewController.h"
#include "util/SimpleAlerts.h"
#include "widgets/MyProgressAlert.h"

OrvantaEngineScreens::~OrvantaEngineScreens()
{
    // The sink is global, so it is cleared only while it still points here; one installed later by
    // another owner stays.
    if (&GetSongAlertSink() == this) SetSongAlertSink(nullptr);
}

bool OrvantaEngineScreens::hasWindow() const { return mDelegate.window() && mDelegate.window()->isVisible(); }

void OrvantaEngineScreens::showOKAlert(const std::string& title, const std::string& message)
{
    if (!hasWindow()) {
        mPendingAlerts.emplace_back(title, message);
        return;
    }
    ShowOKAlert(title, message);
}

void OrvantaEngineScreens::ShowInfoAlert(const std::string& text) { showOKAlert("", text); }

void OrvantaEngineScreens::showPendingAlerts()
{
    // Moved out first because showOKAlert appends to mPendingAlerts again while the window is
    // still not visible, and that would change the vector during the loop.
    auto pending = std::move(mPendingAlerts);
    mPendingAlerts.clear();
    for (auto& [title, message] : pending) showOKAlert(title, message);
}

void OrvantaEngineScreens::presentQuestion(int32_t tag, const std::string& title, const std::string& message,
                                           const std::string& cancelButton, const std::string& otherButton)
{
    auto root = mDelegate.window() ? mDelegate.window()->rootViewController() : nullptr;
    if (!root) return;
    auto alert = MyCustomAlertView::make(title, message, this, cancelButton, {otherButton});
    alert->setTag(tag);
    alert->presentWithViewController(*root);
}

void OrvantaEngineScreens::alertViewClickedButtonAtIndex(MyCustomAlertView& alert, int index)
{
    // The tag is the one given to presentQuestion, which lets the engine match the answer to its
    // question.
    if (auto* engine = mDelegate.mySynthEngine()) engine->alertViewClickedButtonAtIndex(alert.tag(), index);
}

void OrvantaEngineScreens::presentDelaySheet(const std::string& topText, const std::string& middleText,
                                             const std::string& buttonText)
{
    auto main = mDelegate.viewController();
    if (!main) return;
    mDelaySheet = MyProgressAlert::make(1);
    mDelaySheet->setAllowBlockedBackgroundAnimation(false);
    mDelaySheet->setCancelButtonText(buttonText);
    mDelaySheet->setTopLabelText(topText);
    mDelaySheet->setMiddleLabelText(middleText);
    // The handler captures the delegate and not this object, and asks for the engine only when the
    // button is pressed.
    OrvantaAppDelegate& delegate = mDelegate;
    mDelaySheet->showCenteredOnScreen(*main->view(), [&delegate](MyProgressAlert&) {
        if (auto* engine = delegate.mySynthEngine()) engine->delayBeforePlaybackSheetButtonPressed();
    });
}

void OrvantaEngineScreens::setDelaySheetMiddleText(const std::string& text)
{
    if (mDelaySheet) mDelaySheet->setMiddleLabelText(text);
}

void OrvantaEngineScreens::dismissDelaySheet()
{
    // The move further down empties the member, so a second call ends here and isDelaySheetShown
    // is already false while the sheet animates away.
    if (!mDelaySheet) return;
    mDelaySheet->dismissAnimated(true);
    // Released on a later turn: this may run inside the sheet's own button.
    fnd::RunLoop::main().performAfter(0.001, [sheet = std::move(mDelaySheet)] {});
    mDelaySheet.reset();
}

void OrvantaEngineScreens::autoSwitchViewIfNeeded()
{
    if (auto main = mDelegate.viewController()) main->publicAutoSwitchViewIfNeeded();
}

void OrvantaEngineScreens::toggleMainScreenViews(MainScreenToggle which)
{
    auto main = mDelegate.viewController();
    if (!main) return;
    switch (which) {
    case MainScreenToggle::LyricsFiles: main->publicToggleLyricsFilesViews(); break;
    case MainScreenToggle::LyricsPlaylists: main->publicToggleLyricsPlaylisViews(); break;
    case MainScreenToggle::MixerFiles: main->publicToggleMixerFilesViews(); break;
    case MainScreenToggle::MixerPlaylists: main->publicToggleMixerPlaylisViews(); break;
    }
}
