/*
 * Performs one blocking HTTP request with a fresh libcurl handle and turns its outcome into a
 * TransferResult. PerformTransfer sets the options and hands the callbacks a shared Exchange.
 * During curl_easy_perform, BeforeRequest checks the connected address, OnHeader resets the result
 * at each status line, OnBody stores bytes and OnProgress reports them or stops the transfer. The
 * callbacks can only tell libcurl to abort, so they leave the reason in the Exchange, where
 * TransportError reads it afterwards.
 */
#include "platform/cloud/WebDavTransfer.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace cloud {
namespace {

struct EasyDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What the callbacks of one transfer share; they all run on the worker.
struct Exchange {
    CURL* easy = nullptr;
    const TransferRequest* request = nullptr;
    TransferResult* result = nullptr;
    bool plainHttp = false;
    // Tells a refused address from a cancellation, since both end as CURLE_ABORTED_BY_CALLBACK.
    bool refusedPlainHttp = false;
    // With fileError, tells apart the causes of CURLE_WRITE_ERROR, which libcurl reports whenever
    // a callback accepts fewer bytes than it was given.
    bool tooLarge = false;
    int fileError = 0;
};

void InitialiseCurlOnce()
{
    static std::once_flag once;
    // Workers may get here at the same time; call_once makes the others wait until the global
    // setup is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long ResponseCode(CURL* easy)
{
    // Stays 0 while no status line has arrived.
    long code = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

// Every reply starts afresh: the body of an authentication round (401, then
// the real answer) or of an interim 100 must not stay in front of the answer.
size_t OnHeader(char* data, size_t size, size_t count, void* user)
{
    auto& x = *static_cast<Exchange*>(user);
    std::string_view line(data, size * count);
    if (line.substr(0, 5) == "HTTP/") {
        x.result->body.clear();
        x.result->received = 0;
        // ftruncate leaves the file offset where it was, so the seek is needed too. After a 401
        // with a 300-byte body, the real answer would otherwise start at offset 300, behind 300
        // zero bytes.
        if (x.request->fileFd >= 0 && (ftruncate(x.request->fileFd, 0) != 0 || lseek(x.request->fileFd, 0, SEEK_SET) != 0)) {
            x.fileError = errno;
            return 0;
        }
    }
    return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto& x = *static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    // Checked before storing, so the result never exceeds the limit. With a limit of 1000 and 900
    // received, a chunk of 100 is taken and one of 101 fails. The default limit of 0 refuses any
    // non-empty body.
    if (x.result->received + static_cast<int64_t>(bytes) > x.request->maxBodyBytes) {
        x.tooLarge = true;
        return 0;
    }
    if (x.request->fileFd >= 0) {
        // write may take only part of the chunk, so the loop goes on from `done`. An interrupted
        // call is repeated, and a write of 0 bytes counts as EIO rather than looping forever.
        for (size_t done = 0; done < bytes;) {
            ssize_t n = write(x.request->fileFd, data + done, bytes - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                x.fileError = n < 0 ? errno : EIO;
                return 0;
            }
            done += static_cast<size_t>(n);
        }
    } else {
        x.result->body.append(data, bytes);
    }
    x.result->received += static_cast<int64_t>(bytes);
    return bytes;
}

int OnProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t)
{
    auto& x = *static_cast<Exchange*>(user);
    // Relaxed order is enough because the flag publishes no other data. A non-zero return makes
    // libcurl abort the transfer.
    if (x.request->cancelled && x.request->cancelled->load(std::memory_order_relaxed)) return 1;
    long code = ResponseCode(x.easy);
    // Only a 2xx reply is reported, so the body of a 401 round never shows up as progress.
    if (x.request->progress && code >= 200 && code < 300)
        x.request->progress(x.result->received, static_cast<int64_t>(dltotal));
    return 0;
}

// Runs once the connection stands and before the request (with the password) is sent.
int BeforeRequest(void* user, char* primaryIp, char*, int, int)
{
    auto& x = *static_cast<Exchange*>(user);
    // A missing address becomes an empty string, which parses as neither IPv4 nor IPv6 and is
    // therefore refused.
    if (x.plainHttp && !IsLocalNetworkAddress(primaryIp ? primaryIp : "")) {
        x.refusedPlainHttp = true;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

WebDavError TransportError(CURLcode code, const Exchange& x)
{
    long osError = 0;
    curl_easy_getinfo(x.easy, CURLINFO_OS_ERRNO, &osError);
    curl_off_t connected = 0;
    curl_easy_getinfo(x.easy, CURLINFO_CONNECT_TIME_T, &connected);
    using K = WebDavErrorKind;
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK: return {x.refusedPlainHttp ? K::PlainHttpRefused : K::Cancelled};
    case CURLE_WRITE_ERROR:
        if (x.tooLarge) return {K::TooLarge};
        // OnHeader's failure to reset the file ends here as well as OnBody's failed writes.
        return {K::LocalFile, 0, x.fileError};
    case CURLE_FILESIZE_EXCEEDED: return {K::TooLarge};
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL: return {K::InvalidAddress};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return {K::CertificateRejected};
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR: return {K::Unreachable, 0, static_cast<int>(osError)};
    case CURLE_OPERATION_TIMEDOUT:
        // Connecting too slowly and stalling later give the same curl code. A connect time of 0
        // means that no connection was made, so the server counts as unreachable; otherwise the
        // transfer was interrupted.
        if (connected == 0) return {K::Unreachable, 0, static_cast<int>(osError)};
        return {K::Interrupted};
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WEIRD_SERVER_REPLY: return {K::BadReply};
    default: return {K::Interrupted};
    }
}

} // namespace

bool IsLocalNetworkAddress(const std::string& ip)
{
    in_addr v4{};
    if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) {
        uint32_t a = ntohl(v4.s_addr);
        return (a >> 24) == 127 || (a >> 24) == 10 || (a >> 20) == 0xAC1 /* 172.16/12 */ ||
               (a >> 16) == 0xC0A8 /* 192.168/16 */ || (a >> 16) == 0xA9FE /* 169.254/16 */;
    }
    in6_addr v6{};
    if (inet_pton(AF_INET6, ip.c_str(), &v6) != 1) return false;
    const unsigned char* b = v6.s6_addr;
    static const unsigned char kLoopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    if (std::memcmp(b, kLoopback, 16) == 0) return true;
    if ((b[0] & 0xFE) == 0xFC) return true;                    // fc00::/7 unique local
    // The mask keeps the top two bits of the second byte, so fe80 through febf match.
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;    // fe80::/10 link local
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    if (std::memcmp(b, kMapped, 12) == 0) {
        char text[INET_ADDRSTRLEN];
        return inet_ntop(AF_INET, b + 12, text, sizeof text) && IsLocalNetworkAddress(text);
    }
    return false;
}

WebDavError StatusError(long status, long expected)
{
    // Compared first, so an expected status is never an error, and even another 2xx status becomes
    // HttpStatus.
    if (status == expected) return {};
    if (status == 401 || status == 403) return {WebDavErrorKind::Unauthorized, status};
    if (status == 404 || status == 410) return {WebDavErrorKind::NotFound, status};
    return {WebDavErrorKind::HttpStatus, status};
}

TransferResult PerformTransfer(const TransferRequest& request)
{
    InitialiseCurlOnce();
    TransferResult result;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) {
        result.error = {WebDavErrorKind::Unreachable, 0, ENOMEM};
        return result;
    }
    Exchange x;
    x.easy = easy.get();
    x.request = &request;
    x.result = &result;
    x.plainHttp = request.url.compare(0, 7, "http://") == 0;

