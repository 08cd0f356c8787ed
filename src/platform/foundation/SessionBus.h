#pragma once
// The desktop session's message bus (D-Bus, spoken through sd-bus): one
// connection for the whole program, served on the main run loop, used by the
// desktop notifications and the media-player interface. Without a session bus
// the program goes on without them and says so once, on standard error.
// Main thread only: sd-bus connections are not shared between threads.

#include "platform/foundation/RunLoop.h"

#include <cstdint>
#include <string>

struct sd_bus;

namespace fnd {

class SessionBus {
public:
    static SessionBus& shared();

    // The connection, made on the first call and kept for the run; nullptr
    // when there is no session bus, or once the connection was lost (there is
    // no second try: a desktop whose bus went away is ending its session).
    sd_bus* connection();
    bool isConnected() const { return mBus != nullptr; }
    // Why there is no connection; empty while there is one or before the first try.
    const std::string& unavailableReason() const { return mReason; }

    // Drops the connection without a word, so that the next call connects anew
    // to the bus DBUS_SESSION_BUS_ADDRESS names then. Tests only: whoever holds
    // slots on the old connection lets them go first.
    void resetForTesting();

private:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    void connect();
    void close();
    void lose(int error);
    void process();
    // What the connection waits for (readable, writable, a reply's time-out)
    // changes with every message queued; checked at the end of every turn.
    void followWaits();

    sd_bus* mBus = nullptr;
    bool mTried = false;
    std::string mReason;
    RunLoop::SourceId mFdSource = 0;
    RunLoop::SourceId mTurnObserver = 0;
    short mEvents = 0;
    TimerRef mTimeout;
    uint64_t mTimeoutUsec = UINT64_MAX;   // the deadline mTimeout stands for (CLOCK_MONOTONIC)
};

} // namespace fnd
