/*
 * Runs one thread's events in turns: runOnce works out how long it may sleep, waits in ppoll, then
 * calls ready descriptors, posted work, due timers and turn observers in that order. One mutex
 * guards the queues, the maps and the timers' changing state, and it is released before a callback
 * runs, so callbacks may call back into the loop. Other threads hand in work under that mutex and
 * then write to an eventfd, which ends a sleep already begun. The run functions repeat such turns
 * until a time, a condition or a stop request, and under a virtual clock the loop moves time
 * forward itself.
 */
#include "platform/foundation/RunLoop.h"

#include "platform/foundation/Clock.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

namespace fnd {
namespace {

// Static initialisation runs on the process's main thread, before main().
const std::thread::id gMainThread = std::this_thread::get_id();

int64_t SecondsToNs(double seconds)
{
    if (!(seconds > 0)) return 0;                       // also NaN
    // The quarter leaves room to add the current time to the result.
    if (seconds > 1e9) return INT64_MAX / 4;            // "forever" without overflow
    return static_cast<int64_t>(seconds * 1e9 + 0.5);
}

int MakeWakeFd()
{
    // If this fails the loop still turns: wake() does nothing and ppoll skips a negative
    // descriptor, so a sleep ends only by its timeout, a source or a signal.
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) std::fprintf(stderr, "RunLoop: eventfd() failed: %s\n", std::strerror(errno));
    return fd;
}

} // namespace

// ---- Timer ----

void Timer::invalidate()
{
    if (RunLoop* loop = mLoop.load(std::memory_order_acquire))
        loop->unschedule(*this);
}

// A null loop means that a one-shot has begun to fire or that the loop was destroyed; neither
// needs the mutex.
bool Timer::isValid() const
{
    RunLoop* loop = mLoop.load(std::memory_order_acquire);
    if (!loop) return false;
    std::lock_guard lock(loop->mMutex);
    return mValid;
}

int64_t Timer::fireDateNs() const
{
    RunLoop* loop = mLoop.load(std::memory_order_acquire);
    if (!loop) return mFireDateNs;
    std::lock_guard lock(loop->mMutex);
    return mFireDateNs;
}

// ---- RunLoop ----

RunLoop& RunLoop::main()
{
    static RunLoop loop{MainTag{}};
    return loop;
}

bool RunLoop::isMainThread()
{
    return std::this_thread::get_id() == gMainThread;
}

RunLoop::RunLoop() : mThread(std::this_thread::get_id()), mWakeFd(MakeWakeFd()) {}

// The first call to main() may come from another thread, so the owner is the recorded main thread,
// not the caller.
RunLoop::RunLoop(MainTag) : mThread(gMainThread), mWakeFd(MakeWakeFd()) {}

// Handles may outlive the loop; clearing their pointer turns a later invalidate() into a no-op.
RunLoop::~RunLoop()
{
    std::lock_guard lock(mMutex);
    for (auto& [key, timer] : mTimers) {
        timer->mValid = false;
        timer->mLoop.store(nullptr, std::memory_order_release);
    }
    if (mWakeFd >= 0) close(mWakeFd);
}

void RunLoop::wake()
{
    if (mWakeFd < 0) return;
    uint64_t one = 1;
    // A full counter already means "wake up", so a failed write loses nothing.
    [[maybe_unused]] ssize_t n = write(mWakeFd, &one, sizeof one);
}

TimerRef RunLoop::scheduleTimer(double intervalSeconds, bool repeats, std::function<void(Timer&)> action)
{
    int64_t intervalNs = SecondsToNs(intervalSeconds);
    // A repeating timer needs some interval, or it would fire forever in one turn.
    int64_t repeatNs = repeats ? std::max<int64_t>(intervalNs, 100'000) : 0;
    TimerRef timer(new Timer(repeatNs, std::move(action)));
    // Set before the timer enters the map: the loop's thread may fire a one-shot at once and clear
    // this pointer, and a later store would bring it back.
    timer->mLoop.store(this, std::memory_order_release);
    {
        std::lock_guard lock(mMutex);
        schedule(timer, Clock::nowNs() + (repeats ? repeatNs : intervalNs));
    }
    // A loop asleep in ppoll chose its wait from the older deadlines. On the loop's own thread the
    // next turn works it out afresh.
    if (!isLoopThread()) wake();
    return timer;
}

TimerRef RunLoop::performAfter(double delaySeconds, std::function<void()> action)
{
    return scheduleTimer(delaySeconds, false, [action = std::move(action)](Timer&) { action(); });
}

void RunLoop::schedule(const TimerRef& timer, int64_t fireDateNs)
{
    // Both fields must match the map key, because unschedule() rebuilds the key from them to find
    // the entry.
    timer->mFireDateNs = fireDateNs;
    timer->mSequence = mNextSequence++;
    mTimers.emplace(TimerKey{fireDateNs, timer->mSequence}, timer);
}

void RunLoop::unschedule(Timer& timer)
{
    std::lock_guard lock(mMutex);
    timer.mValid = false;
    // Sequence numbers are not reused, so for a timer already taken out this erases nothing, and
    // never another timer.
    mTimers.erase(TimerKey{timer.mFireDateNs, timer.mSequence});
}

int64_t RunLoop::nextDeadlineNs()
{
    return mTimers.empty() ? INT64_MAX : mTimers.begin()->first.first;
}

void RunLoop::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mMutex);
        mPosted.push_back(std::move(work));
    }
    wake();
}

