#include "platform/ui/SdlBackend.h"

#include "platform/audio/AudioOutput.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/ImageContext.h"
#include "platform/ui/Application.h"
#include "platform/ui/DesktopScale.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SdlX11Errors.h"
#include "platform/ui/SdlX11Frame.h"
#include "platform/ui/Window.h"

#include <SDL.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <utility>

namespace ui {

namespace {

constexpr int kMouseFinger = 1;
constexpr int kMirrorFinger = 2;
constexpr double kPumpSeconds = 1.0 / 120;

} // namespace

Backend* MakeSdlBackend() { return SdlBackend::create().release(); }

std::unique_ptr<SdlBackend> SdlBackend::create()
{
    // SDL's own SIGINT and SIGTERM handlers only queue a quit event; the
    // program ends on them through its run loop instead (TerminationSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing the last window is a request the program may decline (unsaved
    // edits); SDL is not to turn it into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A composition longer than SDL's plain editing event holds (32 bytes:
    // a few words of Vietnamese or Japanese) comes whole in the extended one.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    // The window's own surface is Xlib's image, not a texture of a GL renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::printf("SdlBackend::create()  SDL_InitSubSystem: %s\n", SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlBackend>(new SdlBackend);
}

SdlBackend::SdlBackend()
{
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // The display's own events, among them a window's DestroyNotify (SdlX11Errors).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // SDL starts with text input on; it is on only while something takes typed text.
    SDL_StopTextInput();
    mDesktopScale = DesktopScale();
    mPump = fnd::RunLoop::main().scheduleTimer(kPumpSeconds, true, [this](fnd::Timer&) { pumpEvents(); });
    reportDisplays();
}

SdlBackend::~SdlBackend()
{
    Screen::updateDisplays({});  // without the backend there are no displays
    if (mPump) mPump->invalidate();
    for (auto& [w, s] : mShown) {
        release(s);
        const_cast<Window*>(w)->setBackend(nullptr);
    }
    if (X11DisplayLost()) return;
    DrainX11Errors();
    // SDL's video closes every window it still has, and would wait for ever
    // on one that went under the program.
    if (!mWindowsLeft) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL lets a window go only where it can without waiting on the display:
// not one destroyed under the program, nor one SDL still takes for shown
// once the program took it off the screen (SDL would hide it again, and wait
// for an event that may never come), nor any once the display is lost.
void SdlBackend::release(Shown& s)
{
    if (X11DisplayLost() || X11WindowGone(s.sdl) || s.leftShown) {
        mWindowsLeft = true;
        return;
    }
    if (s.texture) SDL_DestroyTexture(s.texture);
    SDL_DestroyRenderer(s.renderer);
    ForgetX11Window(s.sdl);
    SDL_DestroyWindow(s.sdl);
}

void SdlBackend::windowCreated(Window& w)
{
    gfx::Size size = w.bounds().size;
    // Hidden until it has its size, which the scale and the display may change.
    SDL_Window* sdl = SDL_CreateWindow("Orvanta", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                       static_cast<int>(size.width), static_cast<int>(size.height),
                                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (!sdl) {
        std::printf("SdlBackend::windowCreated()  SDL_CreateWindow: %s\n", SDL_GetError());
        return;
    }
    // The composed pixels go to the window through Xlib, as the desktop's
    // X11 toolkits put theirs. A GL driver gains nothing for one copy a frame,
    // and its threads crash the program when the display's connection is lost
    // in the middle of a frame, before the edits are saved.
    SDL_Renderer* r = SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!r) r = SDL_CreateRenderer(sdl, -1, 0);
    if (!r) {
        std::printf("SdlBackend::windowCreated()  SDL_CreateRenderer: %s\n", SDL_GetError());
        SDL_DestroyWindow(sdl);
        return;
    }
    Shown& s = mShown[&w] = {&w, sdl, r};
    const bool onMainScreen = !w.isOnExternalScreen();
    if (onMainScreen) WatchX11Window(sdl);
    takeScale(s);
    const auto estimate = onMainScreen ? AskX11FrameExtents(sdl) : std::nullopt;
    if (onMainScreen) fitOnDisplay(s, estimate);
    keepMinimumSize(s);
    placeOnScreen(s);
    showProgramIcon(sdl);
    SDL_ShowWindow(sdl);
    if (onMainScreen && !estimate) {
        // Framed now by a window manager that gave no estimate: SDL reads the
        // frame from what it said (the rest of what it read is handled on the
        // next pump) and places the window by it from now on.
        SDL_PumpEvents();
        fitOnDisplay(s, std::nullopt);
    }
    w.invalidateAll();
}

void SdlBackend::windowDestroyed(Window& w)
{
    auto it = mShown.find(&w);
    if (it == mShown.end()) return;
    release(it->second);
    mShown.erase(it);
    updateTextInput();
}

SDL_Window* SdlBackend::sdlWindow(const Window& w) const
{
    auto it = mShown.find(&w);
    return it == mShown.end() ? nullptr : it->second.sdl;
}

SdlBackend::Shown* SdlBackend::find(unsigned id)
{
    for (auto& [w, s] : mShown)
        if (SDL_GetWindowID(s.sdl) == id) return &s;
    return nullptr;
}

void SdlBackend::upload(Shown& s, const std::vector<gfx::Rect>& damage)
{
    gfx::ImageContext& surface = s.window->surface();
    cairo_surface_t* cs = surface.surface();
    cairo_surface_flush(cs);
    int w = cairo_image_surface_get_width(cs), h = cairo_image_surface_get_height(cs);
    int stride = cairo_image_surface_get_stride(cs);
    const unsigned char* pixels = cairo_image_surface_get_data(cs);
    bool whole = false;
    if (!s.texture || s.texW != w || s.texH != h) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        // Cairo's ARGB32 is SDL's ARGB8888 in native byte order.
        s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        s.texW = w;
        s.texH = h;
        whole = true;
    }
    if (!s.texture || !pixels) return;
    float k = surface.scale();
    auto send = [&](SDL_Rect r) {
        r.x = std::max(0, r.x);
        r.y = std::max(0, r.y);
        r.w = std::min(w - r.x, r.w);
        r.h = std::min(h - r.y, r.h);
        if (r.w <= 0 || r.h <= 0) return;
        SDL_UpdateTexture(s.texture, &r, pixels + r.y * stride + r.x * 4, stride);
    };
    if (whole) {
        send({0, 0, w, h});
    } else {
        for (const gfx::Rect& d : damage) {
            gfx::Rect p = gfx::Rect{d.x() * k, d.y() * k, d.width() * k, d.height() * k}.integral();
            send({int(p.x()), int(p.y()), int(p.width()), int(p.height())});
        }
    }
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
    SDL_RenderPresent(s.renderer);
}

void SdlBackend::present(Window& w, const std::vector<gfx::Rect>& damage)
{
    // The renderer's threads draw into memory shared with a display that is
    // gone: a frame drawn now, between the loss and the program's end, can
    // crash it before the edits are saved.
    if (X11DisplayLost()) return;
    auto it = mShown.find(&w);
    if (it == mShown.end() || X11WindowGone(it->second.sdl)) return;
    upload(it->second, damage);
    // The caret may have moved, and the input method's candidates follow it.
    updateTextInput();
}

// SDL's copy of a text, "" when there is none.
static std::string Taken(char* text)
{
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

std::string SdlBackend::clipboardText() const { return Taken(SDL_GetClipboardText()); }

void SdlBackend::setClipboardText(const std::string& text)
{
    if (SDL_SetClipboardText(text.c_str()) != 0)
        std::printf("SdlBackend::setClipboardText()  SDL_SetClipboardText: %s\n", SDL_GetError());
}

std::string SdlBackend::primarySelectionText() const { return Taken(SDL_GetPrimarySelectionText()); }

void SdlBackend::setPrimarySelectionText(const std::string& text)
{
    if (SDL_SetPrimarySelectionText(text.c_str()) != 0)
        std::printf("SdlBackend::setPrimarySelectionText()  SDL_SetPrimarySelectionText: %s\n", SDL_GetError());
}

void SdlBackend::setIdleTimerDisabled(bool disabled)
{
    if (disabled) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

void SdlBackend::pumpEvents()
{
    if (X11DisplayLost()) return;  // nothing more comes from it, and the program is ending
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
}

void SdlBackend::handle(const SDL_Event& e)
{
    if (handleScreensEvent(e) || handleKeyboardEvent(e)) return;
    auto& app = Application::shared();
    double now = fnd::Clock::nowSeconds();
    auto touches = [&](Shown* s, TouchPhase phase, float x, float y) {
        if (!s) return;
        x /= s->coordinates, y /= s->coordinates;
        gfx::Point p{x, y};
        std::vector<Window::TouchInput> in{{kMouseFinger, phase, p}};
        if (mSecondFinger) {
            gfx::Rect b = s->window->bounds();
            in.push_back({kMirrorFinger, phase, {b.width() - x, b.height() - y}});
        }
        s->window->sendTouches(in, now, mHeldModifiers);
    };
    switch (e.type) {
    // The left button is the finger; the middle one pastes (X11's primary
    // selection) where it is pressed, and no other button taps.
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_MIDDLE) {
            if (auto* s = find(e.button.windowID))
                s->window->sendMiddleClick({float(e.button.x) / s->coordinates, float(e.button.y) / s->coordinates});
            break;
        }
        if (e.button.button != SDL_BUTTON_LEFT) break;
        mMouseDown = true;
        mSecondFinger = (SDL_GetModState() & KMOD_CTRL) != 0;
        touches(find(e.button.windowID), TouchPhase::Began, float(e.button.x), float(e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (mMouseDown) touches(find(e.motion.windowID), TouchPhase::Moved, float(e.motion.x), float(e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !mMouseDown) break;
        mMouseDown = false;
        touches(find(e.button.windowID), TouchPhase::Ended, float(e.button.x), float(e.button.y));
        mSecondFinger = false;
        break;
    case SDL_MOUSEWHEEL:
        if (auto* s = find(e.wheel.windowID)) {
            float dx = float(e.wheel.x), dy = float(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dx = -dx, dy = -dy;
#if SDL_VERSION_ATLEAST(2, 26, 0)
            gfx::Point at{float(e.wheel.mouseX), float(e.wheel.mouseY)};
#else
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            gfx::Point at{float(mx), float(my)};
#endif
            ScrollWheelAt(*s->window, {at.x / s->coordinates, at.y / s->coordinates}, {dx, dy});
        }
        break;
    // A drop of several files comes framed by a begin and a complete: they are
    // handed over together, as one command line's are.
    case SDL_DROPBEGIN:
        mDropping = true;
        break;
    case SDL_DROPFILE:
        if (e.drop.file) {
            if (mDropping)
                mDroppedFiles.emplace_back(e.drop.file);
            else
                app.openFile(e.drop.file);
            SDL_free(e.drop.file);
        }
        break;
    case SDL_DROPCOMPLETE:
        mDropping = false;
        if (!mDroppedFiles.empty()) app.openFiles(std::exchange(mDroppedFiles, {}));
        break;
    case SDL_QUIT: app.requestTermination(); break;
    case SDL_SYSWMEVENT:
        if (e.syswm.msg) NoteX11Event(*e.syswm.msg);
        break;
    case SDL_AUDIODEVICEREMOVED:
        if (!e.adevice.iscapture) audio::OutputDeviceRemoved(e.adevice.which);
        break;
    case SDL_WINDOWEVENT: {
        Shown* s = find(e.window.windowID);
        if (!s) break;
        switch (e.window.event) {
        // Focus moves between windows all the time on a desktop: it makes the
        // application active or not, and only the background (no window of
        // ours left on screen) stops what the background stops.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            app.becomeActive();
            updateTextInput();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: app.resignActive(); break;
        case SDL_WINDOWEVENT_MINIMIZED: placeWindow(*s, &Shown::minimized, true); break;
        case SDL_WINDOWEVENT_HIDDEN: placeWindow(*s, &Shown::hidden, true); break;
        case SDL_WINDOWEVENT_SHOWN: placeWindow(*s, &Shown::hidden, false); break;
        case SDL_WINDOWEVENT_RESTORED:
            placeWindow(*s, &Shown::minimized, false);
            app.becomeActive();
            break;
        case SDL_WINDOWEVENT_CLOSE: closeRequested(*s); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: sizeChanged(*s, e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_EXPOSED: s->window->invalidateAll(); break;
        default: break;
        }
        break;
    }
    default: break;
    }
}

// The application is in the background while no window of the main screen
// is on the screen (each minimised or hidden), and comes back with the first
// one. External screens' windows, handled apart, count for neither.
void SdlBackend::placeWindow(Shown& s, bool Shown::*flag, bool on)
{
    const bool wasAny = anyOnScreen();
    s.*flag = on;
    const bool isAny = anyOnScreen();
    if (wasAny && !isAny) Application::shared().enterBackground();
    if (!wasAny && isAny) Application::shared().enterForeground();
}

bool SdlBackend::anyOnScreen() const
{
    for (const auto& [w, s] : mShown)
        if (!w->isOnExternalScreen() && !s.hidden && !s.minimized) return true;
    return false;
}

// Closing the last open window (a minimised one is still open) asks the
// program to end; another window is only hidden, and its owner still holds it.
void SdlBackend::closeRequested(Shown& s)
{
    for (const auto& [w, other] : mShown) {
        if (&other == &s || other.hidden || w->isOnExternalScreen()) continue;
        SDL_HideWindow(s.sdl);
        placeWindow(s, &Shown::hidden, true);
        return;
    }
    Application::shared().requestTermination();
}

// Off the screen, not destroyed: the program's windows still stand until it
// has ended. Nothing here waits for an event about a window, as SDL's hide
// would: a round trip at most, which is cut where the display stopped
// answering (SdlX11Errors).
void SdlBackend::applicationTerminating()
{
    for (auto& [w, s] : mShown) s.leftShown = !TakeWindowOffScreen(s.sdl);
}

bool SdlBackend::writeScreenshot(const Window& w, const std::string& path) const
{
    auto it = mShown.find(&w);
    if (it == mShown.end() || X11DisplayLost()) return false;
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(it->second.renderer, &pw, &ph);
    // Read from a fresh copy: what is in the back buffer after a present is undefined.
    SDL_RenderClear(it->second.renderer);
    if (it->second.texture) SDL_RenderCopy(it->second.renderer, it->second.texture, nullptr, nullptr);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    cairo_surface_flush(out);
    int rc = SDL_RenderReadPixels(it->second.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                  cairo_image_surface_get_data(out), cairo_image_surface_get_stride(out));
    cairo_surface_mark_dirty(out);
    bool ok = rc == 0 && cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (rc != 0) std::printf("SdlBackend::writeScreenshot()  SDL_RenderReadPixels: %s\n", SDL_GetError());
    cairo_surface_destroy(out);
    return ok;
}

} // namespace ui
