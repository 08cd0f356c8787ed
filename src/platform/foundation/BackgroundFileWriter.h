#pragma once
// Files replaced atomically (WriteFileAtomically) on a thread of their own,
// so that the thread that draws never waits for the disk (an atomic
// replacement syncs the file and its folder). A write starts at once; only
// the newest bytes of a path matter: bytes handed in while the path's earlier
// ones wait take their place, so a burst is never a queue of stale writes and
// the last bytes handed in are the ones that land. Paths are written one at a
// time, in the order they were handed in.
//
// What waits to be written is what the file holds for its readers: `pending`
// gives it, so a reader on any thread sees the newest content. A write that
// fails stays waiting (its readers keep seeing it) and is tried again with
// every later write, by `drain` and as the writer ends.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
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
    // Writes what waits (what failed once more) and ends its thread; the
    // outcomes are no longer told.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // The error of a try (empty when the bytes are on the disk), on the main
    // thread: on a turn of its loop, or before a `drain` called there returns.
    // It hears the try that carried its bytes (or the newer ones that took
    // their place before they were tried) and, while the disk refuses them,
    // each try after, until they land or newer bytes come with a Done of
    // their own.
    using Done = std::function<void(const std::string& error)>;
    // Puts `bytes` at `path` for a file that needs more than
    // WriteFileAtomically; false with `error` set when it could not. Runs on
    // the writer's thread.
    using Save = std::function<bool(const std::string& path, const std::string& bytes, std::string& error)>;
    // From any thread. Bytes equal to those waiting for `path` are no new
    // write: `done` hears the try of those.
    void write(const std::string& path, std::string bytes, Done done = {}, Save save = {});

    // The bytes waiting for `path` (a write under way or failed included).
    std::optional<std::string> pending(const std::string& path) const;
    // The paths that have bytes waiting.
    std::vector<std::string> pendingPaths() const;
    // Why the last try of `path` failed while its bytes still wait; empty
    // when they landed, or nothing was tried.
    std::string failure(const std::string& path) const;
    // Before the file is moved or removed: waits for a write of `path` under
    // way to end, then forgets what still waits for it; those bytes.
    std::optional<std::string> take(const std::string& path);

    // Writes everything waiting (what failed is tried once more) and returns
    // when done, having told the outcomes when called on the main thread:
    // at the program's end, for a blocking save, and where a test reads the
    // disk. It waits for the writer's thread alone, never for the main loop.
    void drain();

private:
    struct Entry {
        std::string bytes;
        Save save;
        uint64_t version = 0;
        bool failed = false;   // waits for a later write or a drain to be tried again
        std::string failure;
        std::vector<Done> done;   // hear the next try
    };
    struct Try {
        std::string path;   // empty when none is under way
        uint64_t version = 0;
        std::vector<Done> done;
    };
    // Outcomes on their way to the main thread; shared with the work posted
    // there, which may run after the writer is gone.
    struct Outbox {
        std::mutex mutex;
        std::deque<std::function<void()>> told;
        void deliver();
    };

    void run();
    void enqueue(const std::string& path);   // mutex held
    void enqueueFailed();                    // mutex held

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<std::string, Entry> mEntries;
    std::deque<std::string> mQueue;
    std::set<std::string> mQueued;
    Try mTry;
    uint64_t mVersions = 0;
    bool mStopping = false;
    const std::shared_ptr<Outbox> mOutbox = std::make_shared<Outbox>();
    std::thread mThread;
};

} // namespace fnd
