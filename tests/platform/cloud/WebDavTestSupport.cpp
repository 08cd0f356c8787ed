/*
 * Puts an rclone server and a session around the WebDAV client tests, and turns answers that
 * arrive through the main loop into plain return values. SetUp makes the folders before serve()
 * starts the server on them. link() runs the loop until the session answers or the time is up.
 */
#include "WebDavTestSupport.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"

#include <optional>

namespace webdavtest {

std::vector<std::string> AnswerRecorder::names() const
{
    std::vector<std::string> out;
    if (listings.empty()) return out;
    for (const auto& e : listings.back().contents) out.push_back(e.name + (e.isDirectory ? "/" : ""));
    return out;
}

bool RunUntil(const std::function<bool()>& done, double seconds)
{
    return fnd::RunLoop::main().runUntil(done, seconds);
}

std::string Filler(size_t bytes)
{
    std::string s(bytes, '\0');
    // 7 and 26 share no factor, so the letters repeat every 26 bytes; i / 251 shifts that cycle by
    // one letter every 251 bytes.
    for (size_t i = 0; i < bytes; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

void ServedAccountTest::SetUp()
{
    if (!RcloneServer::available()) GTEST_SKIP() << "rclone is not installed; the WebDAV tests need it";
    fnd::FileManager::createDirectory(served, true);
    fnd::FileManager::createDirectory(logs, true);
    serve();
}

void ServedAccountTest::TearDown()
{
    session.reset();
    fnd::RunLoop::main().runOnce(0);
}

void ServedAccountTest::serve(const std::string& password, const std::string& bwlimit)
{
    server.stop();
    ASSERT_TRUE(server.start(served, kUser, password, logs, bwlimit)) << server.error();
}

cloud::WebDavError ServedAccountTest::link(const std::string& password)
{
    std::optional<cloud::WebDavError> result;
    session->link({server.url(), kUser, password}, [&](const cloud::WebDavError& e) { result = e; });
    EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
    // After a timeout the check above has already failed, and Cancelled fills the gap.
    return result.value_or(cloud::WebDavError{cloud::WebDavErrorKind::Cancelled});
}

} // namespace webdavtest
