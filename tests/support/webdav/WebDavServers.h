#pragma once
// Local WebDAV servers for tests. Each listens on 127.0.0.1 at a port the
// system chose (read back from the server's own first lines), runs as a
// child process without a shell, and is stopped when the object goes.
//
// RcloneServer serves a folder with a user name and password; a bandwidth
// limit makes a download last long enough to be interrupted or watched.
// ScriptedWebDavServer (scripted_webdav.py) gives what a sound server never
// does: hostile names in a listing, a false length, a reply cut short, a stall.

#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace webdavtest {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts argv[0] (looked up in PATH) with its output in `logPath`, and
    // waits until the log holds `marker` followed by a port number. False,
    // with the log's text in `error`, when it did not start.
    bool start(const std::vector<std::string>& argv, const std::string& logPath, const std::string& marker,
               std::string& error);
    // Ends the server. Its port stays taken until the next start, each
    // connection to it reset at once: a server of another test, started
    // meanwhile on a port of the system's choice, is never given it and never
    // answers what was meant for this one.
    void stop();
    // Holds the server still (SIGSTOP) so that a request stays unanswered
    // for as long as a test needs to look at the waiting state.
    void pause();
    void resume();
    bool running() const { return mPid > 0; }
    int port() const { return mPort; }

private:
    void holdPort();
    void releasePort();

    pid_t mPid = -1;
    int mPort = 0;
    int mHeld = -1;   // the stopped server's port, listened on
    std::thread mRefuser;
};

// Whether a program is found in PATH.
bool ProgramAvailable(const std::string& name);

// A server started by one of the classes below: its address, how to stop it
// and why it did not start.
class LocalWebDavServer {
public:
    void stop() { mProcess.stop(); }
    void pause() { mProcess.pause(); }
    void resume() { mProcess.resume(); }
    // "http://127.0.0.1:PORT/"
    std::string url() const;
    const std::string& error() const { return mError; }

protected:
    ServerProcess mProcess;
    std::string mError;
};

class RcloneServer : public LocalWebDavServer {
public:
    static bool available() { return ProgramAvailable("rclone"); }
    // `bwlimit` as rclone takes it ("100K"), empty for none.
    bool start(const std::string& folder, const std::string& user, const std::string& password,
               const std::string& logFolder, const std::string& bwlimit = {});
};

class ScriptedWebDavServer : public LocalWebDavServer {
public:
    static bool available() { return ProgramAvailable("python3"); }
    // Takes any user name with the password `password`.
    bool start(const std::string& password, const std::string& logFolder);
};

} // namespace webdavtest
