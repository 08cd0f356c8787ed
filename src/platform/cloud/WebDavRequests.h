#pragma once
// The requests the client makes, built in one place from the account and a
// cloud path: PROPFIND listings (depth 0 checks that a folder is there and
// the account is accepted, depth 1 lists it) and GET downloads.

#include "platform/cloud/WebDavAccount.h"
#include "platform/cloud/WebDavTransfer.h"

#include <string>

namespace cloud {

struct WebDavTimeouts;

// A folder listing's reply may be large (tens of thousands of entries) but not without end.
inline constexpr int64_t kMaxListingBytes = 32ll * 1024 * 1024;
// MIDI and karaoke files are a few megabytes at most; a false or hostile
// length must not fill the disk.
inline constexpr int64_t kMaxDownloadBytes = 64ll * 1024 * 1024;

TransferRequest PropfindRequest(const WebDavAccount& account, const std::string& cloudPath, int depth,
                                const WebDavTimeouts& timeouts);
TransferRequest DownloadRequest(const WebDavAccount& account, const std::string& cloudPath, int fileFd,
                                const WebDavTimeouts& timeouts);

// The decoded server path of a cloud folder, for matching a listing's hrefs.
std::string FolderServerPath(const WebDavAccount& account, const std::string& cloudPath);

} // namespace cloud
