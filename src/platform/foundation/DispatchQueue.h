#pragma once
// Work queues: main() runs work on the main run loop, global() on a small pool
// of worker threads for background scans and exports.

#include <functional>

namespace fnd {

class DispatchQueue {
public:
    static DispatchQueue& main();
    static DispatchQueue& global();

    virtual ~DispatchQueue() = default;
    virtual void async(std::function<void()> work) = 0;
    // Runs `work` and returns when it has finished. On the main queue from the
    // main thread it runs inline (waiting for the main loop from itself would never end).
    virtual void sync(std::function<void()> work) = 0;
    // Runs `work` after `delaySeconds`.
    virtual void after(double delaySeconds, std::function<void()> work) = 0;
};

// Calls `work(i)` for every i below `iterations`, spread over a few threads of
// its own (the calling one among them), and returns when all calls have
// ended; the order of the calls is not defined, and `work` must not throw.
// For work bound by the file system, such as reading the headers of every
// file in a large folder.
void DispatchApply(size_t iterations, const std::function<void(size_t)>& work);

// Runs `work` on the main thread; waits for it when `wait` is set.
void PerformOnMainThread(std::function<void()> work, bool wait);

} // namespace fnd
