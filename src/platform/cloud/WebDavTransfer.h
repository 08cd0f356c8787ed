#pragma once
// One HTTP exchange with the file server on libcurl, run to its end on the
// calling (worker) thread. TLS certificates and host names are verified;
// only http and https are spoken, redirects are not followed (a redirect
// could carry the password elsewhere), the user name and password go in
// their own options, never into the URL, and plain http is refused before
// anything is sent unless the server's address is on this computer or the
// local network (plain http never goes through a proxy, whose address that
// check would see instead). Replies are bounded in size and in how long they
// may stall.

#include "platform/cloud/WebDavError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace cloud {

struct TransferRequest {
    std::string method = "GET";       // "GET" or "PROPFIND"
    std::string url;                  // the whole request URL, without credentials
    std::string user, password;
    std::string depth;                // PROPFIND's Depth header ("0" or "1")
    std::string body;                 // the PROPFIND request body
    int fileFd = -1;                  // >= 0: the reply body goes into this file, else into the result
    int64_t maxBodyBytes = 0;         // a longer reply (or a longer announced one) fails with TooLarge
    int connectTimeoutSeconds = 15;
    int stallSeconds = 30;            // fails with Interrupted after this long without a byte
    // Bytes of the successful reply's body so far and its announced length (0 when unknown), on the worker.
    std::function<void(int64_t received, int64_t expected)> progress;
    const std::atomic<bool>* cancelled = nullptr;   // set from any thread to stop at the next chance
};

struct TransferResult {
    WebDavError error;   // None when a reply arrived, whatever its status
    long status = 0;     // the final reply's HTTP status
    std::string body;    // the reply body when it did not go into a file
    int64_t received = 0;
};

TransferResult PerformTransfer(const TransferRequest& request);

// Whether an address from the connection counts as this computer or the
// local network (loopback, private IPv4 ranges, link-local, unique-local IPv6).
bool IsLocalNetworkAddress(const std::string& ip);

// The error a reply status stands for (None for `expected`).
WebDavError StatusError(long status, long expected);

} // namespace cloud
