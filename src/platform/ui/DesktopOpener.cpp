/*
 * Starts desktop programs without a shell and asks xdg-mime which application opens a file. One
 * path starts a child and hears of its end through the main run loop; the other blocks the caller,
 * gathers the child's output and enforces a deadline. The default application comes from two such
 * blocking queries, file to type and type to desktop entry, followed by a search for the entry's
 * readable name. Failure at any of these steps gives nullopt.
 */
#include "platform/ui/DesktopOpener.h"

#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ui {

namespace {

// What a query may print before the rest is ignored (a type or an entry name is a line).
constexpr size_t kMaxOutputBytes = 64 * 1024;
// How long the desktop's type and default lookups may take each.
constexpr double kLookupSeconds = 5;

// The pointers borrow from the strings of `argv`, which must stay alive and unchanged until the
// spawn call returns. The closing null marks the end of the list for the new program.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

// A child ended by a signal counts as failed, since it has no exit status of its own.
bool Succeeded(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// Reaps the child when it ends and tells `exited`, on the main loop: through
// a process descriptor where the kernel has them, else by looking now and then.
void WatchChild(pid_t pid, std::function<void(bool)> exited)
{
    int fd = -1;
#ifdef SYS_pidfd_open
    // The descriptor turns readable when the process ends. On a kernel without the call the result
    // is -1 and the timer below takes over.
    fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    auto& loop = fnd::RunLoop::main();
    if (fd >= 0) {
        // The callback has to remove its own source, but the id is known only after adding it, so
        // both share this cell.
        auto id = std::make_shared<fnd::RunLoop::SourceId>(0);
        *id = loop.addFdSource(fd, POLLIN, [pid, fd, id, exited](short) {
            int status = 0;
            pid_t r = waitpid(pid, &status, WNOHANG);
            // Zero means the child is still running, so the source stays. A negative result ends
            // the watch too and is reported as failure.
            if (r == 0) return;
            fnd::RunLoop::main().removeFdSource(*id);
            close(fd);
            if (exited) exited(r == pid && Succeeded(status));
        });
        return;
    }
    // Without a descriptor the child is polled four times a second, so its end may be noticed
    // about a quarter of a second late.
    loop.scheduleTimer(0.25, true, [pid, exited](fnd::Timer& t) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == 0) return;
        t.invalidate();
        if (exited) exited(r == pid && Succeeded(status));
    });
}

std::string FirstLine(const std::string& text)
{
    // Leading blank lines are skipped as well as spaces: "\n text/plain \n" gives "text/plain",
    // and text of nothing but white space gives an empty string.
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = text.find_first_of("\r\n", b);
    std::string line = text.substr(b, e == std::string::npos ? std::string::npos : e - b);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    return line;
}

// The Name of a desktop entry found where the desktop looks for them.
std::optional<std::string> DesktopEntryName(const std::string& id)
{
    // The id becomes part of a path below, so one that could lead out of the applications
    // directory is refused.
    if (id.empty() || id.find('/') != std::string::npos || id.find("..") != std::string::npos) return std::nullopt;
    // The user's own directory comes first, so an entry there wins over a system one with the same
    // id.
    std::vector<std::string> dirs;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    if (dataHome && *dataHome) dirs.push_back(dataHome);
    else if (home && *home) dirs.push_back(std::string(home) + "/.local/share");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    // Empty elements of the colon list are skipped: "/a::/b" gives "/a" and "/b". Stepping past
    // the last end makes `b` exceed the size and stops the loop.
    for (size_t b = 0; b <= list.size();) {
        size_t e = list.find(':', b);
        if (e == std::string::npos) e = list.size();
        if (e > b) dirs.push_back(list.substr(b, e - b));
        b = e + 1;
    }
    // "vendor-app.desktop" may also stand as "vendor/app.desktop".
    std::string nested = id;
    if (auto dash = nested.find('-'); dash != std::string::npos) nested[dash] = '/';
    for (auto& d : dirs)
        for (auto& name : {id, nested}) {
            std::ifstream in(d + "/applications/" + name);
            if (!in) continue;
            std::string line;
            bool inEntry = false;
            while (std::getline(in, line)) {
                // Other groups, such as those for extra actions, have Name lines of their own, so
                // only the main group counts. A translated "Name[de]=" does not match the prefix.
                if (!line.empty() && line[0] == '[') inEntry = line == "[Desktop Entry]";
                else if (inEntry && line.rfind("Name=", 0) == 0) return line.substr(5);
            }
            // The entry exists but gives no name, so its id serves as the name and the search
            // stops here.
            return id;
        }
    return std::nullopt;
}

} // namespace