RunLoop::SourceId RunLoop::addFdSource(int fd, short events, std::function<void(short)> onReady)
{
    std::lock_guard lock(mMutex);
    SourceId id = mNextSourceId++;
    // The callback is shared so that a running call survives the removal of its own source.
    mSources.emplace(id, Source{fd, events, std::make_shared<std::function<void(short)>>(std::move(onReady))});
    return id;
}

void RunLoop::setFdSourceEvents(SourceId id, short events)
{
    std::lock_guard lock(mMutex);
    if (auto it = mSources.find(id); it != mSources.end()) it->second.events = events;
}

void RunLoop::removeFdSource(SourceId id)
{
    std::lock_guard lock(mMutex);
    mSources.erase(id);
}

RunLoop::SourceId RunLoop::addTurnObserver(std::function<void()> observer)
{
    std::lock_guard lock(mMutex);
    SourceId id = mNextSourceId++;
    mTurnObservers.emplace(id, std::make_shared<std::function<void()>>(std::move(observer)));
    return id;
}

void RunLoop::removeTurnObserver(SourceId id)
{
    std::lock_guard lock(mMutex);
    mTurnObservers.erase(id);
}

void RunLoop::stop()
{
    {
        std::lock_guard lock(mMutex);
        mStopRequested = true;
    }
    wake();
}

bool RunLoop::takeStopRequest()
{
    std::lock_guard lock(mMutex);
    // Reading clears the flag, so one stop() ends one run, the innermost. A stop made before a run
    // starts ends that run at once.
    return std::exchange(mStopRequested, false);
}

void RunLoop::runPosted()
{
    // Only what was posted before this turn: work posted now runs next turn.
    // Taken one at a time, so that work which throws leaves the rest queued.
    size_t count;
    {
        std::lock_guard lock(mMutex);
        count = mPosted.size();
    }
    for (; count > 0; --count) {
        std::function<void()> work;
        {
            std::lock_guard lock(mMutex);
            // Work that runs the loop itself may have emptied the queue already.
            if (mPosted.empty()) return;
            work = std::move(mPosted.front());
            mPosted.pop_front();
        }
        work();
    }
}

void RunLoop::pollSources(int64_t timeoutNs)
{
    std::vector<pollfd> fds;
    std::vector<SourceId> ids;
    fds.push_back({mWakeFd, POLLIN, 0});
    // Keeps ids parallel to fds; real source ids start at 1.
    ids.push_back(0);
    {
        std::lock_guard lock(mMutex);
        for (auto& [id, source] : mSources) {
            fds.push_back({source.fd, source.events, 0});
            ids.push_back(id);
        }
    }
    // 1,500,000,000 ns becomes 1 s and 500,000,000 ns.
    timespec timeout{static_cast<time_t>(timeoutNs / 1'000'000'000), static_cast<long>(timeoutNs % 1'000'000'000)};
    int ready = ppoll(fds.data(), fds.size(), &timeout, nullptr);
    if (ready <= 0) {
        if (ready < 0 && errno != EINTR) std::fprintf(stderr, "RunLoop: ppoll() failed: %s\n", std::strerror(errno));
        return;
    }
    if (fds[0].revents & POLLIN) {
        uint64_t count;
        // Reading resets the counter, so many wakes cost one turn; left unread, it would make
        // every later ppoll return at once.
        [[maybe_unused]] ssize_t n = read(mWakeFd, &count, sizeof count);
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        std::shared_ptr<std::function<void(short)>> onReady;
        {
            std::lock_guard lock(mMutex);
            auto it = mSources.find(ids[i]);
            if (it == mSources.end()) continue;          // removed by an earlier source this turn
            onReady = it->second.onReady;
            // A descriptor closed behind our back would report POLLNVAL forever.
            if (fds[i].revents & POLLNVAL) mSources.erase(it);
        }
        (*onReady)(fds[i].revents);
    }
}