    CURL* c = easy.get();
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which is unsuitable on worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeoutSeconds));
    // Less than 1 byte per second for stallSeconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stallSeconds));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Orvanta");
    curl_easy_setopt(c, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, request.password.c_str());
    // With two methods allowed, libcurl may first ask the server which it takes; that is the extra
    // 401 round OnHeader clears away.
    curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &x);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &x);
    // Progress callbacks are off by default; without this OnProgress would not run and `cancelled`
    // would go unnoticed.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &x);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, BeforeRequest);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &x);
    // Through a proxy of the environment the address checked above would be
    // the proxy's, and a local one would pass a remote server's plain http
    // (password and all); https stays verified end to end through one.
    if (x.plainHttp) curl_easy_setopt(c, CURLOPT_PROXY, "");

    // libcurl keeps the pointer to this list without copying it, so the list has to live until
    // curl_easy_perform returns.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto addHeader = [&headers](const std::string& h) {
        // Appending returns the list's head (the same one after the first); null leaves the list as it was.
        if (curl_slist* head = curl_slist_append(headers.get(), h.c_str()); head && !headers) headers.reset(head);
    };
    if (request.method == "PROPFIND") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "PROPFIND");
        // Makes the request a POST whose verb is replaced by PROPFIND. The body isn't copied, so
        // `request` must stay unchanged during the transfer.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.c_str());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        // Listings compress well; the size bound applies to the decoded reply.
        curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
        addHeader("Depth: " + request.depth);
        addHeader("Content-Type: application/xml; charset=utf-8");
        // A header name without a value removes the one libcurl might add, so the body is sent
        // without waiting for a 100 reply.
        addHeader("Expect:");
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    CURLcode code = curl_easy_perform(c);
    // Read after failures too. A 404 leaves `error` empty, so callers judge the status separately,
    // as StatusError does.
    result.status = ResponseCode(c);
    if (code != CURLE_OK) result.error = TransportError(code, x);
    return result;
}

} // namespace cloud
