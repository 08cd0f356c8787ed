#pragma once
// What went wrong with a request to the file server, in terms a person can
// act on. Texts never hold the address, the user name or the password: the
// address is the user's own, and the others are secrets.

#include <string>

namespace cloud {

enum class WebDavErrorKind {
    None,
    Cancelled,            // the request was cancelled (its client went away)
    InvalidAddress,       // the typed server address cannot be used
    InvalidPath,          // a folder or file name that is no single safe name
    NotLinked,            // no stored account
    Unreachable,          // no connection: name lookup, connect, TLS set-up
    CertificateRejected,  // the server's certificate could not be verified
    PlainHttpRefused,     // plain http to a server outside this computer and the local network
    Unauthorized,         // 401/403: the user name or password is not accepted
    NotFound,             // 404
    HttpStatus,           // another unexpected status
    TooLarge,             // the reply or file is larger than we accept
    Interrupted,          // the reply ended early or stalled
    BadReply,             // the reply could not be understood
    LocalFile,            // the downloaded file could not be written or put in place
};

struct WebDavError {
    WebDavErrorKind kind = WebDavErrorKind::None;
    long httpStatus = 0;   // for HttpStatus, else whatever the server answered (0: none)
    int osError = 0;       // errno of a local file or connection failure (0: none)

    explicit operator bool() const { return kind != WebDavErrorKind::None; }
};

// One or two sentences for the user, localised.
std::string WebDavErrorText(const WebDavError& error);

} // namespace cloud
