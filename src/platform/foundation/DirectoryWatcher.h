#pragma once
// Watches one folder (not its subfolders) with inotify and calls back once per
// burst of changes, when the folder has been quiet for a moment, on a run loop.
// Make and destroy it on that loop's thread; the callback may destroy it.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <string>

namespace fnd {

class DirectoryWatcher {
public:
    static constexpr double kQuietSeconds = 0.1;

    // Creations, deletions, moves in and out, finished writes and a lost-event
    // overflow all count as a change. The callback runs on `loop`'s thread.
    DirectoryWatcher(std::string path, std::function<void()> onChange, RunLoop& loop = RunLoop::main(),
                     double quietSeconds = kQuietSeconds);
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    bool isWatching() const { return mWatch >= 0; }
    const std::string& error() const { return mError; }     // why it is not watching
    const std::string& path() const { return mPath; }

private:
    void readEvents();

    std::string mPath;
    std::function<void()> mOnChange;
    RunLoop& mLoop;
    double mQuietSeconds;
    int mFd = -1;
    int mWatch = -1;
    RunLoop::SourceId mSource = 0;
    TimerRef mQuietTimer;
    std::string mError;
};

} // namespace fnd
