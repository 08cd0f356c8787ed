#pragma once
// A private X display (Xvfb) for one test, and the programs started on it:
// start the real `orvanta`, wait for its window, click with xdotool, read the
// screen with xwd, send signals, wait for the end.
//
//   DesktopSession desktop;
//   if (!desktop.ready()) GTEST_SKIP() << desktop.whyNotReady();
//   auto run = desktop.start({"--home", home, song});
//   auto window = desktop.waitForWindow("Orvanta");
//   desktop.click(window->x + 500, window->y + 745);
//   auto shot = desktop.screenshot();
//   run.signal(SIGTERM); run.waitForExit(2);

#include "support/e2e/ScreenImage.h"
#include "support/foundation/ScopedEnvironment.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace e2e {

// The programs of the build the tests start.
std::string OrvantaProgram();

// A program started by the session; killed when it goes, if still running.
class ProgramRun {
public:
    ProgramRun() = default;
    ProgramRun(pid_t pid, std::string outputPath) : mPid(pid), mOutput(std::move(outputPath)) {}
    ~ProgramRun();
    ProgramRun(ProgramRun&& o) noexcept;
    ProgramRun& operator=(ProgramRun&& o) noexcept;

    pid_t pid() const { return mPid; }
    bool isRunning();
    void signal(int sig) const;
    // How long a test waits for a program it asked to end: far beyond what a
    // sanitizer's build takes with every core of the machine busy besides, short
    // of a hang. How soon the program ends is ProgramTest's to check.
    static constexpr double kEndedSeconds = 60;
    // The exit status (or 128 + signal), nullopt when still running after `seconds`.
    std::optional<int> waitForExit(double seconds = kEndedSeconds);
    // What the program wrote to its standard output and error.
    std::string output() const;
    // Whether the program's main thread comes to wait in poll(2) within
    // `seconds`: where Xlib waits for its display's answer (the program's run
    // loop waits in ppoll).
    bool waitUntilWaitingInPoll(double seconds = 10);

private:
    pid_t mPid = -1;
    std::optional<int> mStatus;
    std::string mOutput;
};

struct WindowGeometry {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// How a headless picture's program is started, beside its arguments.
struct HeadlessRun {
    std::vector<std::string> environment;    // as DesktopSession::start takes it
    std::string program = OrvantaProgram();  // or one that runs orvanta with the arguments it is given
    int exitStatus = 0;                      // what the run is to end with
};

class DesktopSession {
public:
    static constexpr int kScreenWidth = 1280;
    static constexpr int kScreenHeight = 1024;

    // Starts Xvfb with a screen of `width` x `height` pixels. Not ready when it,
    // xdotool, xwd or xwininfo is missing or the display does not start: the test then
    // skips with `whyNotReady()`.
    explicit DesktopSession(int width = kScreenWidth, int height = kScreenHeight);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool ready() const { return mXvfb > 0; }
    const std::string& whyNotReady() const { return mWhyNotReady; }
    const std::string& display() const { return mDisplay; }
    // A folder of the session's own, removed with it.
    const std::string& folder() const { return mFolder; }

    // Starts a real window manager (openbox) on the display and waits until it
    // manages the screen: frames, placement, focus and the close button are then
    // the desktop's, as users have them. False, with `whyNotReady()`, when it
    // is missing or does not start.
    bool startWindowManager();
    bool hasWindowManager() const { return mWindowManager > 0; }
    // The X server held still, as a display that hangs: it answers nothing
    // (nor the session's own X tools) until `answerAgain()`.
    void stopAnswering();
    void answerAgain();

    // Starts `program` (default orvanta) on the display with SDL's dummy audio,
    // and with `environment` ("NAME=value", "NAME=" empties one) over this process's.
    ProgramRun start(const std::vector<std::string>& arguments, const std::string& program = OrvantaProgram(),
                     const std::vector<std::string>& environment = {});
    // Runs a program (an X tool) to its end on the display; its standard
    // output, nullopt when it failed.
    std::optional<std::string> run(const std::vector<std::string>& argv, double seconds = 10);

    std::optional<WindowGeometry> waitForWindow(const std::string& name, double seconds = 10);
    // Whether the window leaves the screen (unmapped or destroyed) within `seconds`.
    bool waitForWindowToGo(const WindowGeometry& window, double seconds = 10);
    // `count` clicks of a mouse button (1 the left, 2 the middle) in quick
    // succession (a double or triple click), at one point.
    void click(int x, int y, int button = 1, int count = 1);
    // The left button pressed at one point, moved to another in a few steps, released there.
    void drag(int fromX, int fromY, int toX, int toY);
    // The left button pressed at one point and held there until `release()`:
    // what the press shows (a button's highlight) tells that the program has
    // handled every event sent before it.
    void press(int x, int y);
    void release();
    // Asks the window to close as a window manager's close button does (the
    // WM_DELETE_WINDOW message of its protocols); false when the display or
    // the window cannot be reached.
    bool closeWindow(const WindowGeometry& window);
    // Keys as xdotool names them ("space", "ctrl+Right", "Escape"), sent to the
    // window that has the keyboard focus.
    void key(const std::string& keys);
    // Text typed a character at a time into the focused window.
    void type(const std::string& text);
    std::optional<ScreenImage> screenshot();
    // The program's window as the headless backend draws it (`--png`), the
    // program started with `arguments` (a home of its own, files, `--scale S`).
    std::optional<ScreenImage> headlessPicture(const std::vector<std::string>& arguments, const HeadlessRun& how = HeadlessRun());
    // Waits until the window shows `expected`, pixel for pixel but for one in
    // a thousand; the test fails otherwise, and both pictures are kept in the
    // test's temporary folder.
    void expectShows(const WindowGeometry& window, const ScreenImage& expected);
    // Reads the screen until the rectangle shows `expected` (at most `maxDifferent`
    // pixels off), or `seconds` pass; the last picture of the rectangle either way.
    ScreenImage waitForPicture(const ScreenImage& expected, int x, int y, size_t maxDifferent, double seconds = 10);
    // Reads the screen until the rectangle differs from `before` in more than
    // `minDifferent` pixels (what a click made of it), or `seconds` pass; the
    // last picture of the rectangle either way.
    ScreenImage waitForChange(const ScreenImage& before, int x, int y, size_t minDifferent, double seconds = 10);
    // Reads the screen until the rectangle has held still for `stillSeconds`
    // (what a click set moving has come to rest), or `seconds` pass; the last
    // picture of the rectangle either way.
    ScreenImage waitForRest(int x, int y, int width, int height, double stillSeconds = 0.5, double seconds = 10);
    // Reads the screen until `shows` holds for it, or `seconds` pass; the last picture either way.
    ScreenImage waitForScreen(const std::function<bool(const ScreenImage&)>& shows, double seconds = 10);

private:
    void startXvfb(int display, int width, int height);
    // Screenshots of the rectangle of `like`'s size at x, y until `done` holds for one.
    ScreenImage waitForScreen(const ScreenImage& like, int x, int y, const std::function<bool(const ScreenImage&)>& done,
                              double seconds);

    pid_t mXvfb = -1;
    pid_t mWindowManager = -1;
    std::string mDisplay;
    // The process's DISPLAY is the session's while its display runs.
    std::optional<fndtest::ScopedEnvironment> mDisplaySet;
    std::string mFolder;
    std::string mWhyNotReady;
    int mRuns = 0;
    int mPictures = 0;
};

} // namespace e2e
