#pragma once
// The linked account: the server address and the user's name and password.
// Kept in one property-list file that only the user can read (mode 0600,
// in a folder only the user can enter), replaced atomically; never logged.
// The password itself is kept in the desktop's secret store (SecretStore.h)
// where that works, and then the file says so instead of holding it.

#include "platform/cloud/WebDavError.h"

#include <optional>
#include <string>
#include <string_view>

namespace cloud {

struct WebDavAccount {
    std::string server;     // normalised: scheme://host[:port]/path/ (ServerAddress below)
    std::string user;
    std::string password;
    // The password is kept in the desktop's secret store, not in the file
    // (`password` is empty until it is looked up there).
    bool passwordInSecretStore = false;

    bool isComplete() const { return !server.empty() && !user.empty(); }
    friend bool operator==(const WebDavAccount&, const WebDavAccount&) = default;
};

// The typed address as the base of every request URL: "https://" is put in
// front when no scheme is given, only http and https are taken, a user name
// or password inside the address, a query and a fragment are refused (the
// name and password have their own fields), and the path ends in "/".
std::optional<std::string> ServerAddress(std::string_view typed, WebDavError* error = nullptr);

// The decoded path of a normalised server address ("/" at least).
std::string ServerAddressPath(const std::string& server);
// "host" or "host:port" of a normalised server address, for showing which server is linked.
std::string ServerAddressHost(const std::string& server);

// nullopt when the file is missing, unreadable, damaged or incomplete. A file
// that others can read has its permissions narrowed to the user's first.
std::optional<WebDavAccount> LoadAccount(const std::string& path);
// Writes atomically with mode 0600, the password only when it is not in the
// secret store; false with `error` (a sentence naming the file, not its content).
bool SaveAccount(const std::string& path, const WebDavAccount& account, std::string* error = nullptr);
// True when no file is left.
bool RemoveAccount(const std::string& path);

} // namespace cloud
