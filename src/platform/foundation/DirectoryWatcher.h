#pragma once
// Watches a folder with inotify, alone or with every folder below it, and
// calls back once per burst of changes, when the folder has been quiet for a
// moment, on a run loop. Make and destroy it on that loop's thread; the
// callback may destroy it.

#include "platform/foundation/RunLoop.h"

#include <functional>
#include <map>
#include <string>

namespace fnd {

class DirectoryWatcher {
public:
    static constexpr double kQuietSeconds = 0.1;
    // A tree deeper than this is a loop someone built on purpose.
    static constexpr int kMaxDepth = 64;

    enum class Scope {
        Folder,      // the folder's own items
        WholeTree,   // and those of every folder below it, folders made or moved in later too
    };

    // Creations, deletions, moves in and out, finished writes and a lost-event
    // overflow all count as a change. The callback runs on `loop`'s thread.
    // Links are never followed.
    DirectoryWatcher(std::string path, std::function<void()> onChange, RunLoop& loop = RunLoop::main(),
                     double quietSeconds = kQuietSeconds, Scope scope = Scope::Folder);
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    bool isWatching() const { return mWatch >= 0; }
    // Why it is not watching, or which folders below it it could not watch.
    const std::string& error() const { return mError; }
    const std::string& path() const { return mPath; }
    // The folders watched, the top one included.
    size_t watchedFolderCount() const { return mFolders.size(); }

private:
    void readEvents();
    int addWatch(const std::string& folder);
    void watchTree(const std::string& folder, int depth);
    void forgetTree(const std::string& folder);
    int depthOf(const std::string& folder) const;

    std::string mPath;
    std::function<void()> mOnChange;
    RunLoop& mLoop;
    double mQuietSeconds;
    Scope mScope;
    int mFd = -1;
    int mWatch = -1;
    std::map<int, std::string> mFolders;   // watch descriptor -> folder
    RunLoop::SourceId mSource = 0;
    TimerRef mQuietTimer;
    std::string mError;
};

} // namespace fnd
