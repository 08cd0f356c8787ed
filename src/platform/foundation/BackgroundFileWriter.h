#pragma once
// Saves files on a thread of its own, so that the thread that draws never
// waits for the disk (an atomic replacement syncs the file and its folder).
// Only the newest content of a file matters: a save handed in while the
// file's earlier save has not started yet takes that one's place, so a burst
// of saves is never a queue of stale ones, and the last one handed in is the
// one that lands. Saves run one at a time, in the order their files were
// first handed in.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fnd {

class BackgroundFileWriter {
public:
    // Writes the file; false with `error` set when it could not.
    using Save = std::function<bool(std::string& error)>;
    // How the save that carried the content went (the content's own save,
    // or the newer one that took its place): the error, empty when saved.
    // Called on the writer's thread.
    using Done = std::function<void(const std::string& error)>;

    // The program's writer.
    static BackgroundFileWriter& shared();

    BackgroundFileWriter() = default;
    // Finishes every save handed in, then ends its thread.
    ~BackgroundFileWriter();
    BackgroundFileWriter(const BackgroundFileWriter&) = delete;
    BackgroundFileWriter& operator=(const BackgroundFileWriter&) = delete;

    // From any thread; `path` names the file, so that a newer save replaces a waiting one.
    void save(const std::string& path, Save save, Done done = {});
    // The bytes in place of the file, atomically (WriteFileAtomically).
    void writeAtomically(const std::string& path, std::string bytes, Done done = {});
    // Returns once nothing handed in is waiting or being written: at the
    // program's end, before it may go. Never from a Done.
    void finishPendingSaves();

private:
    struct Pending {
        std::string path;
        Save save;
        std::vector<Done> done;
    };
    void run();

    std::mutex mMutex;
    std::condition_variable mWork;
    std::condition_variable mIdle;
    std::deque<Pending> mWaiting;
    bool mWriting = false;
    bool mEnding = false;
    std::thread mThread;   // started by the first save
};

} // namespace fnd
