/*
 * Runs xmllint as a child process with its output sent to a log beside the file, waits for it, and
 * turns the exit status and the log into one answer. The log is read only after the child has
 * ended, then deleted.
 */
#include "support/foundation/XmlLint.h"

#include "support/foundation/ChildProcess.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fndtest {

std::optional<std::string> XmlLintComplaint(const std::string& path)
{
    if (!ProgramOnPath("xmllint")) return "xmllint is not installed (scripts/install-deps)";
    const std::string log = path + ".xmllint";
    // No DTD is fetched or checked: only whether the file is XML at all.
    pid_t pid = Spawn({"xmllint", "--noout", "--nonet", path}, SpawnOptions{{}, log, {}, {}});
    if (pid < 0) return "xmllint could not be started";
    int status = 0;
    pid_t ended;
    // A signal can interrupt the wait without the child having ended, so EINTR alone repeats it.
    while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {}
    if (ended < 0) return "xmllint could not be waited for";
    std::ifstream in(log);
    std::stringstream said;
    said << in.rdbuf();
    std::remove(log.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    // A child that failed silently still yields a text, so a complaint is never empty.
    return said.str().empty() ? std::string("xmllint refused the file") : said.str();
}

} // namespace fndtest
