/*
 * Turns an error value into the sentence shown to the user. The English text is itself the key for
 * the translation, so rewording one here also means changing its key in the translations. Details
 * are added after the lookup, for the kinds that use them, and stay out of the key.
 */
#include "platform/cloud/WebDavError.h"

#include "platform/foundation/Localized.h"

#include <cstring>

namespace cloud {
namespace {

std::string WithReason(const char* key, int osError)
{
    std::string text = fnd::Localized(key);
    // Zero means no system reason, and then no brackets appear. With ENOSPC a failed save reads
    // "The file could not be saved. (No space left on device)".
    if (osError != 0) text += " (" + std::string(std::strerror(osError)) + ")";
    return text;
}

} // namespace

std::string WebDavErrorText(const WebDavError& error)
{
    using K = WebDavErrorKind;
    // There is no default case, so a compiler can warn when a new kind has no text.
    switch (error.kind) {
    case K::None: return {};
    case K::Cancelled: return fnd::Localized("The request was cancelled.");
    case K::InvalidAddress: return fnd::Localized("Enter the server address, such as https://example.com/webdav/.");
    case K::InvalidPath: return fnd::Localized("This name cannot be used on this computer.");
    case K::NotLinked: return fnd::Localized("No WebDAV server is linked.");
    case K::Unreachable: return WithReason("The server could not be reached.", error.osError);
    case K::CertificateRejected:
        return fnd::Localized("The server's certificate could not be verified, so the connection was not trusted.");
    case K::PlainHttpRefused:
        return fnd::Localized(
            "An http:// address is used only for servers on this computer or the local network; use an https:// address.");
    case K::Unauthorized: return fnd::Localized("The server did not accept the user name or password.");
    case K::NotFound: return fnd::Localized("The server has no such folder or file.");
    case K::HttpStatus:
        // A status of 507 ends the sentence with "(HTTP 507)".
        return fnd::Localized("The server answered with an error.") + " (HTTP " + std::to_string(error.httpStatus) + ")";
    case K::TooLarge: return fnd::Localized("The file is too large.");
    case K::Interrupted: return fnd::Localized("The connection to the server was interrupted.");
    case K::BadReply: return fnd::Localized("The server's answer could not be understood.");
    case K::LocalFile: return WithReason("The file could not be saved.", error.osError);
    }
    return {};
}

} // namespace cloud
