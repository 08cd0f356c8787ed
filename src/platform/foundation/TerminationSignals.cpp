#include "platform/foundation/TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace fnd {
namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
int gWriteEnd = -1;
// Posted by the signal handler (sem_post is async-signal-safe); the
// watchman waits on it.
sem_t gSignalled;

// The cut-off and its lock outlive the program's statics: the watchman may
// wake while the program, ended, destroys them.
struct CutOff {
    std::mutex mutex;
    std::function<void()> handler;
};
CutOff& TheCutOff()
{
    static CutOff* const cutOff = new CutOff;
    return *cutOff;
}

// Only async-signal-safe work here: one byte into the pipe, a post to the
// watchman, and the default action back for a second signal.
void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = write(gWriteEnd, &byte, 1);
    sem_post(&gSignalled);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int s : kSignals) sigaction(s, &fallback, nullptr);
    errno = saved;
}

// Lives as long as the process: after each signal it gives the ending its
// time, then cuts whatever the main thread may still wait in.
void WatchEndings()
{
    for (;;) {
        while (sem_wait(&gSignalled) != 0 && errno == EINTR) {}
        std::this_thread::sleep_for(std::chrono::duration<double>(kHeldUpEndingSeconds));
        CutOff& cutOff = TheCutOff();
        std::lock_guard lock(cutOff.mutex);
        if (cutOff.handler) cutOff.handler();
    }
}

} // namespace

void HandleTerminationSignals(std::function<void()> onSignal)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::printf("HandleTerminationSignals()  pipe2: %s\n", std::strerror(errno));
        return;
    }
    static std::once_flag watchman;
    std::call_once(watchman, [] {
        sem_init(&gSignalled, 0, 0);
        TheCutOff();
        std::thread(WatchEndings).detach();
    });
    gWriteEnd = fds[1];
    auto called = std::make_shared<bool>(false);
    RunLoop::main().addFdSource(fds[0], POLLIN, [readEnd = fds[0], onSignal = std::move(onSignal), called](short) {
        unsigned char bytes[16];
        while (read(readEnd, bytes, sizeof bytes) > 0) {}
        if (*called) return;
        *called = true;
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals) sigaction(s, &action, nullptr);
}

void SetHeldUpEndingHandler(std::function<void()> cutOff)
{
    CutOff& held = TheCutOff();
    std::lock_guard lock(held.mutex);
    held.handler = std::move(cutOff);
}

} // namespace fnd
