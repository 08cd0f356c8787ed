#pragma once
// Files replaced atomically (WriteFileAtomically) on a thread of their own,
// so that the thread that draws never waits for the disk: a write starts at
// once and each path's writes land in the order given (of several waiting,
// only the newest is written).
//
// What waits to be written is what the file holds for its readers: `pending`
// gives it, so a reader on any thread sees the newest content. A write that
// fails stays waiting (its readers keep seeing it) and is tried again with
// every later write and by `drain`; each outcome reaches the writer's `Done`
// on the main loop.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fnd {

class BackgroundFileWriter {
public:
    // The program's one writer; it writes what still waits before the program ends.
    static BackgroundFileWriter& shared();

    BackgroundFileWriter();
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // The error of the write that carried these bytes (empty when they are on
    // the disk), on the main loop; a write that failed reports again each time
    // it is tried.
    using Done = std::function<void(const std::string& error)>;
    void write(const std::string& path, std::string bytes, Done done = {});

    // The bytes waiting for `path` (a write under way or failed included).
    std::optional<std::string> pending(const std::string& path) const;
    // The paths that have bytes waiting.
    std::vector<std::string> pendingPaths() const;
    // Before the file is moved or removed: waits for a write of `path` under
    // way to end, then forgets what still waits for it; those bytes.
    std::optional<std::string> take(const std::string& path);

    // Writes everything waiting (what failed is tried once more) and returns
    // when done: at the program's end, and where a test reads the disk.
    void drain();

private:
    struct Entry {
        std::string bytes;
        uint64_t version = 0;
        bool failed = false;
        std::vector<Done> done;
    };
    void run();
    void enqueue(const std::string& path);

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<std::string, Entry> mEntries;
    std::deque<std::string> mQueue;
    std::set<std::string> mQueued;
    std::string mWriting;   // the path being written now; empty when none
    uint64_t mVersions = 0;
    bool mStopping = false;
    std::thread mThread;
};

} // namespace fnd
