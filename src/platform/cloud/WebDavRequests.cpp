/*
 * Turns an account, a cloud path and timeouts into filled-in transfer requests; nothing is sent
 * here. Both kinds start from the same base and differ in method, URL form, body limit and where
 * the reply goes.
 */
#include "platform/cloud/WebDavRequests.h"

#include "platform/cloud/WebDavNames.h"
#include "platform/cloud/WebDavSession.h"

namespace cloud {
namespace {

constexpr const char* kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
    "<d:resourcetype/><d:getcontentlength/><d:getetag/><d:getlastmodified/>"
    "</d:prop></d:propfind>\n";

// The server address ends in "/"; the encoded cloud path begins with one.
std::string RequestUrl(const WebDavAccount& account, const std::string& cloudPath, bool isFolder)
{
    return account.server + EncodeCloudPath(cloudPath, isFolder).substr(1);
}

TransferRequest Base(const WebDavAccount& account, const WebDavTimeouts& timeouts)
{
    TransferRequest r;
    r.user = account.user;
    r.password = account.password;
    r.connectTimeoutSeconds = timeouts.connect;
    r.stallSeconds = timeouts.stall;
    return r;
}

} // namespace

TransferRequest PropfindRequest(const WebDavAccount& account, const std::string& cloudPath, int depth,
                                const WebDavTimeouts& timeouts)
{
    TransferRequest r = Base(account, timeouts);
    r.method = "PROPFIND";
    r.url = RequestUrl(account, cloudPath, true);
    // Any depth other than 0 is sent as 1, so a whole tree is never asked for.
    r.depth = depth == 0 ? "0" : "1";
    r.body = kPropfindBody;
    r.maxBodyBytes = kMaxListingBytes;
    return r;
}

TransferRequest DownloadRequest(const WebDavAccount& account, const std::string& cloudPath, int fileFd,
                                const WebDavTimeouts& timeouts)
{
    TransferRequest r = Base(account, timeouts);
    r.method = "GET";
    r.url = RequestUrl(account, cloudPath, false);
    // The descriptor is only passed on: it is neither opened nor closed here.
    r.fileFd = fileFd;
    r.maxBodyBytes = kMaxDownloadBytes;
    return r;
}

std::string FolderServerPath(const WebDavAccount& account, const std::string& cloudPath)
{
    // The top folder adds an empty name, so its path ends in "/", while "/a" under "/dav" gives
    // "/dav/a" without one. An empty cloudPath would make substr(1) throw.
    return AppendCloudPath(ServerAddressPath(account.server), cloudPath == "/" ? "" : cloudPath.substr(1));
}

} // namespace cloud
