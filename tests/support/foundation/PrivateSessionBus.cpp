/*
 * Gives a test a D-Bus session of its own, or none, and ways to talk to it. PrivateSessionBus
 * starts a dbus-daemon, reads its address from a pipe and puts it in the environment, which
 * NoSessionBus instead points at a missing socket; both then reset the shared SessionBus. BusPeer
 * is a further connection served by its own thread, and RunClient runs a command-line client while
 * the main loop keeps turning.
 */
#include "support/foundation/PrivateSessionBus.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SessionBus.h"
#include "support/foundation/ChildProcess.h"
#include "support/foundation/TemporaryFolder.h"

#include <systemd/sd-bus.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fndtest {
namespace {

// Starts argv with its standard output into a pipe whose read end is
// returned in `out`; its standard error goes there too, or to the file `errors`.
pid_t SpawnIntoPipe(const std::vector<std::string>& argv, const std::string& errors, int& out)
{
    int pipes[2];
    if (pipe2(pipes, O_CLOEXEC) != 0) return -1;
    const pid_t pid = Spawn(argv, {.errorLogPath = errors, .descriptors = {{pipes[1], STDOUT_FILENO}}});
    // With our copy of the write end closed, a reader reaches the end once the child has closed
    // its own.
    close(pipes[1]);
    if (pid < 0) {
        close(pipes[0]);
        return -1;
    }
    out = pipes[0];
    return pid;
}

} // namespace

PrivateSessionBus::PrivateSessionBus()
{
    mFolder = MakeTemporaryFolder("orvanta-bus", &mError);
    if (mFolder.empty()) return;
    const std::string config = mFolder + "/session.conf";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the daemon reads it.
    std::ofstream(config) << "<busconfig>\n"
                             "  <type>session</type>\n"
                             "  <listen>unix:dir=" << mFolder << "</listen>\n"
                             "  <auth>EXTERNAL</auth>\n"
                             "  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n"
                             "    <allow own=\"*\"/>\n"
                             "  </policy>\n"
                             "</busconfig>\n";
    int out = -1;
    // Its complaints (it cannot raise its file limit in a container) go to a log beside it.
    const std::string log = mFolder + "/daemon.log";
    mPid = SpawnIntoPipe({"dbus-daemon", "--config-file=" + config, "--nofork", "--print-address=1"}, log, out);
    if (mPid < 0) {
        mError = "cannot start dbus-daemon (is the dbus package installed?)";
        return;
    }
    // Reading blocks until the daemon prints its address or exits; an exit without output leaves
    // the line empty.
    std::string line;
    char c;
    while (read(out, &c, 1) == 1 && c != '\n') line += c;
    close(out);
    if (line.empty()) {
        std::string said;
        fnd::ReadWholeFile(log, said);
        mError = "dbus-daemon printed no address: " + said;
        kill();
        return;
    }
    mAddress = line;
    mAddressSet.emplace("DBUS_SESSION_BUS_ADDRESS", mAddress);
    fnd::SessionBus::shared().resetForTesting();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The shared bus is reset while the daemon still runs, and the folder holding the socket goes
    // last.
    fnd::SessionBus::shared().resetForTesting();
    kill();
    mAddressSet.reset();
    if (!mFolder.empty()) fnd::FileManager::removeItem(mFolder, nullptr);
}

void PrivateSessionBus::kill() { StopChild(mPid); }

NoSessionBus::NoSessionBus()
{
    mAddressSet.emplace("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/orvanta-test-session-bus");
    fnd::SessionBus::shared().resetForTesting();
}

NoSessionBus::~NoSessionBus()
{
    fnd::SessionBus::shared().resetForTesting();
    mAddressSet.reset();
}

BusPeer::BusPeer(const std::string& address)
{
    sd_bus_new(&mBus);
    sd_bus_set_address(mBus, address.c_str());
    // Makes the start say Hello to the bus and obtain a unique name, so it has to be set first.
    sd_bus_set_bus_client(mBus, 1);
    mConnected = sd_bus_start(mBus) >= 0;
}

BusPeer::~BusPeer()
{
    // The thread must be gone before the connection is released, as it uses mBus without a lock.
    mStop = true;
    if (mThread.joinable()) mThread.join();
    sd_bus_flush_close_unref(mBus);
}

void BusPeer::start()
{
    mThread = std::thread([this] {
        while (!mStop.load()) {
            while (sd_bus_process(mBus, nullptr) > 0) {}
            // Waits at most 20 ms, so the stop flag is noticed soon even on a quiet bus.
            sd_bus_wait(mBus, 20'000);
        }
    });
}

ClientResult RunClient(const std::vector<std::string>& argv, double timeoutSeconds)
{
    ClientResult result;
    int out = -1;
    const pid_t pid = SpawnIntoPipe(argv, "", out);
    if (pid < 0) {
        result.output = "cannot start " + argv.at(0);
        return result;
    }
    // Non-blocking, so drain returns when the pipe is empty instead of holding up the loop.
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    auto drain = [&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(out, buffer, sizeof buffer)) > 0) result.output.append(buffer, static_cast<size_t>(n));
    };
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        // The client may be calling something this process serves from its main loop; blocking
        // here would leave both waiting.
        fnd::RunLoop::main().runOnce(0.005);
        drain();
        ended = waitpid(pid, &status, WNOHANG) == pid;
    }
    if (!ended) {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Picks up what the client wrote between the last drain and its end.
    drain();
    close(out);
    // A client ended by a signal gets 128 plus its number, so SIGTERM gives 143; one that ran out
    // of time leaves exitCode as it was.
    if (ended) result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ClientResult Playerctl(std::vector<std::string> args)
{
    args.insert(args.begin(), {"playerctl", "--player=orvanta"});
    ClientResult result = RunClient(args);
    while (!result.output.empty() && result.output.back() == '\n') result.output.pop_back();
    return result;
}

} // namespace fndtest
