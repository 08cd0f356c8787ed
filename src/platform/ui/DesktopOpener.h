#pragma once
// The desktop's opener and what it would open a file with. Programs are
// started from an argument vector, never through a shell, so a file name
// with quotes, spaces or "$(...)" reaches them as one intact argument.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// Starts `argv` (the program looked up on PATH) and returns at once; false,
// with one printed line, when it cannot start. `exited` runs on the main
// run loop once it has ended, with whether it exited with status 0.
bool SpawnDetached(const std::vector<std::string>& argv, std::function<void(bool succeeded)> exited = {});

// Runs `argv` to its end and returns what it wrote to its standard output;
// nullopt when it could not start, failed, or ran past `timeoutSeconds`
// (then it is killed with the processes it started).
std::optional<std::string> RunForOutput(const std::vector<std::string>& argv, double timeoutSeconds);

struct DesktopApplication {
    std::string id;    // its desktop entry ("org.example.Player.desktop")
    std::string name;  // as the entry names it, for menus
};
// The application the desktop opens the file with by default (what
// `xdg-open` would start); nullopt when its type has none.
std::optional<DesktopApplication> DefaultApplicationForFile(const std::string& absolutePath);

} // namespace ui
