#pragma once
// The desktop's secret store (the Secret Service on the session bus: GNOME
// Keyring, KWallet, KeePassXC and others) for the WebDAV password, found by
// the server address and the user name.
//
// Nothing here ever asks the user anything: a store that is locked, has no
// keyring to keep the password in or would show a prompt counts as failing,
// and so does one that has not answered within a couple of seconds (each call
// runs on a thread of its own and is given up at that deadline, so its
// caller is never held longer). Callable from any thread but the main one,
// which must not wait even that long.

#include <functional>
#include <optional>
#include <string>

namespace cloud {

struct SecretStoreOutcome {
    bool done = false;
    bool noAnswer = false;  // given up at the deadline
    std::string problem;    // why not, one sentence for the user
};

SecretStoreOutcome StorePassword(const std::string& server, const std::string& user, const std::string& password);
// nullopt, with why in `outcome`, when the store does not give it.
std::optional<std::string> LookUpPassword(const std::string& server, const std::string& user,
                                          SecretStoreOutcome* outcome = nullptr);
// Done also when there was nothing to remove.
SecretStoreOutcome RemovePassword(const std::string& server, const std::string& user);

// How long a call may take before it is given up.
inline constexpr double kSecretStoreSeconds = 2;

// Runs `call` as every call on the store is run: on a thread of its own,
// given up at the deadline. Open for tests, whose calls take the time they
// are told to.
SecretStoreOutcome RunUnderSecretStoreDeadline(std::function<SecretStoreOutcome()> call);

// Told of each call on the store as it is made, on the caller's thread: tests
// see by it which thread makes the calls. Empty for none.
void SetSecretStoreCallObserverForTesting(std::function<void()> observer);

} // namespace cloud
