/*
 * Runs a gnome-keyring-daemon for the length of a test, with its home and XDG folders in a
 * temporary folder. The constructor starts it, feeds it the password and polls the bus until the
 * service name has an owner; a step that fails leaves its reason in mError. The session bus
 * address has to be in the environment beforehand, as the daemon and the dbus-send clients inherit
 * it from there.
 */
#include "support/foundation/KeyringDaemon.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/FileManager.h"
#include "support/foundation/ChildProcess.h"
#include "support/foundation/PrivateSessionBus.h"
#include "support/foundation/TemporaryFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace fndtest {
namespace {

constexpr const char* kKeyringPassword = "keyring of the test";

bool ServiceAnswers()
{
    // The bus itself is asked whether the name has an owner, so the question neither starts the
    // service nor waits on it.
    const ClientResult r = RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                      "string:org.freedesktop.secrets"}, 5);
    return r.exitCode == 0 && r.output.find("boolean true") != std::string::npos;
}

} // namespace

KeyringDaemon::KeyringDaemon(Keyring keyring)
{
    mFolder = MakeTemporaryFolder("orvanta-keyring", &mError);
    if (mFolder.empty()) return;
    for (const char* sub : {"/home", "/data", "/config", "/run"}) mkdir((mFolder + sub).c_str(), 0700);
    // Everything it keeps and every socket it makes stays in the folder.
    std::vector<std::string> environment{"GNOME_KEYRING_CONTROL"};
    for (char** e = environ; *e; ++e)
        if (const std::string_view entry = *e; entry.starts_with("XDG_"))
            environment.emplace_back(entry.substr(0, entry.find('=')));
    // These follow the bare names because Spawn applies changes in order; removals coming later
    // would take them out again.
    environment.insert(environment.end(), {"HOME=" + mFolder + "/home", "XDG_DATA_HOME=" + mFolder + "/data",
                                           "XDG_CONFIG_HOME=" + mFolder + "/config",
                                           "XDG_RUNTIME_DIR=" + mFolder + "/run"});

    int in[2];
    // Close-on-exec keeps the write end out of the daemon, which would otherwise hold its own
    // input open and never see it end.
    if (pipe2(in, O_CLOEXEC) != 0) {
        mError = "pipe failed";
        return;
    }
    const std::string log = mFolder + "/daemon.log";
    std::vector<std::string> argv{"gnome-keyring-daemon", "--foreground", "--components=secrets"};
    if (keyring == Keyring::Unlocked) argv.insert(argv.begin() + 2, "--unlock");
    mPid = Spawn(argv, {.environment = environment, .logPath = log, .descriptors = {{in[0], STDIN_FILENO}}});
    close(in[0]);
    if (mPid < 0) {
        close(in[1]);
        mError = "cannot start gnome-keyring-daemon (is the gnome-keyring package installed?)";
        return;
    }
    // The keyring's password on its standard input, as a log-in hands it over.
    [[maybe_unused]] ssize_t written = write(in[1], kKeyringPassword, std::strlen(kKeyringPassword));
    close(in[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ServiceAnswers()) {
        const bool ended = waitpid(mPid, nullptr, WNOHANG) == mPid;
        // Reaped, its pid may be another process's by the time this one goes.
        if (ended) mPid = -1;
        if (ended || std::chrono::steady_clock::now() > deadline) {
            std::string said;
            fnd::ReadWholeFile(log, said);
            mError = "gnome-keyring-daemon did not come up: " + said;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

KeyringDaemon::~KeyringDaemon()
{
    // Stopped before its folder is removed, since its files and sockets are in there; StopChild
    // also wakes a paused daemon.
    StopChild(mPid);
    if (!mFolder.empty()) fnd::FileManager::removeItem(mFolder, nullptr);
}

bool KeyringDaemon::lock()
{
    const ClientResult r = RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                      "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                      "array:objpath:/org/freedesktop/secrets/collection/login"});
    // dbus-send waits for the reply and exits non-zero on an error, so true means the service
    // accepted the call.
    return r.exitCode == 0;
}

void KeyringDaemon::pause()
{
    // After a failed start mPid is -1, which kill would take as nearly every process.
    if (mPid > 0) kill(mPid, SIGSTOP);
}

void KeyringDaemon::resume()
{
    if (mPid > 0) kill(mPid, SIGCONT);
}

} // namespace fndtest
