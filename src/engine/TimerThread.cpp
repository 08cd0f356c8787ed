#include "engine/TimerThread.h"

#include "platform/foundation/Clock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sched.h>

namespace {

// One line per process: a desktop user without real-time rights would
// otherwise see it at every restart of the timer.
std::atomic<bool> gPriorityWarningPrinted{false};

void WarnPriorityRefused(const char* call, int error)
{
    if (gPriorityWarningPrinted.exchange(true)) return;
    std::fprintf(stderr, "CMyMACHThread::Start() %s failed: %s; running at normal priority\n", call, std::strerror(error));
}

void SemaphoreWait(sem_t* semaphore)
{
    while (sem_wait(semaphore) == -1 && errno == EINTR) {
    }
}

} // namespace

CMyMACHThread::CMyMACHThread(bool fixedPriority, bool useSemaphore)
    : mbFixedPriority(fixedPriority ? 1 : 0), mbUseSemaphore(useSemaphore ? 1 : 0)
{
    sem_init(&m_wakeSemaphore, 0, 0);
    sem_init(&m_exitSemaphore, 0, 0);
}

CMyMACHThread::~CMyMACHThread()
{
    Stop();
    sem_destroy(&m_wakeSemaphore);
    sem_destroy(&m_exitSemaphore);
}

bool CMyMACHThread::ApplyFixedPriority(pthread_t thread)
{
    // The thread's importance sits above the creator's in the same way as on
    // the original platform: priority 32 is the creator's level, so the
    // real-time priority is the distance above it plus the policy's minimum.
    const int minimum = sched_get_priority_min(SCHED_FIFO);
    sched_param param{};
    param.sched_priority = minimum + (m_priority - 32);
    if (int error = pthread_setschedparam(thread, SCHED_FIFO, &param); error != 0) {
        WarnPriorityRefused("pthread_setschedparam(SCHED_FIFO)", error);
        return false;
    }
    return true;
}

int CMyMACHThread::Start()
{
    if (IsRunning()) return 1;
    mbStopRequested.store(0, std::memory_order_seq_cst);
    pthread_t thread{};
    if (int error = pthread_create(&thread, nullptr, &CMyMACHThread::ThreadMain, this); error != 0) {
        std::fprintf(stderr, "CMyMACHThread::Start() pthread_create failed: %s\n", std::strerror(error));
        return 0;
    }
    bool realtime = false;
    if (mbFixedPriority) realtime = ApplyFixedPriority(thread);
    if (mbUseTimeConstraint) set_realtime(m_period, m_computation, m_constraint, mbPreemptible != 0);
    mbRealtime.store(realtime ? 1 : 0, std::memory_order_relaxed);
    m_thread = thread;
    mbRunning.store(1, std::memory_order_release);
    return 1;
}

int CMyMACHThread::set_realtime(int32_t period, int32_t computation, int32_t constraint, bool preemptible)
{
    m_period = period;
    m_computation = computation;
    m_constraint = constraint;
    mbPreemptible = preemptible ? 1 : 0;
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    const bool ok = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
    std::puts(ok ? "CMyMACHThread set_realtime() OK." : "CMyMACHThread set_realtime() failed.");
    return ok ? 1 : 0;
}

void CMyMACHThread::Wake()
{
    if (mbUseSemaphore) {
        sem_post(&m_wakeSemaphore);
        return;
    }
    std::lock_guard<std::mutex> lock(m_event.mutex);
    m_event.signalled = 1;
    if (m_event.signalOne)
        m_event.condition.notify_one();
    else
        m_event.condition.notify_all();
}

void CMyMACHThread::WaitForWake()
{
    if (mbUseSemaphore) {
        SemaphoreWait(&m_wakeSemaphore);
        return;
    }
    std::unique_lock<std::mutex> lock(m_event.mutex);
    m_event.condition.wait(lock, [this] { return m_event.signalled != 0; });
    if (m_event.autoReset) m_event.signalled = 0;
}

void CMyMACHThread::Stop()
{
    if (!IsRunning()) return;
    mbStopRequested.store(1, std::memory_order_seq_cst);
    Wake();
    SemaphoreWait(&m_exitSemaphore);
    pthread_join(m_thread, nullptr);
    m_thread = pthread_t{};
    {
        // A later Start waits for a fresh wake.
        std::lock_guard<std::mutex> lock(m_event.mutex);
        m_event.signalled = 0;
    }
    while (sem_trywait(&m_wakeSemaphore) == 0) {
    }
    mbRunning.store(0, std::memory_order_release);
}

