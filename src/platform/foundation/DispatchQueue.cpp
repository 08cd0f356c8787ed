#include "platform/foundation/DispatchQueue.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace fnd {
namespace {

// Waits for work handed to another thread to finish.
class Completion {
public:
    void signal()
    {
        std::lock_guard lock(mMutex);
        mDone = true;
        mCondition.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(mMutex);
        mCondition.wait(lock, [&] { return mDone; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mDone = false;
};

class MainQueue final : public DispatchQueue {
public:
    void async(std::function<void()> work) override { RunLoop::main().post(std::move(work)); }

    void sync(std::function<void()> work) override
    {
        if (RunLoop::isMainThread()) {
            work();
            return;
        }
        auto done = std::make_shared<Completion>();
        RunLoop::main().post([&work, done] {
            work();
            done->signal();
        });
        done->wait();
    }

    void after(double delaySeconds, std::function<void()> work) override
    {
        RunLoop::main().performAfter(delaySeconds, std::move(work));
    }
};

class WorkerPool final : public DispatchQueue {
public:
    explicit WorkerPool(unsigned threads) : mLiveWorkers(static_cast<int>(threads))
    {
        for (unsigned i = 0; i < threads; ++i)
            mWorkers.emplace_back([this] {
                workLoop();
                --mLiveWorkers;
                RunLoop::main().post([] {});     // wakes the loop turned by the destructor
            });
    }

    ~WorkerPool() override
    {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mCondition.notify_all();
        // At exit the main loop no longer runs, yet a job may be waiting for it
        // (a sync call, a post that waits): keep turning it until the workers are done.
        if (RunLoop::isMainThread()) {
            while (mLiveWorkers.load() > 0) RunLoop::main().runOnce(0.005);
        }
        for (auto& worker : mWorkers) worker.join();
    }

    void async(std::function<void()> work) override
    {
        {
            std::lock_guard lock(mMutex);
            mQueue.push_back(std::move(work));
        }
        mCondition.notify_one();
    }

    void sync(std::function<void()> work) override
    {
        auto done = std::make_shared<Completion>();
        async([&work, done] {
            work();
            done->signal();
        });
        done->wait();
    }

    void after(double delaySeconds, std::function<void()> work) override
    {
        // The main loop keeps time; the work itself still runs on a worker.
        RunLoop::main().performAfter(delaySeconds, [this, work = std::move(work)]() mutable { async(std::move(work)); });
    }

private:
    void workLoop()
    {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(mMutex);
                mCondition.wait(lock, [&] { return mStopping || !mQueue.empty(); });
                // Work already queued still runs at shut-down: an export half done is worse than a late exit.
                if (mQueue.empty()) return;
                work = std::move(mQueue.front());
                mQueue.pop_front();
            }
            work();
        }
    }

    std::mutex mMutex;
    std::condition_variable mCondition;
    std::deque<std::function<void()>> mQueue;
    bool mStopping = false;
    std::atomic<int> mLiveWorkers;
    std::vector<std::thread> mWorkers;
};

} // namespace

DispatchQueue& DispatchQueue::main()
{
    static MainQueue queue;
    return queue;
}

DispatchQueue& DispatchQueue::global()
{
    // Made before the pool so that it is destroyed after it: work still draining
    // at exit may post to the main loop.
    RunLoop::main();
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency() / 2, 2u, 4u));
    return pool;
}

void DispatchApply(size_t iterations, const std::function<void(size_t)>& work)
{
    // Below this many calls a thread costs more than it saves.
    constexpr size_t kPerThread = 64;
    constexpr unsigned kMaxThreads = 8;
    const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), kMaxThreads,
                                             std::max<size_t>(1, iterations / kPerThread)});
    std::atomic<size_t> next{0};
    auto run = [&] {
        for (size_t i = next.fetch_add(1, std::memory_order_relaxed); i < iterations;
             i = next.fetch_add(1, std::memory_order_relaxed))
            work(i);
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads - 1);
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(run);
    run();
    for (auto& helper : helpers) helper.join();
}

void PerformOnMainThread(std::function<void()> work, bool wait)
{
    if (wait)
        DispatchQueue::main().sync(std::move(work));
    else
        DispatchQueue::main().async(std::move(work));
}

} // namespace fnd
