#include "support/e2e/DesktopSession.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/ui/DesktopOpener.h"
#include "support/foundation/ChildProcess.h"
#include "support/foundation/TemporaryFolder.h"
#include "support/soundbank/InstalledBanks.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <cstddef>
#include <thread>
#include <unistd.h>

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path)
{
    std::string bytes;
    fnd::ReadWholeFile(path, bytes);
    return bytes;
}

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// No lock file, and the abstract socket an X server of display `n` listens on is free.
bool DisplayLooksFree(int n)
{
    if (access(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), F_OK) == 0) return false;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(n);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool free = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address),
                                      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0;
    if (fd >= 0) close(fd);
    return free;
}

} // namespace

std::string OrvantaProgram() { return ORV_PROGRAM; }

// ------------------------------------------------------------- ProgramRun

ProgramRun::~ProgramRun()
{
    if (mPid > 0 && !mStatus) {
        kill(mPid, SIGKILL);
        waitpid(mPid, nullptr, 0);
    }
}

ProgramRun::ProgramRun(ProgramRun&& o) noexcept : mPid(o.mPid), mStatus(o.mStatus), mOutput(std::move(o.mOutput))
{
    o.mPid = -1;
}

ProgramRun& ProgramRun::operator=(ProgramRun&& o) noexcept
{
    std::swap(mPid, o.mPid);
    std::swap(mStatus, o.mStatus);
    std::swap(mOutput, o.mOutput);
    return *this;
}

bool ProgramRun::isRunning() { return mPid > 0 && !waitForExit(0); }

void ProgramRun::signal(int sig) const
{
    if (mPid > 0 && !mStatus) kill(mPid, sig);
}

