#pragma once
// The threads that run requests to the file server, so that nothing waits on
// the network on the main thread. Each piece of work has its own thread and
// its own cancel flag; the threads are joined when they are done, and all of
// them, cancelled first, when this object goes.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace cloud {

using CancelFlag = std::shared_ptr<std::atomic<bool>>;

class WorkerThreads {
public:
    WorkerThreads() = default;
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads&) = delete;
    WorkerThreads& operator=(const WorkerThreads&) = delete;

    // Runs `work` on a new thread; `cancelled` is set for it when this object goes.
    void start(CancelFlag cancelled, std::function<void()> work);
    // Threads not yet joined (finished ones are joined at the next start).
    size_t count();

private:
    struct Worker {
        std::thread thread;
        CancelFlag cancelled;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    void joinFinished();   // mutex held

    std::mutex mMutex;
    std::list<Worker> mWorkers;
};

} // namespace cloud
