/*
 * Keeps each notification a centre delivers, with the thread it came on. The callback and the
 * readers share one mutex, and readers return copies, so a test may look while other threads post.
 */
#include "support/foundation/NotificationRecorder.h"

namespace fndtest {

NotificationRecorder::NotificationRecorder(std::string name, fnd::NotificationCenter& center)
{
    // mToken is declared last and so destroyed first, while the mutex and vector the callback uses
    // still exist.
    mToken = center.addObserver(std::move(name), nullptr, [this](const fnd::Notification& n) {
        std::lock_guard lock(mMutex);
        mReceived.push_back({n, std::this_thread::get_id()});
    });
}

std::vector<NotificationRecorder::Received> NotificationRecorder::received() const
{
    std::lock_guard lock(mMutex);
    return mReceived;
}

std::vector<std::string> NotificationRecorder::names() const
{
    std::lock_guard lock(mMutex);
    std::vector<std::string> names;
    for (const auto& r : mReceived) names.push_back(r.notification.name);
    return names;
}

size_t NotificationRecorder::count(const std::string& name) const
{
    std::lock_guard lock(mMutex);
    size_t n = 0;
    for (const auto& r : mReceived)
        if (name.empty() || r.notification.name == name) ++n;
    return n;
}

void NotificationRecorder::clear()
{
    std::lock_guard lock(mMutex);
    mReceived.clear();
}

} // namespace fndtest
