#include "platform/foundation/LocalNotifications.h"

#include <cstdio>
#include <mutex>

namespace fnd {
namespace {

std::mutex gMutex;
std::vector<std::string> gPresented;

} // namespace

void LocalNotifications::presentNow(const std::string& body)
{
    {
        std::lock_guard lock(gMutex);
        gPresented.push_back(body);
    }
    std::printf("notification: %s\n", body.c_str());
    std::fflush(stdout);
}

void LocalNotifications::cancelAll()
{
    std::lock_guard lock(gMutex);
    gPresented.clear();
}

std::vector<std::string> LocalNotifications::presented()
{
    std::lock_guard lock(gMutex);
    return gPresented;
}

} // namespace fnd
