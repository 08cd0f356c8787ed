#include "platform/foundation/DirectoryWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fnd {

DirectoryWatcher::DirectoryWatcher(std::string path, std::function<void()> onChange, RunLoop& loop, double quietSeconds)
    : mPath(std::move(path)), mOnChange(std::move(onChange)), mLoop(loop), mQuietSeconds(quietSeconds)
{
    mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd < 0) {
        mError = std::string("inotify_init1() failed: ") + std::strerror(errno);
        std::fprintf(stderr, "DirectoryWatcher: %s\n", mError.c_str());
        return;
    }
    constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF |
                               IN_MOVE_SELF | IN_ONLYDIR;
    mWatch = inotify_add_watch(mFd, mPath.c_str(), kMask);
    if (mWatch < 0) {
        mError = "inotify_add_watch(\"" + mPath + "\") failed: " + std::strerror(errno);
        std::fprintf(stderr, "DirectoryWatcher: %s\n", mError.c_str());
        close(mFd);
        mFd = -1;
        return;
    }
    mSource = mLoop.addFdSource(mFd, POLLIN, [this](short) { readEvents(); });
}

DirectoryWatcher::~DirectoryWatcher()
{
    if (mQuietTimer) mQuietTimer->invalidate();
    if (mSource) mLoop.removeFdSource(mSource);
    if (mFd >= 0) close(mFd);
}

void DirectoryWatcher::readEvents()
{
    // What changed does not matter, only that something did: drain and restart the quiet period.
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    for (;;) {
        ssize_t n = read(mFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        changed = true;
        for (ssize_t offset = 0; offset < n;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->mask & IN_IGNORED) {
                // The folder itself went away; the watch is gone with it.
                mWatch = -1;
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (!changed) return;
    if (mQuietTimer) mQuietTimer->invalidate();
    mQuietTimer = mLoop.performAfter(mQuietSeconds, [this] {
        mQuietTimer.reset();
        auto onChange = mOnChange;     // a copy: the callback may destroy this watcher
        onChange();
    });
}

} // namespace fnd
