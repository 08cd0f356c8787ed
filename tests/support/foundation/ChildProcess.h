#pragma once
// Programs the tests start beside themselves (daemons, X servers, the program
// under test): argument vectors looked up in PATH, never a shell.

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace fndtest {

struct SpawnOptions {
    // Over this process's environment: "NAME=value" sets one ("NAME=" empties
    // it), a bare "NAME" removes it.
    std::vector<std::string> environment{};
    // The file its standard output is written to (made anew); empty: the
    // output stays this process's, unless `descriptors` give it one.
    std::string logPath{};
    // The file its standard error is written to (made anew); empty: it joins the output.
    std::string errorLogPath{};
    // Descriptors of ours that become its own, {ours, its}: a pipe's end as its
    // standard input or output, a descriptor 3 it reports on.
    std::vector<std::pair<int, int>> descriptors{};
};

// Whether PATH has an executable of that name.
bool ProgramOnPath(const std::string& name);

// Its pid, or -1 when it could not be started.
pid_t Spawn(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// Ends a started program (waking it first, should it be held still) and waits
// for it; killed when it outlasts the request by seconds. `pid` is -1 after.
void StopChild(pid_t& pid);

} // namespace fndtest
