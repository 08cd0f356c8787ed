#include "platform/foundation/Sandbox.h"

#include "platform/foundation/FileManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pwd.h>
#include <unistd.h>

namespace fnd {
namespace {

std::mutex gMutex;
std::string gHome;      // empty until chosen

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string UserHome()
{
    std::string home = Env("HOME");
    if (!home.empty()) return home;
    if (passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/tmp";
}

// Makes the folder when it is missing; a failure is printed once per call and
// left to the caller's own file operation to report to the user.
std::string Ensured(const std::string& path)
{
    FileError error;
    if (!FileManager::isDirectory(path) && !FileManager::createDirectory(path, true, &error))
        std::fprintf(stderr, "Sandbox: %s\n", error.message.c_str());
    return path;
}

std::string Home()
{
    std::lock_guard lock(gMutex);
    if (gHome.empty()) gHome = Sandbox::defaultHome();
    return gHome;
}

} // namespace

std::string Sandbox::defaultHome()
{
    if (std::string home = Env("ORVANTA_HOME"); !home.empty()) return home;
    if (std::string data = Env("XDG_DATA_HOME"); !data.empty()) return data + "/orvanta";
    return UserHome() + "/.local/share/orvanta";
}

void Sandbox::configure(int argc, const char* const* argv)
{
    // A relative home is taken from where the program was started, once, so a
    // later change of the working folder cannot move it.
    auto choose = [](std::string home) {
        if (home.empty()) return;
        if (home.front() != '/') {
            char cwd[4096];
            if (getcwd(cwd, sizeof cwd)) home = AppendingPathComponent(cwd, home);
        }
        setHome(home);
    };
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--home") == 0 && i + 1 < argc) return choose(argv[i + 1]);
        if (std::strncmp(argv[i], "--home=", 7) == 0) return choose(argv[i] + 7);
    }
}

void Sandbox::setHome(const std::string& path)
{
    std::lock_guard lock(gMutex);
    gHome = path;
    while (gHome.size() > 1 && gHome.back() == '/') gHome.pop_back();
}

std::string Sandbox::homePath() { return Ensured(Home()); }
std::string Sandbox::documentsPath() { return Ensured(Home() + "/Documents"); }
std::string Sandbox::libraryPath() { return Ensured(Home() + "/Library"); }
std::string Sandbox::preferencesPath() { return Ensured(Home() + "/Library/Preferences"); }
std::string Sandbox::tmpPath() { return Ensured(Home() + "/tmp"); }

} // namespace fnd
