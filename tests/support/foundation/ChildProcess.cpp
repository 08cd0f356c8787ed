/*
 * Looks up, starts and ends the programs a test runs beside itself. Spawn builds the child's
 * environment and descriptors and returns a pid that the caller then answers for: StopChild takes
 * it by reference, reaps the process and sets it to -1, so a second call does nothing.
 */
#include "support/foundation/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace fndtest {
namespace {

std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        const size_t eq = change.find('=');
        const std::string prefix = change.substr(0, eq) + "=";
        // The = is part of the prefix, so changing PATH leaves PATHEXT alone. A bare name has no =
        // and is taken whole, which removes the entry without adding one.
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(prefix); });
        if (eq != std::string::npos) env.push_back(change);
    }
    return env;
}

} // namespace

bool ProgramOnPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options)
{
    if (argv.empty()) return -1;
    std::vector<std::string> env = ChangedEnvironment(options.environment);
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order added: a log opened on standard output replaces a descriptor
    // given here, and standard error without a log copies whatever standard output has become by
    // then.
    for (const auto& [ours, its] : options.descriptors) posix_spawn_file_actions_adddup2(&actions, ours, its);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC;
    if (!options.logPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.logPath.c_str(), kFlags, 0600);
    if (!options.errorLogPath.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, options.errorLogPath.c_str(), kFlags, 0600);
    else
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void StopChild(pid_t& pid)
{
    // kill with 0 or -1 would signal a whole process group or nearly every process of the user.
    if (pid <= 0) return;
    kill(pid, SIGCONT);   // one held still would not see the SIGTERM
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // 0 means still running; -1, as for a child already reaped, ends the loop too.
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid = -1;
}

} // namespace fndtest