void* CMyMACHThread::ThreadMain(void* argument)
{
    auto* self = static_cast<CMyMACHThread*>(argument);
    while (!self->StopRequested()) {
        self->WaitForWake();
        if (!self->StopRequested()) self->Run();
    }
    sem_post(&self->m_exitSemaphore);
    return nullptr;
}

class CMyNewMACHThreadTimer::CTheTimerThread final : public CMyMACHThread {
public:
    CTheTimerThread(CMyNewMACHThreadTimer* timer, bool fixedPriority)
        : CMyMACHThread(fixedPriority, false), m_timer(timer)
    {
    }
    ~CTheTimerThread() override { Stop(); }

protected:
    void Run() override { m_timer->TimerLoop(); }

private:
    CMyNewMACHThreadTimer* m_timer;
};

CMyNewMACHThreadTimer::CMyNewMACHThreadTimer(int32_t periodMs, bool fixedPriority)
    : m_periodMs(periodMs), m_periodNs(periodMs * 1'000'000.0),
      m_threadPeriodNs(static_cast<uint64_t>(periodMs) * 1'000'000ull), m_thread(new CTheTimerThread(this, fixedPriority))
{
    sem_init(&m_periodShortened, 0, 0);
}

CMyNewMACHThreadTimer::~CMyNewMACHThreadTimer()
{
    // Derived classes stop the timer in their own destructor, before Tick
    // becomes unreachable; this stop covers a timer that never ran.
    Stop();
    delete m_thread;
    sem_destroy(&m_periodShortened);
}

CMyMACHThread& CMyNewMACHThreadTimer::Thread() { return *m_thread; }

void CMyNewMACHThreadTimer::SetPeriod(int32_t periodMs)
{
    if (periodMs < 1) periodMs = 1;
    m_periodMs.store(periodMs, std::memory_order_relaxed);
    m_periodNs = periodMs * 1'000'000.0;
    const uint64_t periodNs = static_cast<uint64_t>(periodMs) * 1'000'000ull;
    if (m_threadPeriodNs.exchange(periodNs, std::memory_order_relaxed) > periodNs) sem_post(&m_periodShortened);
}

int CMyNewMACHThreadTimer::Start()
{
    mbStop.store(0, std::memory_order_relaxed);
    const int started = m_thread->Start();
    m_thread->Wake();
    return started;
}

void CMyNewMACHThreadTimer::Stop()
{
    mbStop.store(1, std::memory_order_relaxed);
    m_thread->Stop();
}

uint64_t CMyNewMACHThreadTimer::RunDueTicks(uint64_t deadline, uint64_t now)
{
    if (now > deadline && now - deadline > kMaxCatchUpNs) deadline = now;
    while (deadline < now) {
        Tick();
        deadline += m_threadPeriodNs.load(std::memory_order_relaxed);
    }
    return deadline;
}

void CMyNewMACHThreadTimer::TimerLoop()
{
    // Deadlines are start + k x period on the real monotonic clock (never a
    // test's virtual one: the wakes are real), so neither wake lateness nor
    // the ticks' own run time accumulate as drift.
    uint64_t deadline = static_cast<uint64_t>(fnd::Clock::realNowNs());
    if (mbStop.load(std::memory_order_relaxed)) return;
    // fnd::Clock counts from process start; clock_nanosleep wants the
    // monotonic clock's own origin.
    timespec base{};
    clock_gettime(CLOCK_MONOTONIC, &base);
    const uint64_t offset = static_cast<uint64_t>(base.tv_sec) * 1'000'000'000ull + static_cast<uint64_t>(base.tv_nsec) - deadline;
    for (;;) {
        deadline = RunDueTicks(deadline, static_cast<uint64_t>(fnd::Clock::realNowNs()));
        const uint64_t wake = deadline + offset;
        timespec until{static_cast<time_t>(wake / 1'000'000'000ull), static_cast<long>(wake % 1'000'000'000ull)};
        if (SleepUntil(until)) deadline = static_cast<uint64_t>(fnd::Clock::realNowNs());
        if (mbStop.load(std::memory_order_relaxed)) return;
    }
}

bool CMyNewMACHThreadTimer::SleepUntil(const timespec& until)
{
    while (sem_clockwait(&m_periodShortened, CLOCK_MONOTONIC, &until) != 0) {
        if (errno != EINTR) return false; // the deadline
    }
    // Several changes during one sleep make one early wake.
    while (sem_trywait(&m_periodShortened) == 0) {
    }
    return true;
}
