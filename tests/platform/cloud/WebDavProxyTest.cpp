// Plain http goes to the server itself, never through a proxy of the
// environment: the local-network check is made on the address connected to,
// and a local proxy would pass it and carry the password on to anywhere.

#include "platform/cloud/WebDavTransfer.h"
#include "support/foundation/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// A proxy that takes connections and never answers.
class SilentListener {
public:
    SilentListener()
    {
        mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(mFd, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(mFd, 4) == 0 &&
            getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            mPort = ntohs(a.sin_port);
    }
    ~SilentListener() { close(mFd); }
    int port() const { return mPort; }
    // What the first connection sent, nullopt when none was made.
    std::optional<std::string> received() const
    {
        int c = accept(mFd, nullptr, nullptr);
        if (c < 0) return std::nullopt;
        fcntl(c, F_SETFL, O_NONBLOCK);
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = read(c, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(c);
        return text;
    }

private:
    int mFd = -1;
    int mPort = 0;
};


TEST(WebDavProxy, PlainHttpToAServerOutsideIsNeverHandedToALocalProxy)
{
    SilentListener proxy;
    ASSERT_NE(proxy.port(), 0);
    const std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
    fndtest::ScopedEnvironment http("http_proxy", address), all("ALL_PROXY", address), none("no_proxy", std::nullopt),
        noneUpper("NO_PROXY", std::nullopt);

    cloud::TransferRequest request;
    request.method = "PROPFIND";
    request.url = "http://files.example.invalid/dav/";
    request.user = "mia";
    request.password = "correct horse";
    request.depth = "0";
    request.maxBodyBytes = 1 << 20;
    request.connectTimeoutSeconds = 2;
    request.stallSeconds = 1;
    const cloud::TransferResult result = cloud::PerformTransfer(request);

    EXPECT_TRUE(result.error) << "no reply can come from a server that does not exist";
    const auto sent = proxy.received();
    EXPECT_EQ(sent, std::nullopt) << "the proxy was given: " << sent.value_or("");
}

} // namespace
