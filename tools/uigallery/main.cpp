// uigallery: shows every control of the view toolkit, a pushed, a presented
// and a rotated controller and a search over a list, so the toolkit can be
// looked at as a person sees it.
//
//   uigallery [--device ipad|iphone|iphone5|iphone6]          an SDL window
//   uigallery --png DIR [--device ...]                        headless pictures
//   uigallery --screenshot FILE [--device ...]                the SDL window's own pixels, then exit
//   uigallery --external-display N                            also a window full screen on display N

#include "Gallery.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/Font.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/Window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// Gives the main run loop half a second before each picture, then reports the result both on
// standard output and to the caller.
bool Snap(ui::Window& w, const std::string& path)
{
    fnd::RunLoop::main().runFor(0.5);  // transitions and animations settle
    bool ok = w.snapshot(path);
    std::printf("%s %s\n", ok ? "wrote" : "could not write", path.c_str());
    return ok;
}

// The import menu, then its picker over a small folder made for the picture.
bool Documents(ui::Window& w, ui::ViewController& top, const std::string& dir)
{
    std::string folder = dir + "/Songs";
    // The length is passed explicitly because the data contains zero bytes; without it the string
    // would end at the first one, after four characters instead of 26.
    const std::string midi("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26);
    // This also creates the Songs folder itself on the way, so the files below have somewhere to
    // go.
    std::filesystem::create_directories(folder + "/Ballads");
    std::filesystem::create_directories(folder + "/Rock");
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the menu is opened.
    for (const char* name : {"Blue Moon.mid", "Yesterday.kar", "Moon River.mid"}) std::ofstream(folder + "/" + name) << midi;
    std::ofstream(folder + "/GeneralUser.sf2") << std::string(2000000, 'x');
    std::ofstream(folder + "/notes.txt") << "set list";
    std::ofstream(folder + "/.hidden") << "x";
    auto menu = gallery::MakeImportMenu(top, folder);
    top.presentViewController(menu, true);
    bool ok = Snap(w, dir + "/import-menu.png");
    // Runs the menu's first action directly, standing in for a tap, and that leads to the picker.
    static_cast<ui::AlertController&>(*menu).performAction(0);
    // Waits until the presented controller is a picker that has finished loading. Until then it
    // may be the menu or nothing, and the cast gives null for both. If the wait times out, the
    // picture is still taken.
    fnd::RunLoop::main().runUntil([&] {
        auto* p = dynamic_cast<ui::DocumentPickerViewController*>(top.presentedViewController().get());
        return p && !p->isLoading();
    }, 5);
    ok &= Snap(w, dir + "/picker.png");
    // Dismissed without animation, and before the folder is deleted, so the picker isn't left
    // showing files that are gone.
    top.dismissViewController(false);
    std::filesystem::remove_all(folder);
    return ok;
}

// A window full screen on an external screen, saying which it is.
std::shared_ptr<ui::Window> ExternalWindow(ui::Screen& screen)
{
    auto w = ui::Window::make(screen.bounds(), &screen);
    w->setBackgroundColor(gfx::Color::rgb255(20, 24, 60));
    auto l = ui::View::make<ui::Label>(w->bounds().insetBy(40, 40));
    l->setAutoresizingMask(ui::FlexibleSize);
    l->setTextAlignment(gfx::TextAlignment::Center);
    l->setTextColor(gfx::Color::white());
    l->setFont(gfx::Font::boldSystemFont(48));
    l->setNumberOfLines(2);
    // A screen without a display index is shown as -1. The sizes are cut to whole numbers, so a
    // 1280 by 720 screen reads "1280 x 720" on the second line.
    l->setText("External screen " + std::to_string(screen.displayIndex().value_or(-1)) + " \u201C" + screen.name() +
               "\u201D\n" + std::to_string(int(screen.bounds().width())) + " x " +
               std::to_string(int(screen.bounds().height())));
    w->addSubview(l);
    w->makeKeyAndVisible();
    return w;
}

// Walks one window through every screen and saves a picture of each, with no backend installed.
// The results are joined with &=, which doesn't short-circuit, so one failed picture doesn't stop
// the later ones but still makes the exit code 1.
int Headless(const std::string& dir)
{
    gfx::Rect screen = ui::Screen::main().bounds();
    auto w = ui::Window::make(screen);
    auto nav = gallery::MakeGallery();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    bool ok = Snap(*w, dir + "/controls.png");
    nav->pushViewController(gallery::MakeDetail(), true);
    ok &= Snap(*w, dir + "/pushed.png");
    nav->popViewController(true);
    // Lets the pop finish before the next push starts, since both are animated.
    fnd::RunLoop::main().runFor(0.5);
    nav->pushViewController(gallery::MakeLists(), true);
    ok &= Snap(*w, dir + "/lists.png");
    nav->popViewController(true);
    fnd::RunLoop::main().runFor(0.5);
    auto search = gallery::MakeSearch();
    nav->pushViewController(search, true);
    fnd::RunLoop::main().runFor(0.5);
    // Empty text opens the search without typing, for the dimmed list. The second call finds that
    // search open and only types into it.
    gallery::StartSearch(*search, "");
    ok &= Snap(*w, dir + "/search-dimmed.png");
    gallery::StartSearch(*search, "moon");
    ok &= Snap(*w, dir + "/search-results.png");
    nav->popViewController(true);
    // Every pushed screen has been popped by now, so this is the Controls screen, which presents
    // everything that follows.
    auto top = nav->topViewController();
    ok &= Documents(*w, *top, dir);
    top->presentViewController(gallery::MakeSheet(), true);
    ok &= Snap(*w, dir + "/presented.png");
    top->dismissViewController(true);
    fnd::RunLoop::main().runFor(0.5);
    auto alert = ui::AlertController::make("Save changes?", "The playlist was edited.", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::make("Cancel", ui::AlertActionStyle::Cancel));
    alert->addAction(ui::AlertAction::make("Save", ui::AlertActionStyle::Default));
    top->presentViewController(alert, true);
    ok &= Snap(*w, dir + "/alert.png");
    // Removed at once, so that the alert isn't caught in the rotated picture.
    alert->dismissViewController(false);
    // Rotation is shown by swapping the sides: a 1024 by 768 screen becomes 768 by 1024.
    w->transitionToSize({screen.height(), screen.width()}, 0.3);
    ok &= Snap(*w, dir + "/rotated.png");
    // Describes a made-up display so that the external window can be pictured without hardware.
    // The display has to be listed before index 0 can select it, and selected before it is taken
    // from the end of the screen list.
    ui::Screen::updateDisplays({{0, "Projector", {{{1280, 720}}}, {{1280, 720}}}});
    ui::Screen::setExternalDisplayIndex(0);
    auto external = ExternalWindow(*ui::Screen::screens().back());
    ok &= Snap(*external, dir + "/external.png");
    return ok ? 0 : 1;
}

int Shown(const char* screenshot, std::optional<int> externalDisplay)
{
    auto backend = ui::SdlBackend::create();
    if (!backend) return 1;
    // The backend is installed as a raw pointer, so the local that owns it has to outlive its use;
    // it is uninstalled before the function returns.
    ui::InstallBackend(backend.get());
    auto w = ui::Window::make(ui::Screen::main().bounds());
    auto nav = gallery::MakeGallery();
    w->setRootViewController(nav);
    w->makeKeyAndVisible();
    // The external screen's window comes and goes with its display.
    std::shared_ptr<ui::Window> external;
    auto& nc = fnd::NotificationCenter::defaultCenter();
    // The observers are registered before the display index is set below, so a notification sent
    // by that call already finds them. They capture the window variable by reference and so are
    // tied to this function's scope.
    auto connected = nc.addObserver(ui::kScreenDidConnectNotification, nullptr, [&](const fnd::Notification& n) {
        // The notification carries the screen as an untyped const pointer, hence the two casts.
        external = ExternalWindow(*static_cast<ui::Screen*>(const_cast<void*>(n.object)));
    });
    auto gone = nc.addObserver(ui::kScreenDidDisconnectNotification, nullptr, [&](const fnd::Notification&) {
        if (external) external->setHidden(true);
        external.reset();
    });
    auto changed = nc.addObserver(ui::kScreenModeDidChangeNotification, nullptr, [&](const fnd::Notification& n) {
        // The label's text includes the screen size and is written once, so a mode change builds a
        // new window instead of resizing the old one.
        external = ExternalWindow(*static_cast<ui::Screen*>(const_cast<void*>(n.object)));
    });
    ui::Screen::setExternalDisplayIndex(externalDisplay);
    int rc = 0;
    if (screenshot) {
        // Gives the window a second on the run loop before its pixels are read. Without a
        // screenshot path, the run loop is simply left running.
        fnd::RunLoop::main().runFor(1.0);
        rc = backend->writeScreenshot(*w, screenshot) ? 0 : 1;
        std::printf("%s %s\n", rc == 0 ? "wrote" : "could not write", screenshot);
    } else {
        struct Quit : ui::ApplicationDelegate {};
        ui::Application::shared().setDelegate(std::make_shared<Quit>());
        fnd::RunLoop::main().run();
    }
    // Both windows are let go while the backend is still installed, and only then is it removed.
    external.reset();
    w.reset();
    ui::InstallBackend(nullptr);
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    // The macro joins with the literal at compile time, so it has to be a string literal itself,
    // and the font configuration is looked up in the source tree.
    gfx::UseFontConfiguration(ORV_SOURCE_DIR "/resources/fonts/fonts.conf");
    const char* png = nullptr;
    const char* screenshot = nullptr;
    std::string device = "ipad";
    std::optional<int> externalDisplay;
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value but comes last fails its test and falls through to the
        // usage message. If an option is repeated, the last one wins.
        if (!std::strcmp(argv[i], "--png") && i + 1 < argc) png = argv[++i];
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc) screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--device") && i + 1 < argc) device = argv[++i];
        else if (!std::strcmp(argv[i], "--external-display") && i + 1 < argc) externalDisplay = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--device ipad|iphone|iphone5|iphone6] [--png DIR | --screenshot FILE]"
                         " [--external-display N]\n",
                         argv[0]);
            return 2;
        }
    }
    auto profile = ui::Device::profileNamed(device);
    if (!profile) {
        std::fprintf(stderr, "%s: unknown device \"%s\"\n", argv[0], device.c_str());
        return 2;
    }
    // Set before either mode runs, because both size their window from the main screen's bounds.
    ui::Device::current().setProfile(*profile);
    // With both --png and --screenshot the headless run wins, and it ignores --external-display.
    // Exit code 2 means bad arguments, while 1 comes from a run that failed.
    return png ? Headless(png) : Shown(screenshot, externalDisplay);
}
