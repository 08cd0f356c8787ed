#pragma once
// A worker thread woken by a semaphore or an event object, and the drift-free
// periodic timer built on it. The sequencer's timer and the global functions
// that start, stop and re-time it are in MIDITimer.h.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

struct ThreadEvent {
    std::mutex mutex;
    std::condition_variable condition;
    uint8_t signalled = 0;
    uint8_t autoReset = 0; // 0 here: an event stays signalled once set
    uint8_t signalOne = 1; // 1 = wake one waiter, 0 = wake all
};

class CMyMACHThread {
public:
    CMyMACHThread(bool fixedPriority, bool useSemaphore);
    virtual ~CMyMACHThread();
    CMyMACHThread(const CMyMACHThread&) = delete;
    CMyMACHThread& operator=(const CMyMACHThread&) = delete;

    // 1 when the thread runs (also when it already ran), 0 when it could not
    // be created. A refused real-time priority is a warning, not a failure:
    // the thread then runs at normal priority.
    int Start();
    void Stop();
    void Wake();
    bool IsRunning() const { return mbRunning.load(std::memory_order_acquire) != 0; }
    // Whether the last Start obtained the real-time policy it asked for.
    bool HasRealtimePriority() const { return mbRealtime.load(std::memory_order_relaxed) != 0; }

    void SetPriority(int32_t priority) { m_priority = priority; }
    int32_t GetPriority() const { return m_priority; }

    int set_realtime(int32_t period, int32_t computation, int32_t constraint, bool preemptible);

protected:
    virtual void Run() = 0; // the work routine
    bool StopRequested() const { return mbStopRequested.load(std::memory_order_seq_cst) != 0; }

private:
    static void* ThreadMain(void* self);
    void WaitForWake();
    bool ApplyFixedPriority(pthread_t thread);

    uint8_t mbFixedPriority;
    uint8_t mbUseSemaphore;
    sem_t m_wakeSemaphore;
    sem_t m_exitSemaphore;
    ThreadEvent m_event;
    std::atomic<uint8_t> mbStopRequested{0};
    std::atomic<uint8_t> mbRunning{0};
    std::atomic<uint8_t> mbRealtime{0};
    pthread_t m_thread{};
    int32_t m_priority = 32;
    int32_t m_period = 0;
    int32_t m_computation = 0;
    int32_t m_constraint = 0;
    uint8_t mbPreemptible = 0;
    uint8_t mbUseTimeConstraint = 0; // never set in this system
};

class CMyNewMACHThreadTimer {
public:
    CMyNewMACHThreadTimer(int32_t periodMs, bool fixedPriority);
    virtual ~CMyNewMACHThreadTimer();
    CMyNewMACHThreadTimer(const CMyNewMACHThreadTimer&) = delete;
    CMyNewMACHThreadTimer& operator=(const CMyNewMACHThreadTimer&) = delete;

    // A longer period applies from the next deadline addition; a shorter one
    // ends the sleep in progress, with a tick at once and deadlines counted
    // from there, so that playback started while the timer idles at its
    // slow period begins without waiting out that period.
    void SetPeriod(int32_t periodMs);
    int32_t GetPeriod() const { return m_periodMs.load(std::memory_order_relaxed); }
    int Start();
    void Stop();
    CMyMACHThread& Thread();

    virtual void Tick() = 0;

    // One wake of the timer loop: runs Tick once for every period whose
    // deadline lies before `now` and returns the next deadline. A deadline
    // more than kMaxCatchUpNs behind jumps to `now` instead of replaying the
    // whole stall (the sequencer drops a stall that long by itself).
    static constexpr uint64_t kMaxCatchUpNs = 10'000'000'000ull;
    uint64_t RunDueTicks(uint64_t deadline, uint64_t now);

private:
    class CTheTimerThread;
    void TimerLoop();
    // Sleeps until `until` (CLOCK_MONOTONIC); true when a shorter period ended the sleep.
    bool SleepUntil(const timespec& until);

    std::atomic<int32_t> m_periodMs;
    std::atomic<uint8_t> mbStop{0};
    double m_periodNs;
    std::atomic<uint64_t> m_threadPeriodNs; // the timer thread's copy
    sem_t m_periodShortened;
    CTheTimerThread* m_thread;
};
