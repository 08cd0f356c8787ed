/*
 * Brings up an ibus daemon for one display and makes it use one engine, or records why it could
 * not. The constructor looks up the tools, spawns the daemon, waits for its address and then
 * chooses the engine; each step needs the one before it, and the first that fails returns with
 * mReady still false. The destructor stops the daemon however far the constructor came.
 */
#include "support/e2e/InputMethod.h"

#include "platform/foundation/AtomicFile.h"
#include "support/foundation/ChildProcess.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

namespace e2e {

namespace {

namespace fs = std::filesystem;

template <typename Done>
bool Within(double seconds, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // done() runs once more even when it has just held, so it must bear repeating; a condition met
    // during the last sleep still counts.
    return done();
}

// The address the daemon writes into the one file of its bus folder once it listens.
std::optional<std::string> DaemonAddress(const fs::path& busFolder)
{
    // With an error code, a folder that does not exist yet is an empty walk instead of an
    // exception, and the caller polls again.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(busFolder, error)) {
        std::string text;
        if (!fnd::ReadWholeFile(entry.path().string(), text)) continue;
        const size_t at = text.find("\nIBUS_ADDRESS=");
        if (at == std::string::npos) continue;
        // 14 is the length of the searched text, its leading newline included; that newline ties
        // the match to the start of a line.
        const size_t start = at + 14, end = text.find('\n', start);
        if (end != std::string::npos) return text.substr(start, end - start);  // else not yet written whole
    }
    return std::nullopt;
}

} // namespace

InputMethod::InputMethod(DesktopSession& desktop, const std::string& engine)
{
    for (const char* tool : {"ibus-daemon", "ibus"})
        if (!fndtest::ProgramOnPath(tool)) {
            mWhyNotReady = std::string(tool) + " is not installed (scripts/install-deps installs it)";
            return;
        }
    const fs::path folder = fs::path(desktop.folder()) / "input-method";
    mConfig = (folder / "config").string();
    const std::vector<std::string> environment{"XDG_CONFIG_HOME=" + mConfig, "XDG_CACHE_HOME=" + (folder / "cache").string(),
                                               "GSETTINGS_BACKEND=memory", "DISPLAY=" + desktop.display()};
    mDaemon = fndtest::Spawn({"ibus-daemon", "--panel=disable"},
                             {.environment = environment, .logPath = (folder.parent_path() / "ibus.log").string()});
    std::optional<std::string> address;
    if (mDaemon <= 0 || !Within(10, [&] { return (address = DaemonAddress(fs::path(mConfig) / "ibus/bus")).has_value(); })) {
        mWhyNotReady = "ibus-daemon did not start (ibus.log in the session's folder)";
        return;
    }
    // The engine is taken once the daemon has loaded its components.
    auto ibus = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), {"env", "IBUS_ADDRESS=" + *address, "ibus"});
        return desktop.run(argv, 5);
    };
    auto chosen = [&] {
        // The result of choosing is ignored: only the engine ibus then reports decides, compared
        // as a prefix because more text, such as a newline, may follow the name.
        ibus({"engine", engine});
        const auto now = ibus({"engine"});
        return now && now->rfind(engine, 0) == 0;
    };
    if (!Within(10, chosen)) {
        mWhyNotReady = "ibus has no engine " + engine + " (its package is not installed)";
        return;
    }
    mReady = true;
}

InputMethod::~InputMethod()
{
    if (mDaemon > 0) fndtest::StopChild(mDaemon);
}

} // namespace e2e
