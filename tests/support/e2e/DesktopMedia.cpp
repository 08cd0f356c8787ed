/*
 * Polls playerctl until it prints exactly the wanted text or the time runs out; the title check is
 * the same wait with a fixed query.
 */
#include "support/e2e/DesktopMedia.h"

#include "support/foundation/PrivateSessionBus.h"

#include <chrono>
#include <thread>

namespace e2e {

std::string AwaitPlayerctl(const std::vector<std::string>& args, const std::string& wanted, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string answer;
    // Asks at least once, even when given zero seconds.
    do {
        answer = fndtest::Playerctl(args).output;
        if (answer == wanted) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return answer;
}

bool LoadedTitleIs(const std::string& title, double seconds)
{
    // The wait also returns on a timeout, so the answer is compared again here.
    return AwaitPlayerctl({"metadata", "--format", "{{xesam:title}}"}, title, seconds) == title;
}

} // namespace e2e
