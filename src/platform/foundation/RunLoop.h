#pragma once
// The main thread's event loop: timers, delayed calls, work posted from any
// thread and file-descriptor sources, all dispatched on the loop's thread.
// Time is fnd::Clock; under a VirtualClock, runFor() moves the clock from one
// deadline to the next and fires everything due, in order, without sleeping.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace fnd {

class RunLoop;

// A scheduled timer. The loop keeps it alive while it is valid; the caller's
// handle is only for invalidate() and for looking at it.
class Timer {
public:
    void invalidate();
    bool isValid() const;
    bool repeats() const { return mIntervalNs > 0; }
    int64_t fireDateNs() const;

private:
    friend class RunLoop;
    Timer(int64_t intervalNs, std::function<void(Timer&)> action)
        : mIntervalNs(intervalNs), mAction(std::move(action)) {}

    std::atomic<RunLoop*> mLoop{nullptr};
    const int64_t mIntervalNs;           // 0 for a one-shot timer
    std::function<void(Timer&)> mAction;
    // Guarded by the loop's mutex.
    int64_t mFireDateNs = 0;
    uint64_t mSequence = 0;
    bool mValid = true;
};

using TimerRef = std::shared_ptr<Timer>;

class RunLoop {
public:
    // The loop of the process's main thread (the thread that ran static initialisation).
    static RunLoop& main();
    static bool isMainThread();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Timers fire on this loop's thread in deadline order (equal deadlines in
    // the order they were scheduled). A repeating timer that fell behind fires
    // once and then keeps its original phase. May be called from any thread.
    TimerRef scheduleTimer(double intervalSeconds, bool repeats, std::function<void(Timer&)> action);
    // A one-shot call after `delaySeconds`; 0 means the next turn of the loop,
    // never inside the current call.
    TimerRef performAfter(double delaySeconds, std::function<void()> action);

    // Runs `work` on the loop's next turn, in posting order. Any thread.
    void post(std::function<void()> work);

    // Calls `onReady(revents)` on the loop's thread whenever poll() reports one
    // of `events` on `fd`. The caller keeps the descriptor open until removed.
    using SourceId = uint64_t;
    SourceId addFdSource(int fd, short events, std::function<void(short revents)> onReady);
    void setFdSourceEvents(SourceId id, short events);
    void removeFdSource(SourceId id);

    // Called at the end of every turn, before the loop waits (layout and drawing hang here).
    SourceId addTurnObserver(std::function<void()> observer);
    void removeTurnObserver(SourceId id);

    // One turn: waits at most `maxWaitSeconds` for something to do (not at all
    // under a virtual clock), then runs posted work, ready sources and due timers.
    void runOnce(double maxWaitSeconds);
    // Runs until the clock has advanced by `seconds` or stop() is called.
    void runFor(double seconds);
    void runForMs(int64_t ms) { runFor(static_cast<double>(ms) / 1000.0); }
    // Runs until `done()` holds; false when `timeoutSeconds` of real time passed first.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Runs until stop().
    void run();
    // Ends the innermost run()/runFor()/runUntil(); any thread.
    void stop();

    // A loop belongs to the thread that made it (main() to the process's main thread).
    bool isLoopThread() const { return std::this_thread::get_id() == mThread; }

private:
    struct MainTag {};
    explicit RunLoop(MainTag);
    friend class Timer;
    struct Source {
        int fd;
        short events;
        std::shared_ptr<std::function<void(short)>> onReady;
    };
    using TimerKey = std::pair<int64_t, uint64_t>;   // deadline, sequence

    void wake();
    void schedule(const TimerRef& timer, int64_t fireDateNs);   // mutex held
    void unschedule(Timer& timer);
    int64_t nextDeadlineNs();   // mutex held
    bool takeStopRequest();
    void runPosted();
    void pollSources(int64_t timeoutNs);
    void fireDueTimers();
    void runTurnObservers();
    void runUntilTime(int64_t endNs);

    const std::thread::id mThread;
    const int mWakeFd;
    std::mutex mMutex;
    std::deque<std::function<void()>> mPosted;
    std::map<TimerKey, TimerRef> mTimers;
    uint64_t mNextSequence = 1;
    std::map<SourceId, Source> mSources;
    std::map<SourceId, std::shared_ptr<std::function<void()>>> mTurnObservers;
    SourceId mNextSourceId = 1;
    bool mStopRequested = false;
};

} // namespace fnd