std::optional<int> ProgramRun::waitForExit(double seconds)
{
    if (mStatus || mPid <= 0) return mStatus;
    const auto start = Clock::now();
    for (;;) {
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return mStatus;
        }
        if (SecondsSince(start) >= seconds) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string ProgramRun::output() const { return ReadFile(mOutput) + ReadFile(mOutput + ".err"); }

bool ProgramRun::waitUntilWaitingInPoll(double seconds)
{
    const std::string calls = "/proc/" + std::to_string(mPid) + "/syscall";
    const std::string poll = std::to_string(SYS_poll) + " ";
    const auto start = Clock::now();
    do {
        if (ReadFile(calls).starts_with(poll)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (isRunning() && SecondsSince(start) < seconds);
    return false;
}

// --------------------------------------------------------- DesktopSession

DesktopSession::DesktopSession(int width, int height)
{
    for (const char* tool : {"Xvfb", "xdotool", "xwd", "xwininfo"})
        if (!fndtest::ProgramOnPath(tool)) {
            mWhyNotReady = std::string(tool) + " is not installed (scripts/install-deps installs it)";
            return;
        }
    mFolder = fndtest::MakeTemporaryFolder("orvanta-e2e", &mWhyNotReady);
    if (mFolder.empty()) return;
    // Other sessions on this machine may run X servers in /tmp folders of their
    // own; their abstract sockets are still seen here, so a display is taken
    // only where neither a lock file nor such a socket is.
    const int base = 200 + static_cast<int>(getpid() % 400);
    for (int n = base; n < base + 64 && mDisplay.empty(); ++n)
        if (DisplayLooksFree(n)) startXvfb(n, width, height);
    if (mXvfb <= 0) {
        mWhyNotReady = "Xvfb did not start: " + ReadFile(mFolder + "/xvfb.log");
        return;
    }
    // The X tools run with this process's environment.
    mDisplaySet.emplace("DISPLAY", mDisplay);
}

void DesktopSession::startXvfb(int display, int width, int height)
{
    // Xvfb names the display on this pipe once it listens (its end becomes
    // the child's descriptor 3, so neither end may already be 3).
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const int fds[2] = {fcntl(pipeFds[0], F_DUPFD_CLOEXEC, 10), fcntl(pipeFds[1], F_DUPFD_CLOEXEC, 10)};
    close(pipeFds[0]);
    close(pipeFds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Its complaints go to the log too: they say why a display did not start.
    pid_t pid = fndtest::Spawn({"Xvfb", ":" + std::to_string(display), "-displayfd", "3", "-screen", "0", screen,
                                "-nolisten", "tcp", "-noreset"},
                               {.logPath = mFolder + "/xvfb.log", .descriptors = {{fds[1], 3}}});
    close(fds[1]);
    // Read up to the newline: Xvfb writes it apart and ends if it cannot.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (pid > 0 && number.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1)
        number += c;
    close(fds[0]);
    const bool listening = number.find('\n') != std::string::npos;
    if (listening) {
        mXvfb = pid;
        mDisplay = ":";
        mDisplay.append(number, 0, number.find('\n'));
    } else {
        fndtest::StopChild(pid);
    }
}

bool DesktopSession::startWindowManager()
{
    if (mWindowManager > 0) return true;
    if (!ready()) return false;
    if (!fndtest::ProgramOnPath("openbox") || !fndtest::ProgramOnPath("xprop")) {
        mWhyNotReady = "openbox or xprop is not installed (scripts/install-deps installs them)";
        return false;
    }
    // No session manager to register with, and the desktop's default configuration.
    mWindowManager = fndtest::Spawn({"openbox", "--sm-disable"},
                                    {.environment = {"DISPLAY=" + mDisplay}, .logPath = mFolder + "/openbox.log"});
    // A window manager that runs names its check window on the root window.
    const auto start = Clock::now();
    while (mWindowManager > 0 && SecondsSince(start) < 30) {
        const auto root = run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}, 2);
        if (root && root->find("window id #") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    mWhyNotReady = "openbox did not start: " + ReadFile(mFolder + "/openbox.log");
    fndtest::StopChild(mWindowManager);
    return false;
}

void DesktopSession::stopAnswering()
{
    if (mXvfb > 0) kill(mXvfb, SIGSTOP);
}

void DesktopSession::answerAgain()
{
    if (mXvfb > 0) kill(mXvfb, SIGCONT);
}

DesktopSession::~DesktopSession()
{
    if (mWindowManager > 0) fndtest::StopChild(mWindowManager);
    if (mXvfb > 0) {
        fndtest::StopChild(mXvfb);
        // Programs the later tests start must not find the display that went.
        mDisplaySet.reset();
    }
    if (!mFolder.empty()) fnd::FileManager::removeItem(mFolder, nullptr);
}

ProgramRun DesktopSession::start(const std::vector<std::string>& arguments, const std::string& program,
                                 const std::vector<std::string>& environment)
{
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string output = mFolder + "/run" + std::to_string(++mRuns) + ".log";
    // SDL unloads the X libraries when its window goes, and what they keep for
    // the process then has no name the leak checker could pass over; our own
    // code's leaks are checked where the program runs headless (the shell's tests).
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string sanitizer = "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0";
    // The bank the program starts on by its own path: the system's default follows whichever
    // General MIDI bank installed has the highest priority, and a larger one loads slower.
    std::vector<std::string> env{"DISPLAY=" + mDisplay, "SDL_AUDIODRIVER=dummy", sanitizer,
                                 std::string("ORV_DEFAULT_BANK=") + soundbank::kTimGM6mbBank};
    env.insert(env.end(), environment.begin(), environment.end());
    // Standard output on its own (a tool's may be binary), errors beside it.
    const pid_t pid = fndtest::Spawn(argv, {.environment = env, .logPath = output, .errorLogPath = output + ".err"});
    return ProgramRun(pid, output);
}

std::optional<std::string> DesktopSession::run(const std::vector<std::string>& argv, double seconds)
{
    return ui::RunForOutput(argv, seconds);
}

std::optional<WindowGeometry> DesktopSession::waitForWindow(const std::string& name, double seconds)
{
    const auto start = Clock::now();
    do {
        if (auto ids = run({"xdotool", "search", "--onlyvisible", "--name", "^" + name + "$"}, 2)) {
            std::stringstream lines(*ids);
            WindowGeometry w;
            // Where the window stands on the screen as X has it: xdotool's own
            // geometry counts a window manager's frame twice.
            if (std::getline(lines, w.id) && !w.id.empty()) {
                if (auto info = run({"xwininfo", "-id", w.id}, 2)) {
                    std::stringstream values(*info);
                    for (std::string line; std::getline(values, line);) {
                        const auto colon = line.find(':');
                        if (colon == std::string::npos) continue;
                        const std::string key = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
                        const int value = std::atoi(line.c_str() + colon + 1);
                        if (key == "Absolute upper-left X") w.x = value;
                        if (key == "Absolute upper-left Y") w.y = value;
                        if (key == "Width") w.width = value;
                        if (key == "Height") w.height = value;
                    }
                    if (w.width > 0) return w;
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (SecondsSince(start) < seconds);
    return std::nullopt;
}

bool DesktopSession::waitForWindowToGo(const WindowGeometry& window, double seconds)
{
    const auto start = Clock::now();
    do {
        const auto info = run({"xwininfo", "-id", window.id}, 2);
        if (!info || info->find("IsViewable") == std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (SecondsSince(start) < seconds);
    return false;
}

void DesktopSession::click(int x, int y, int button, int count)
{
    // One connection keeps the move before the press; "mousemove --sync"
    // would wait for ever when the pointer is already there (a second click).
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "click", "--repeat", std::to_string(count),
         "--delay", "40", std::to_string(button)});
}

void DesktopSession::drag(int fromX, int fromY, int toX, int toY)
{
    std::vector<std::string> chain{"xdotool", "mousemove", std::to_string(fromX), std::to_string(fromY), "mousedown", "1"};
    constexpr int kSteps = 4;
    for (int i = 1; i <= kSteps; ++i) {
        const int x = fromX + (toX - fromX) * i / kSteps, y = fromY + (toY - fromY) * i / kSteps;
        for (const std::string& word : {std::string("sleep"), std::string("0.05"), std::string("mousemove"), std::to_string(x),
                                        std::to_string(y)})
            chain.push_back(word);
    }
    chain.insert(chain.end(), {"mouseup", "1"});
    run(chain);
}

void DesktopSession::press(int x, int y)
{
    run({"xdotool", "mousemove", std::to_string(x), std::to_string(y), "mousedown", "1"});
}

void DesktopSession::release() { run({"xdotool", "mouseup", "1"}); }

void DesktopSession::key(const std::string& keys)
{
    run({"xdotool", "key", "--clearmodifiers", keys});
}

void DesktopSession::type(const std::string& text)
{
    run({"xdotool", "type", "--delay", "20", text}, 30);
}

std::optional<ScreenImage> DesktopSession::screenshot()
{
    // Into a file: a dump of the whole screen is larger than a tool's output is let be.
    const std::string file = mFolder + "/screen.xwd";
    if (!run({"xwd", "-root", "-silent", "-display", mDisplay, "-out", file}, 10)) return std::nullopt;
    std::string error;
    auto image = ReadXwd(ReadFile(file), error);
    if (!image) ADD_FAILURE() << "xwd: " << error;
    return image;
}

std::optional<ScreenImage> DesktopSession::headlessPicture(const std::vector<std::string>& arguments, const HeadlessRun& how)
{
    const std::string folder = mFolder + "/picture" + std::to_string(++mPictures);
    fs::create_directories(folder);
    std::vector<std::string> args{"--png", folder};
    args.insert(args.end(), arguments.begin(), arguments.end());
    auto run = start(args, how.program, how.environment);
    EXPECT_EQ(run.waitForExit(), how.exitStatus) << run.output();
    return ReadPNG(folder + "/window0.png");
}

void DesktopSession::expectShows(const WindowGeometry& window, const ScreenImage& expected)
{
    const size_t few = size_t(expected.width) * expected.height / 1000;
    const ScreenImage shown = waitForPicture(expected, window.x, window.y, few);
    const size_t different = CountDifferentPixels(shown, expected);
    if (different <= few) return;
    const std::string kept = ::testing::TempDir() + "window-" + std::to_string(getpid());
    shown.writePNG(kept + "-shown.png");
    expected.writePNG(kept + "-expected.png");
    ADD_FAILURE() << different << " of " << expected.pixels.size() << " pixels differ (" << kept << "-shown.png, -expected.png)";
}

ScreenImage DesktopSession::waitForScreen(const std::function<bool(const ScreenImage&)>& shows, double seconds)
{
    const auto start = Clock::now();
    ScreenImage last;
    do {
        if (auto shot = screenshot()) {
            last = std::move(*shot);
            if (shows(last)) return last;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (SecondsSince(start) < seconds);
    return last;
}

ScreenImage DesktopSession::waitForScreen(const ScreenImage& like, int x, int y,
                                          const std::function<bool(const ScreenImage&)>& done, double seconds)
{
    ScreenImage last;
    waitForScreen([&](const ScreenImage& shot) {
        last = shot.crop(x, y, like.width, like.height);
        return done(last);
    }, seconds);
    return last;
}

ScreenImage DesktopSession::waitForPicture(const ScreenImage& expected, int x, int y, size_t maxDifferent, double seconds)
{
    return waitForScreen(expected, x, y, [&](const ScreenImage& shown) { return CountDifferentPixels(shown, expected) <= maxDifferent; },
                         seconds);
}

ScreenImage DesktopSession::waitForRest(int x, int y, int width, int height, double stillSeconds, double seconds)
{
    ScreenImage last;
    last.width = width;
    last.height = height;
    auto since = Clock::now();
    return waitForScreen(last, x, y, [&](const ScreenImage& shown) {
        if (last.pixels.empty() || CountDifferentPixels(shown, last) != 0) {
            last = shown;
            since = Clock::now();
        }
        return SecondsSince(since) >= stillSeconds;
    }, seconds);
}

ScreenImage DesktopSession::waitForChange(const ScreenImage& before, int x, int y, size_t minDifferent, double seconds)
{
    return waitForScreen(before, x, y, [&](const ScreenImage& shown) { return CountDifferentPixels(shown, before) > minDifferent; },
                         seconds);
}

} // namespace e2e
