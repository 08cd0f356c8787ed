#include "platform/foundation/DirectoryWatcher.h"

#include "platform/foundation/FileManager.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fnd {

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_DELETE_SELF |
                           IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

bool IsInside(const std::string& path, const std::string& folder)
{
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

} // namespace

DirectoryWatcher::DirectoryWatcher(std::string path, std::function<void()> onChange, RunLoop& loop, double quietSeconds,
                                   Scope scope)
    : mPath(std::move(path)), mOnChange(std::move(onChange)), mLoop(loop), mQuietSeconds(quietSeconds), mScope(scope)
{
    while (mPath.size() > 1 && mPath.back() == '/') mPath.pop_back();
    mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (mFd < 0) {
        mError = std::string("inotify_init1() failed: ") + std::strerror(errno);
        std::fprintf(stderr, "DirectoryWatcher: %s\n", mError.c_str());
        return;
    }
    mWatch = addWatch(mPath);
    if (mWatch < 0) {
        std::fprintf(stderr, "DirectoryWatcher: %s\n", mError.c_str());
        close(mFd);
        mFd = -1;
        return;
    }
    if (mScope == Scope::WholeTree) watchTree(mPath, 0);
    mSource = mLoop.addFdSource(mFd, POLLIN, [this](short) { readEvents(); });
}

DirectoryWatcher::~DirectoryWatcher()
{
    if (mQuietTimer) mQuietTimer->invalidate();
    if (mSource) mLoop.removeFdSource(mSource);
    if (mFd >= 0) close(mFd);
}

int DirectoryWatcher::addWatch(const std::string& folder)
{
    const int wd = inotify_add_watch(mFd, folder.c_str(), kMask);
    if (wd < 0) {
        // Said once: a full watch table (ENOSPC) fails the same way for every folder after.
        if (mError.empty()) mError = "inotify_add_watch(\"" + folder + "\") failed: " + std::strerror(errno);
        return -1;
    }
    mFolders[wd] = folder;
    return wd;
}

// The folders below `folder`; each one's own watch is set before its
// contents are read, so an item made meanwhile is seen by one or the other.
void DirectoryWatcher::watchTree(const std::string& folder, int depth)
{
    if (depth >= kMaxDepth) return;
    auto names = FileManager::contentsOfDirectory(folder);
    if (!names) return;
    for (const auto& name : *names) {
        const std::string child = folder + "/" + name;
        if (!FileManager::isDirectory(child)) continue;   // a link to a folder is not one
        if (addWatch(child) >= 0) watchTree(child, depth + 1);
    }
}

void DirectoryWatcher::forgetTree(const std::string& folder)
{
    for (auto it = mFolders.begin(); it != mFolders.end();) {
        if (it->first != mWatch && IsInside(it->second, folder)) {
            inotify_rm_watch(mFd, it->first);
            it = mFolders.erase(it);
        } else {
            ++it;
        }
    }
}

int DirectoryWatcher::depthOf(const std::string& folder) const
{
    return static_cast<int>(std::count(folder.begin() + static_cast<long>(mPath.size()), folder.end(), '/'));
}

void DirectoryWatcher::readEvents()
{
    // What changed matters only for the watches of a tree; the callback is
    // told that something did: drain and restart the quiet period.
    alignas(inotify_event) char buffer[16384];
    bool changed = false;
    bool overflow = false;
    for (;;) {
        ssize_t n = read(mFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        changed = true;
        for (ssize_t offset = 0; offset < n;) {
            auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) overflow = true;
            if (event->mask & IN_IGNORED) {
                // The folder went away (or was forgotten); its watch is gone with it.
                mFolders.erase(event->wd);
                if (event->wd == mWatch) mWatch = -1;
                continue;
            }
            if (mScope != Scope::WholeTree || !(event->mask & IN_ISDIR) || event->len == 0) continue;
            auto folder = mFolders.find(event->wd);
            if (folder == mFolders.end()) continue;
            const std::string child = folder->second + "/" + event->name;
            if (event->mask & IN_MOVED_FROM) {
                forgetTree(child);
            } else if ((event->mask & (IN_CREATE | IN_MOVED_TO)) && FileManager::isDirectory(child)) {
                const int depth = depthOf(child);
                if (depth <= kMaxDepth && addWatch(child) >= 0) watchTree(child, depth);
            }
        }
    }
    if (!changed) return;
    if (overflow && mScope == Scope::WholeTree && mWatch >= 0) {
        // Folders made while events were lost have no watch yet.
        forgetTree(mPath);
        watchTree(mPath, 0);
    }
    if (mQuietTimer) mQuietTimer->invalidate();
    mQuietTimer = mLoop.performAfter(mQuietSeconds, [this] {
        mQuietTimer.reset();
        auto onChange = mOnChange;     // a copy: the callback may destroy this watcher
        onChange();
    });
}

} // namespace fnd
