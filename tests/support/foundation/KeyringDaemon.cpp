#include "support/foundation/KeyringDaemon.h"

#include "platform/foundation/FileManager.h"
#include "support/foundation/PrivateSessionBus.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace fndtest {
namespace {

constexpr const char* kKeyringPassword = "keyring of the test";

bool ServiceAnswers()
{
    const ClientResult r = RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                                      "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                                      "string:org.freedesktop.secrets"}, 5);
    return r.exitCode == 0 && r.output.find("boolean true") != std::string::npos;
}

} // namespace

KeyringDaemon::KeyringDaemon(Keyring keyring)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/orvanta-keyring-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        mError = "mkdtemp failed";
        return;
    }
    mFolder = pattern;
    for (const char* sub : {"/home", "/data", "/config", "/run"}) mkdir((mFolder + sub).c_str(), 0700);
    // Everything it keeps and every socket it makes stays in the folder.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (name != "HOME" && name.rfind("XDG_", 0) != 0 && name != "GNOME_KEYRING_CONTROL") env.push_back(entry);
    }
    env.push_back("HOME=" + mFolder + "/home");
    env.push_back("XDG_DATA_HOME=" + mFolder + "/data");
    env.push_back("XDG_CONFIG_HOME=" + mFolder + "/config");
    env.push_back("XDG_RUNTIME_DIR=" + mFolder + "/run");
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        mError = "pipe failed";
        return;
    }
    const std::string log = mFolder + "/daemon.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* unlocked[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets", nullptr};
    const char* bare[] = {"gnome-keyring-daemon", "--foreground", "--components=secrets", nullptr};
    const char** argv = keyring == Keyring::Unlocked ? unlocked : bare;
    const int r = posix_spawnp(&mPid, argv[0], &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    if (r != 0) {
        close(in[1]);
        mPid = -1;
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
            std::ifstream said(log);
            mError = "gnome-keyring-daemon did not come up: " + std::string(std::istreambuf_iterator<char>(said), {});
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

KeyringDaemon::~KeyringDaemon()
{
    if (mPid > 0) {
        kill(mPid, SIGCONT);
        kill(mPid, SIGTERM);
        waitpid(mPid, nullptr, 0);
    }
    if (!mFolder.empty()) fnd::FileManager::removeItem(mFolder, nullptr);
}

bool KeyringDaemon::lock()
{
    const ClientResult r = RunClient({"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets",
                                      "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                                      "array:objpath:/org/freedesktop/secrets/collection/login"});
    return r.exitCode == 0;
}

void KeyringDaemon::pause()
{
    if (mPid > 0) kill(mPid, SIGSTOP);
}

void KeyringDaemon::resume()
{
    if (mPid > 0) kill(mPid, SIGCONT);
}

} // namespace fndtest
