#include "shell/UnsavedEdits.h"

#include "engine/EngineSettings.h"
#include "engine/MySynthEngine.h"
#include "engine/Transport.h"
#include "platform/foundation/Localized.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertSurface.h"
#include "platform/ui/Application.h"
#include "platform/ui/KeptTap.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/AppSettings.h"
#include "shell/OrvantaAppDelegate.h"
#include "widgets/MyCustomAlertView.h"

#include <optional>
#include <vector>

namespace {

constexpr double kAlertCheckSeconds = 0.1;

enum WhenToSave { kNeverSave = 0, kAlwaysSave = 1 };

bool ShowsAlert(const ui::View& view)
{
    if (dynamic_cast<const ui::AlertSurface*>(&view) && !view.isHidden()) return true;
    for (const auto& child : view.subviews())
        if (ShowsAlert(*child)) return true;
    return false;
}

MySynthEngine* ProgramEngine()
{
    OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
    return app ? app->mySynthEngine() : nullptr;
}

// A song the question held plays on from there, without the count-down of a start.
void PlayOn(MySynthEngine& engine)
{
    if (ui::Application::shared().isTerminating() || !engine.isFileLoaded() || engine.isPlaying()) return;
    const double delay = engine.delayBeforePlaybackSec();
    engine.setDelayBeforePlaybackSec(0);
    engine.pauseContinue();
    engine.setDelayBeforePlaybackSec(delay);
}

ui::Window* ProgramWindow()
{
    OrvantaAppDelegate* app = OrvantaAppDelegate::shared();
    return app && app->window() ? app->window().get() : nullptr;
}

// Where the question shows: none before the window and its screens are there.
ui::ViewController* ScreenToAskIn()
{
    ui::Window* window = ProgramWindow();
    return window ? window->rootViewController().get() : nullptr;
}

// The one question and what waits for its answer.
class SaveEditsQuestion final : public MyCustomAlertViewDelegate {
public:
    static SaveEditsQuestion& shared()
    {
        static SaveEditsQuestion question;
        return question;
    }

    bool isOpen()
    {
        // A question that went with its window (the program's screens made
        // again) was never answered: it holds nothing back any more.
        if (mWaiting && !mAlertsTimer && mAlert.expired()) finish(false);
        return mWaiting;
    }

    // Told the answer after what the question was asked for.
    void addWaiter(UnsavedEditsSettled then) { mAfter.push_back(std::move(then)); }

    void ask(int tag, UnsavedEditsSettled then, bool afterAlertsShown)
    {
        mWaiting = true;
        gSaveEditsAlertShowing = 1;   // nothing moves on meanwhile
        mThen = std::move(then);
        mTag = tag;
        mKeptTap.reset();
        if (!afterAlertsShown) return present();
        // A failed save's alert is read first; the question follows it.
        mAlertsTimer = fnd::RunLoop::main().scheduleTimer(kAlertCheckSeconds, true, [this](fnd::Timer& timer) {
            ui::Window* window = ProgramWindow();
            if (window && ShowsAlert(*window)) return;
            timer.invalidate();
            mAlertsTimer.reset();
            present();
        });
    }

    bool implementsDidDismissWithButtonIndex() const override { return true; }

