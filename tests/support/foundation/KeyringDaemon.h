#pragma once
// gnome-keyring's Secret Service on the test's private session bus
// (PrivateSessionBus), with a keyring of its own in a temporary folder,
// unlocked with a password of the test's (or none at all, as on a desktop
// whose log-in made none): never the person's own keyring. Stopped when it
// goes.

#include <string>
#include <sys/types.h>

namespace fndtest {

class KeyringDaemon {
public:
    enum class Keyring { Unlocked, None };
    // Starts it on the bus DBUS_SESSION_BUS_ADDRESS names now, and waits
    // until the service answers there.
    explicit KeyringDaemon(Keyring keyring = Keyring::Unlocked);
    ~KeyringDaemon();
    KeyringDaemon(const KeyringDaemon&) = delete;
    KeyringDaemon& operator=(const KeyringDaemon&) = delete;

    // Empty when it runs; else why not (the test then skips).
    const std::string& error() const { return mError; }

    // Locks every keyring, as the desktop does when the person asks it to.
    bool lock();
    // Holds it still (SIGSTOP), a store that takes calls and never answers.
    void pause();
    void resume();

private:
    pid_t mPid = -1;
    std::string mFolder;
    std::string mError;
};

} // namespace fndtest