void RunLoop::fireDueTimers()
{
    const int64_t now = Clock::nowNs();
    // Timers scheduled while these fire wait for the next turn.
    const uint64_t limit = [&] {
        std::lock_guard lock(mMutex);
        return mNextSequence;
    }();
    // One timer at a time, earliest first, so that a timer invalidated by an
    // earlier one is simply gone and an action that throws loses no other timer.
    for (;;) {
        TimerRef timer;
        std::function<void(Timer&)> oneShot;
        {
            std::lock_guard lock(mMutex);
            // Keys sort by deadline first, so a timer added during this pass can stand before
            // older ones. With a limit of 10, a due entry with sequence 12 is stepped over and a
            // later due one with sequence 7 still fires.
            auto it = mTimers.begin();
            while (it != mTimers.end() && it->first.first <= now && it->first.second >= limit) ++it;
            if (it == mTimers.end() || it->first.first > now) return;
            timer = it->second;
            mTimers.erase(it);
            if (timer->mIntervalNs > 0) {
                int64_t interval = timer->mIntervalNs;
                int64_t missed = (now - timer->mFireDateNs) / interval;
                // Due at 1000 with interval 100 and now 1250: missed is 2, so the next date is
                // 1300, always after now. Rescheduling before the action lets the action
                // invalidate its own timer.
                schedule(timer, timer->mFireDateNs + (missed + 1) * interval);
            } else {
                timer->mValid = false;
                oneShot = std::move(timer->mAction);    // releases what it holds once it has run
                timer->mLoop.store(nullptr, std::memory_order_release);
            }
        }
        if (oneShot)
            oneShot(*timer);
        else
            timer->mAction(*timer);
    }
}

void RunLoop::runTurnObservers()
{
    std::vector<std::pair<SourceId, std::shared_ptr<std::function<void()>>>> observers;
    {
        std::lock_guard lock(mMutex);
        observers.assign(mTurnObservers.begin(), mTurnObservers.end());
    }
    for (auto& [id, observer] : observers) {
        {
            std::lock_guard lock(mMutex);
            // An earlier observer may have removed this one since the copy was made.
            if (!mTurnObservers.count(id)) continue;
        }
        (*observer)();
    }
}

void RunLoop::runOnce(double maxWaitSeconds)
{
    int64_t waitNs = SecondsToNs(maxWaitSeconds);
    {
        std::lock_guard lock(mMutex);
        if (!mPosted.empty() || mStopRequested) {
            // A deadline 30 ms away shortens a 1 s wait to 30 ms, and an overdue one makes it 0.
            // Work posted after this check still ends the wait, since the eventfd stays readable.
            waitNs = 0;
        } else if (!Clock::installedVirtualClock()) {
            // Under a virtual clock waiting never makes a timer due; only posts can arrive.
            waitNs = std::clamp<int64_t>(nextDeadlineNs() - Clock::nowNs(), 0, waitNs);
        }
    }
    pollSources(waitNs);
    runPosted();
    fireDueTimers();
    runTurnObservers();
}

void RunLoop::runUntilTime(int64_t endNs)
{
    for (;;) {
        if (takeStopRequest()) return;
        VirtualClock* clock = Clock::installedVirtualClock();
        if (!clock) {
            int64_t now = Clock::nowNs();
            if (now >= endNs) return;
            runOnce(static_cast<double>(endNs - now) / 1e9);
            continue;
        }
        runOnce(0);
        int64_t next;
        {
            std::lock_guard lock(mMutex);
            if (!mPosted.empty()) continue;
            next = nextDeadlineNs();
        }
        int64_t now = clock->nowNs();
        if (next <= now) continue;                      // a timer scheduled this turn is due
        if (now >= endNs) return;
        // With the end at 100 and timers at 40 and 140, the clock goes to 40, then to 100. One
        // more turn runs there before the return, so timers due exactly at the end fire.
        clock->advanceTo(std::min(next, endNs));
    }
}

void RunLoop::runFor(double seconds)
{
    runUntilTime(Clock::nowNs() + SecondsToNs(seconds));
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds)
{
    // Real time, so that the timeout also passes under a virtual clock that stands still.
    const int64_t end = Clock::realNowNs() + SecondsToNs(timeoutSeconds);
    for (;;) {
        if (done()) return true;
        int64_t left = end - Clock::realNowNs();
        if (left <= 0 || takeStopRequest()) return done();
        // The condition may change without waking the loop, so one wait lasts at most 50 ms before
        // it is tested again.
        runOnce(std::min(static_cast<double>(left) / 1e9, 0.05));
    }
}

// The 3600 seconds only cap a single wait; a deadline, a ready source or wake() ends it sooner.
void RunLoop::run()
{
    while (!takeStopRequest()) runOnce(3600);
}

} // namespace fnd
