/*
 * Keeps one built-in main screen and a list of external ones, and announces changes to that list
 * through notifications. External screens are made directly by connect(), or follow a machine
 * display. For the latter, the reported displays and the chosen index are stored together, and a
 * change to either runs FollowDisplays(), which disconnects, updates or connects the matching
 * screen. Observers run inside these calls, so state is looked up again or copied around each
 * post.
 */
#include "platform/ui/Screen.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Device.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace ui {

// Each screen is held by its own unique_ptr, so the raw pointers handed out stay valid when the
// vector grows; they end when disconnect() erases the entry.
static std::vector<std::unique_ptr<Screen>>& Externals()
{
    static std::vector<std::unique_ptr<Screen>> list;
    return list;
}

Screen& Screen::main()
{
    static Screen s({0, 0, 1024, 768}, 2);
    return s;
}

std::vector<Screen*> Screen::screens()
{
    std::vector<Screen*> out{&main()};
    for (auto& s : Externals()) out.push_back(s.get());
    return out;
}

Screen* Screen::connect(gfx::Size points, float scale, std::vector<ScreenMode> modes)
{
    auto s = std::make_unique<Screen>(gfx::Rect{{0, 0}, points}, scale);
    // Modes are in pixels while the bounds are in points: 640x360 points at scale 2 gives a
    // 1280x720 mode.
    s->mMode = {{points.width * s->mScale, points.height * s->mScale}};
    if (modes.empty()) modes.push_back(s->mMode);
    s->mModes = std::move(modes);
    Screen* raw = s.get();
    Externals().push_back(std::move(s));
    fnd::NotificationCenter::defaultCenter().post(kScreenDidConnectNotification, raw);
    return raw;
}

void Screen::disconnect(Screen* screen)
{
    auto& list = Externals();
    auto it = std::find_if(list.begin(), list.end(), [&](auto& s) { return s.get() == screen; });
    // The main screen is not in this list, so passing it, or null, does nothing.
    if (it == list.end()) return;
    // The screen is still alive and listed while observers run, so they can read it.
    fnd::NotificationCenter::defaultCenter().post(kScreenDidDisconnectNotification, screen);
    // No window may point at a screen that is gone.
    for (Window* w : Window::allWindows())
        if (w->screen() == screen) w->setScreen(&main());
    // Observers may have connected or disconnected screens, which can invalidate the iterator, so
    // the entry is searched for again before erasing.
    it = std::find_if(list.begin(), list.end(), [&](auto& s) { return s.get() == screen; });
    if (it != list.end()) list.erase(it);
}

namespace {

// Both halves persist, so the program may choose an index before the backend has reported that
// display, or after.
struct Displays {
    std::vector<DisplayInfo> seen;
    std::optional<int> chosen;
    bool missingReported = false;
};

Displays& TheDisplays()
{
    static Displays d;
    return d;
}

Screen* ScreenOfDisplay()
{
    for (Screen* s : Screen::screens())
        if (s->displayIndex()) return s;
    return nullptr;
}

} // namespace

// Brings the external screen in line with the chosen display.
void FollowDisplays()
{
    auto& d = TheDisplays();
    // A copy: the notifications below may reach code that reports displays again.
    std::optional<DisplayInfo> want;
    for (auto& info : d.seen)
        if (d.chosen && info.index == *d.chosen) want = info;
    // Tells of a missing display once per choice, not at every report; the flag clears when the
    // display turns up or another index is chosen. An empty list stays silent.
    if (d.chosen && !want && !d.seen.empty() && !d.missingReported) {
        d.missingReported = true;
        std::string known;
        for (auto& info : d.seen)
            known += " " + std::to_string(info.index) + " (\"" + info.name + "\" " +
                     std::to_string(int(info.currentMode.size.width)) + "x" +
                     std::to_string(int(info.currentMode.size.height)) + ")";
        std::printf("Screen: there is no display %d; the displays are%s\n", *d.chosen, known.c_str());
    }
    if (want) d.missingReported = false;
    Screen* current = ScreenOfDisplay();
    // A screen stays bound to one display index, so a new choice replaces the screen object
    // instead of retargeting it.
    if (current && (!want || *current->displayIndex() != want->index)) {
        Screen::disconnect(current);
        current = nullptr;
    }
    if (!want) return;
    if (current) current->followDisplay(*want);
    else Screen::connectDisplay(*want);
}

void Screen::setExternalDisplayIndex(std::optional<int> index)
{
    auto& d = TheDisplays();
    if (d.chosen == index) return;
    d.chosen = index;
    d.missingReported = false;
    FollowDisplays();
}

std::optional<int> Screen::externalDisplayIndex() { return TheDisplays().chosen; }

void Screen::updateDisplays(std::vector<DisplayInfo> displays)
{
    auto& d = TheDisplays();
    d.seen = std::move(displays);
    FollowDisplays();
}

const std::vector<DisplayInfo>& Screen::displays() { return TheDisplays().seen; }

void Screen::connectDisplay(const DisplayInfo& info)
{
    // Scale 1 makes points equal pixels, so the mode's size serves as the bounds unchanged.
    auto s = std::make_unique<Screen>(gfx::Rect{{0, 0}, info.currentMode.size}, 1);
    s->mMode = info.currentMode;
    s->mModes = info.modes.empty() ? std::vector<ScreenMode>{info.currentMode} : info.modes;
    s->mDisplay = info.index;
    s->mName = info.name;
    Screen* raw = s.get();
    Externals().push_back(std::move(s));
    fnd::NotificationCenter::defaultCenter().post(kScreenDidConnectNotification, raw);
}

void Screen::followDisplay(const DisplayInfo& info)
{
    mName = info.name;
    mModes = info.modes.empty() ? std::vector<ScreenMode>{info.currentMode} : info.modes;
    // A changed name or mode list is taken over silently; only a different current mode resizes
    // the screen and notifies.
    if (info.currentMode != mMode) setCurrentMode(info.currentMode);
}

gfx::Rect Screen::bounds() const
{
    if (this == &main() && !Device::current().systemVersionAtLeast("8")) {
        // The shorter side becomes the width whichever way the stored bounds lie: 1024x768 is
        // returned as 768x1024.
        float w = std::min(mBounds.width(), mBounds.height()), h = std::max(mBounds.width(), mBounds.height());
        return {0, 0, w, h};
    }
    return mBounds;
}

void Screen::setCurrentMode(ScreenMode m)
{
    mMode = m;
    // The origin is kept and the size goes from pixels to points: a 1920x1080 mode at scale 2
    // gives 960x540.
    mBounds.size = {m.size.width / mScale, m.size.height / mScale};
    fnd::NotificationCenter::defaultCenter().post(kScreenModeDidChangeNotification, this);
}

} // namespace ui
