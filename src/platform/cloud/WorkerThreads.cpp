/*
 * Gives each piece of work a thread that only raises its `finished` flag at the end, leaving the
 * joining and the list to start(), count() and the destructor.
 */
#include "platform/cloud/WorkerThreads.h"

namespace cloud {

WorkerThreads::~WorkerThreads()
{
    std::list<Worker> workers;
    {
        std::lock_guard lock(mMutex);
        workers.swap(mWorkers);
    }
    // All flags are set before the first join, so the threads wind down together; work that
    // ignores its flag holds up the destructor.
    for (auto& w : workers) w.cancelled->store(true);
    for (auto& w : workers) w.thread.join();
}

void WorkerThreads::start(CancelFlag cancelled, std::function<void()> work)
{
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(mMutex);
    joinFinished();
    std::thread thread([work = std::move(work), finished] {
        work();
        finished->store(true, std::memory_order_release);
    });
    mWorkers.push_back({std::move(thread), std::move(cancelled), std::move(finished)});
}

size_t WorkerThreads::count()
{
    std::lock_guard lock(mMutex);
    joinFinished();
    return mWorkers.size();
}

void WorkerThreads::joinFinished()
{
    for (auto it = mWorkers.begin(); it != mWorkers.end();) {
        // The flag is the thread's last step, so this join is brief.
        if (it->finished->load(std::memory_order_acquire)) {
            it->thread.join();
            it = mWorkers.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace cloud
