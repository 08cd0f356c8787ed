#pragma once
// The program as the desktop's media client sees it (playerctl over MPRIS on
// the test's private session bus).

#include <string>
#include <vector>

namespace e2e {

// playerctl's answer once it is `wanted` (or after `seconds`); the last answer.
std::string AwaitPlayerctl(const std::vector<std::string>& args, const std::string& wanted, double seconds = 5);

// Whether the loaded song's title becomes `title` within `seconds`.
bool LoadedTitleIs(const std::string& title, double seconds = 10);

} // namespace e2e
