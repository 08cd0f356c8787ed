#pragma once
// The one folder that holds everything the program keeps: Documents/,
// Library/Preferences/ and tmp/. Chosen by `--home DIR`, else $ORVANTA_HOME,
// else $XDG_DATA_HOME/orvanta, else ~/.local/share/orvanta. Each folder is
// made the first time it is asked for. Callable from any thread.

#include <optional>
#include <string>

namespace fnd {

class Sandbox {
public:
    // Picks the home from the command line's `--home DIR` (or `--home=DIR`) and the environment.
    static void configure(int argc, const char* const* argv);
    // An explicit home (tests give each test its own); empty goes back to the environment's choice.
    static void setHome(const std::string& path);

    static std::string homePath();
    static std::string documentsPath();
    static std::string libraryPath();
    static std::string preferencesPath();
    static std::string tmpPath();

    // The home the environment alone would give, for `--home` absent.
    static std::string defaultHome();
};

} // namespace fnd