bool SpawnDetached(const std::vector<std::string>& argv, std::function<void(bool)> exited)
{
    if (argv.empty()) return false;
    auto args = ArgvOf(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of taking input from this program's terminal.
    // Its output and error streams are inherited.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The spawn call returns its error number rather than setting errno, hence strerror(rc) below.
    // `exited` is not called when the start fails.
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::printf("SpawnDetached()  %s: %s\n", args[0], std::strerror(rc));
        return false;
    }
    WatchChild(pid, std::move(exited));
    return true;
}

std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, double timeoutSeconds)
{
    if (argv.empty()) return std::nullopt;
    int out[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the copy made on
    // descriptor 1 does not carry the flag.
    if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
    auto args = ArgvOf(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Its own process group, so that a timeout ends what it started too.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // While the parent held a write end, the read below would never see end of file.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        std::printf("RunForOutput()  %s: %s\n", args[0], std::strerror(rc));
        return std::nullopt;
    }
    // Real time: a test's virtual clock does not make a program finish sooner.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    auto msLeft = [&] {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Clamped at zero because poll takes a negative timeout as waiting forever.
        return static_cast<int>(std::max<int64_t>(0, left.count()));
    };
    std::string text;
    bool timedOut = false;
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        int n = poll(&p, 1, msLeft());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            timedOut = n == 0;
            break;
        }
        char buf[4096];
        ssize_t got = read(out[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Reading goes on past the limit so the child does not block on a full pipe. The size is
        // tested before a block is added, so the text may exceed the limit by less than one block.
        if (text.size() < kMaxOutputBytes) text.append(buf, static_cast<size_t>(got));
    }
    close(out[0]);
    int status = 0;
    // A child can close its output and keep running, so its exit is awaited separately, looking
    // every 2 ms until the same deadline.
    for (;;) {
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return std::nullopt;
        if (timedOut || msLeft() == 0) {
            // The negative pid addresses the whole process group, whose number is the child's pid.
            // The wait after it then reaps the child.
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            std::printf("RunForOutput()  %s: no answer within %.0f s\n", args[0], timeoutSeconds);
            return std::nullopt;
        }
        usleep(2000);
    }
    if (!Succeeded(status)) return std::nullopt;
    return text;
}

// Blocks the calling thread through both queries, each with its own time limit.
std::optional<DesktopApplication> DefaultApplicationForFile(const std::string& absolutePath)
{
    // A path that is not absolute could be read as an option.
    if (absolutePath.empty() || absolutePath[0] != '/') return std::nullopt;
    auto type = RunForOutput({"xdg-mime", "query", "filetype", absolutePath}, kLookupSeconds);
    if (!type) return std::nullopt;
    std::string mime = FirstLine(*type);
    // Parameters are cut off: "text/html; charset=utf-8" becomes "text/html". Without a separator
    // the whole line stays.
    mime = mime.substr(0, mime.find_first_of("; \t"));
    if (mime.empty() || mime.find('/') == std::string::npos) return std::nullopt;
    auto entry = RunForOutput({"xdg-mime", "query", "default", mime}, kLookupSeconds);
    if (!entry) return std::nullopt;
    std::string id = FirstLine(*entry);
    // The answer may be a list, of which the first entry counts. An empty answer leaves an empty
    // id, which the name lookup refuses.
    id = id.substr(0, id.find(';'));
    auto name = DesktopEntryName(id);
    if (!name) return std::nullopt;
    return DesktopApplication{id, *name};
}

} // namespace ui
