#pragma once
// A session bus of the test's own: a dbus-daemon started for it (with no
// activatable services, so that nothing of the machine's answers), named by
// DBUS_SESSION_BUS_ADDRESS while it lives. The program's connection is made
// anew to it and dropped again at the end. Clients are real programs run to
// their end while the main loop serves the bus.

#include "support/foundation/ScopedEnvironment.h"

#include <sys/types.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sd_bus;

namespace fndtest {

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the daemon could not be started (then `error()` says why).
    const std::string& address() const { return mAddress; }
    const std::string& error() const { return mError; }
    // Ends the daemon now, as a desktop session's bus going away would.
    void kill();

private:
    pid_t mPid = -1;
    std::string mFolder;
    std::string mAddress;
    std::string mError;
    std::optional<ScopedEnvironment> mAddressSet;
};

// Points DBUS_SESSION_BUS_ADDRESS at nothing for its life, with the program's
// connection made anew: the program as it runs without any session bus.
class NoSessionBus {
public:
    NoSessionBus();
    ~NoSessionBus();

private:
    std::optional<ScopedEnvironment> mAddressSet;
};

// Another client of the bus, served on a thread of its own as another program
// would be: set it up through bus() (objects, names, matches) before start();
// from then on its callbacks run on its thread, and it is only read through
// what they record.
class BusPeer {
public:
    explicit BusPeer(const std::string& address);
    ~BusPeer();
    BusPeer(const BusPeer&) = delete;
    BusPeer& operator=(const BusPeer&) = delete;

    sd_bus* bus() const { return mBus; }
    bool connected() const { return mConnected; }
    void start();

private:
    sd_bus* mBus = nullptr;
    bool mConnected = false;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

struct ClientResult {
    int exitCode = -1;     // -1: it did not end in time and was stopped
    std::string output;    // standard output and standard error together
};

// Runs `argv` (looked up in PATH) to its end, serving the main run loop
// meanwhile, so that the client's calls to this process are answered.
ClientResult RunClient(const std::vector<std::string>& argv, double timeoutSeconds = 10);

// playerctl (the desktop media client) for our player only, as RunClient runs
// it, its output without the final newline.
ClientResult Playerctl(std::vector<std::string> args);

} // namespace fndtest
