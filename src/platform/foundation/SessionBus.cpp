#include "platform/foundation/SessionBus.h"

#include <systemd/sd-bus.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstring>

namespace fnd {
namespace {

// Replies and dispatches handled per wake-up before the loop turns again, so
// that a flood of messages cannot starve the window; the rest follow next turn.
constexpr int kMessagesPerTurn = 64;

uint64_t MonotonicUsec()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1'000'000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

void SayUnavailable(const std::string& what)
{
    std::fprintf(stderr, "session bus: %s; media keys, the desktop's media controls and desktop notifications are off\n",
                 what.c_str());
    std::fflush(stderr);
}

} // namespace

SessionBus& SessionBus::shared()
{
    static SessionBus bus;
    return bus;
}

// The main loop is made first, so that it outlives this connection at exit.
SessionBus::SessionBus() { (void)RunLoop::main(); }

SessionBus::~SessionBus() { close(); }

sd_bus* SessionBus::connection()
{
    if (!mTried) connect();
    return mBus;
}

void SessionBus::connect()
{
    mTried = true;
    sd_bus* bus = nullptr;
    const int r = sd_bus_open_user_with_description(&bus, "orvanta");
    if (r < 0) {
        mReason = std::string("cannot connect (") + std::strerror(-r) + ")";
        SayUnavailable(mReason);
        return;
    }
    mBus = bus;
    mReason.clear();
    RunLoop& loop = RunLoop::main();
    mEvents = POLLIN;
    mFdSource = loop.addFdSource(sd_bus_get_fd(mBus), mEvents, [this](short) {
        process();
        followWaits();
    });
    mTurnObserver = loop.addTurnObserver([this] { followWaits(); });
    followWaits();
}

void SessionBus::close()
{
    RunLoop& loop = RunLoop::main();
    if (mFdSource) loop.removeFdSource(mFdSource);
    if (mTurnObserver) loop.removeTurnObserver(mTurnObserver);
    mFdSource = mTurnObserver = 0;
    if (mTimeout) mTimeout->invalidate();
    mTimeout.reset();
    mTimeoutUsec = UINT64_MAX;
    // Slots still held elsewhere keep the object alive, closed; messages not
    // yet written go with it (the bus releases our names when the socket closes).
    if (mBus) sd_bus_close_unref(mBus);
    mBus = nullptr;
}

void SessionBus::lose(int error)
{
    close();
    mReason = std::string("the connection was lost (") + std::strerror(-error) + ")";
    SayUnavailable(mReason);
}

void SessionBus::resetForTesting()
{
    close();
    mTried = false;
    mReason.clear();
}

void SessionBus::process()
{
    for (int i = 0; mBus && i < kMessagesPerTurn; ++i) {
        // A closing connection first answers every call still waiting with an
        // error (so their callers fall back), and only then reports the end.
        const int r = sd_bus_process(mBus, nullptr);
        if (r < 0) {
            lose(r);
            return;
        }
        if (r == 0) return;
    }
}

void SessionBus::followWaits()
{
    if (!mBus) return;
    const int events = sd_bus_get_events(mBus);
    if (events < 0) {
        lose(events);
        return;
    }
    if (events != mEvents) {
        mEvents = static_cast<short>(events);
        RunLoop::main().setFdSourceEvents(mFdSource, mEvents);
    }
    uint64_t deadline = UINT64_MAX;
    if (sd_bus_get_timeout(mBus, &deadline) < 0) deadline = UINT64_MAX;
    if (deadline == mTimeoutUsec) return;
    if (mTimeout) mTimeout->invalidate();
    mTimeout.reset();
    mTimeoutUsec = deadline;
    if (deadline == UINT64_MAX) return;
    const uint64_t now = MonotonicUsec();
    const double delay = deadline > now ? static_cast<double>(deadline - now) / 1e6 : 0.0;
    mTimeout = RunLoop::main().performAfter(delay, [this] {
        mTimeout.reset();
        mTimeoutUsec = UINT64_MAX;
        process();
        followWaits();
    });
}

} // namespace fnd
