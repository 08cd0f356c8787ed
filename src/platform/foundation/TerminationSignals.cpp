#include "platform/foundation/TerminationSignals.h"

#include "platform/foundation/RunLoop.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace fnd {
namespace {

constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
int gWriteEnd = -1;

// Only async-signal-safe work here: one byte into the pipe, and the
// default action back for a second signal.
void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t n = write(gWriteEnd, &byte, 1);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (int s : kSignals) sigaction(s, &fallback, nullptr);
    errno = saved;
}

} // namespace

void HandleTerminationSignals(std::function<void()> onSignal)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::printf("HandleTerminationSignals()  pipe2: %s\n", std::strerror(errno));
        return;
    }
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

} // namespace fnd
