/*
 * Runs local WebDAV servers as child processes and learns each one's port from its log.
 * RcloneServer and ScriptedWebDavServer build the command line and name the marker text;
 * ServerProcess starts the child, polls the log and notices an early exit. After a stop, a
 * listening socket and a thread take over the port and reset what connects, until the next start
 * or the destructor lets it go.
 */
#include "support/webdav/WebDavServers.h"

#include "platform/foundation/AtomicFile.h"
#include "support/foundation/ChildProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace webdavtest {
namespace {

std::string ReadLog(const std::string& path)
{
    std::string log;
    fnd::ReadWholeFile(path, log);
    return log;
}

// The number after `marker` in the log, or 0 while there is none.
int PortAfter(const std::string& log, const std::string& marker)
{
    size_t at = log.find(marker);
    if (at == std::string::npos) return 0;
    at += marker.size();
    // The log may be read while the server is still writing it: "431" at the very end gives 0, as
    // more digits may follow, while "43121/" gives 43121.
    int port = 0;
    while (at < log.size() && log[at] >= '0' && log[at] <= '9') port = port * 10 + (log[at++] - '0');
    return at < log.size() ? port : 0;   // the number must be complete
}

} // namespace

bool ProgramAvailable(const std::string& name) { return fndtest::ProgramOnPath(name); }

ServerProcess::~ServerProcess()
{
    // stop can itself take the port and start the refuser thread, so releasePort must come second;
    // destroying a thread that was not joined would end the program.
    stop();
    releasePort();
}

bool ServerProcess::start(const std::vector<std::string>& argv, const std::string& logPath, const std::string& marker,
                          std::string& error)
{
    stop();
    releasePort();
    fndtest::SpawnOptions options{.logPath = logPath};
    // The server reads from /dev/null instead of sharing the test's standard input.
    const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (nothing >= 0) options.descriptors = {{nothing, STDIN_FILENO}};
    mPid = fndtest::Spawn(argv, options);
    if (nothing >= 0) close(nothing);
    if (mPid < 0) {
        error = "cannot start " + argv[0];
        return false;
    }
    for (int i = 0; i < 1000; ++i) {   // up to 10 s
        int status = 0;
        if (waitpid(mPid, &status, WNOHANG) == mPid) {
            // waitpid has reaped the child, so its number may go to another process and must not
            // be signalled any more.
            mPid = -1;
            error = argv[0] + " ended: " + ReadLog(logPath);
            return false;
        }
        if ((mPort = PortAfter(ReadLog(logPath), marker)) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    error = argv[0] + " did not report its port: " + ReadLog(logPath);
    stop();
    return false;
}

void ServerProcess::pause()
{
    // The check matters: kill with -1 would signal every process this user may signal.
    if (mPid > 0) kill(mPid, SIGSTOP);
}

void ServerProcess::resume()
{
    if (mPid > 0) kill(mPid, SIGCONT);
}

void ServerProcess::stop()
{
    if (mPid > 0) {
        fndtest::StopChild(mPid);
        // Needs mPort, which is therefore cleared only afterwards.
        holdPort();
    }
    mPort = 0;
}

void ServerProcess::holdPort()
{
    releasePort();
    // Listening, so that no other socket may share the port; each connection is
    // reset as soon as it comes (no linger), as a refused one would fail.
    mHeld = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(mPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int on = 1;   // past the connections the server left waiting to close
    setsockopt(mHeld, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (mHeld < 0 || bind(mHeld, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(mHeld, 16) != 0) {
        if (mHeld >= 0) close(mHeld);
        // Without the socket there is no thread either, and -1 tells releasePort that there is
        // nothing to undo.
        mHeld = -1;
        return;
    }
    // The thread gets its own copy of the descriptor and does not touch mHeld.
    mRefuser = std::thread([fd = mHeld] {
        for (int connection; (connection = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            const linger reset{1, 0};
            setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            close(connection);
        }
    });
}

void ServerProcess::releasePort()
{
    if (mHeld < 0) return;
    // The order counts: shutdown wakes the thread, join waits for it, and only then is the
    // descriptor closed, so its number cannot be reused while the thread still accepts on it.
    shutdown(mHeld, SHUT_RDWR);   // ends the refuser's accept
    mRefuser.join();
    close(mHeld);
    mHeld = -1;
}

bool RcloneServer::start(const std::string& folder, const std::string& user, const std::string& password,
                         const std::string& logFolder, const std::string& bwlimit)
{
    // An empty configuration of its own: the machine's rclone settings stay out of the test.
    const std::string config = logFolder + "/rclone.conf";
    std::ofstream(config).flush();
    // Port 0 lets the system choose a free one; the marker passed below ends right before the
    // number in the log.
    std::vector<std::string> argv{"rclone",  "serve",   "webdav",        folder,         "--addr", "127.0.0.1:0",
                                  "--user",  user,      "--pass",        password,       "--config", config,
                                  "--dir-cache-time", "0s", "--poll-interval", "0s"};
    if (!bwlimit.empty()) argv.insert(argv.end(), {"--bwlimit", bwlimit});
    return mProcess.start(argv, logFolder + "/rclone.log", "started on http://127.0.0.1:", mError);
}

std::string LocalWebDavServer::url() const
{
    // The port is 0 while no server runs and may differ after each start, so ask again after
    // starting.
    return "http://127.0.0.1:" + std::to_string(mProcess.port()) + "/";
}

bool ScriptedWebDavServer::start(const std::string& password, const std::string& logFolder)
{
    const std::string script = std::string(ORV_SOURCE_DIR) + "/tests/support/webdav/scripted_webdav.py";
    // With -u Python does not buffer its output; otherwise the line with the port could stay out
    // of the log until the wait runs out.
    return mProcess.start({"python3", "-u", script, password}, logFolder + "/scripted.log", "listening on ", mError);
}

} // namespace webdavtest