    // Answered once the question has gone from the window, so that a kept tap
    // lands on what lies behind it.
    void alertViewDidDismissWithButtonIndex(MyCustomAlertView& alert, int index) override
    {
        const bool no = index == alert.firstOtherButtonIndex();
        const bool yes = index == alert.firstOtherButtonIndex() + 1;
        bool settled = false;
        if (no) {
            SetSongModified(0);
            settled = true;
        } else if (yes) {
            // A failed save has said so and kept the edits marked.
            MySynthEngine* engine = ProgramEngine();
            settled = engine && engine->saveCurrentMidiFile();
        }
        finish(settled);
    }

private:
    void present()
    {
        ui::ViewController* root = ScreenToAskIn();
        // The screens went while a failed save's alert was read: as a question that went with them.
        if (!root) return finish(false);
        auto alert = MyCustomAlertView::make(fnd::Localized("MIDI file has changed."), fnd::Localized("Save edits?"), this,
                                             fnd::Localized("Cancel"), {fnd::Localized("No"), fnd::Localized("Yes")});
        // A key never throws edits away: Return saves them, Escape keeps them
        // and stays where the user was; only a click on "No" drops them.
        alert->setPreferredButtonIndex(alert->firstOtherButtonIndex() + 1);
        alert->setTag(mTag);
        std::weak_ptr<ui::View> behind = root->view()->shared_from_this();
        alert->setTapBehindHandler([this, behind](gfx::Point where) {
            if (auto under = behind.lock()) mKeptTap = ui::KeptTap::at(*under, where);
        });
        alert->presentWithViewController(*root);
        mAlert = alert;
    }

    void finish(bool settled)
    {
        mWaiting = false;
        gSaveEditsAlertShowing = 0;
        const UnsavedEditsSettled then = std::move(mThen);
        const std::optional<ui::KeptTap> tap = std::exchange(mKeptTap, std::nullopt);
        mThen = nullptr;
        std::vector<UnsavedEditsSettled> after = std::exchange(mAfter, {});
        mAlert.reset();
        if (then) then(settled);
        if (ui::Application::shared().isTerminating()) return;
        if (ui::Window* window = ProgramWindow(); settled && tap && window) tap->replay(*window);
        for (const UnsavedEditsSettled& next : after) next(settled);
    }

    bool mWaiting = false;
    int mTag = 0;
    UnsavedEditsSettled mThen;
    std::vector<UnsavedEditsSettled> mAfter;
    std::optional<ui::KeptTap> mKeptTap;
    fnd::TimerRef mAlertsTimer;
    std::weak_ptr<MyCustomAlertView> mAlert;
};

} // namespace

bool SettleUnsavedEdits(int tag, UnsavedEditsSettled then, SettlingFor what)
{
    SaveEditsQuestion& question = SaveEditsQuestion::shared();
    if (question.isOpen()) {
        if (then) then(false);
        return false;
    }
    MySynthEngine* engine = ProgramEngine();
    if (!engine || !engine->isFileLoaded()) SetSongModified(0);   // nothing loaded holds no edits
    const bool anotherSong = what == SettlingFor::AnotherSong && engine;
    if (!IsSongModified() || gWhenToSaveEditFile == kNeverSave) {
        if (anotherSong) engine->stop();
        return true;
    }
    // The song waits where it is for the edits to be settled.
    const bool played = anotherSong && engine->isPlaying();
    if (played) engine->pauseContinue();
    const bool silentSave = gWhenToSaveEditFile == kAlwaysSave;
    // Nowhere to ask (no window yet): as with Never. Asking would settle at
    // once and the caller would ask again, without end.
    if ((silentSave && engine->saveCurrentMidiFile()) || !ScreenToAskIn()) {
        if (anotherSong) engine->stop();
        return true;
    }
    if (anotherSong)
        then = [played, then = std::move(then)](bool settled) {
            if (MySynthEngine* song = ProgramEngine(); song && settled) song->stop();
            else if (song && played) PlayOn(*song);
            if (then) then(settled);
        };
    question.ask(tag, std::move(then), silentSave);
    return false;
}

bool AfterOpenUnsavedEditsQuestion(UnsavedEditsSettled then)
{
    SaveEditsQuestion& question = SaveEditsQuestion::shared();
    if (!question.isOpen()) return false;
    question.addWaiter(std::move(then));
    return true;
}

void SaveUnsavedEditsUnasked()
{
    MySynthEngine* engine = ProgramEngine();
    if (engine && engine->isFileLoaded() && IsSongModified() && gWhenToSaveEditFile == kAlwaysSave) engine->saveCurrentMidiFile();
}
