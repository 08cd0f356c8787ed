/*
 * Matches a posted notification against the name and poster filters in mObservers and runs the
 * matching callbacks on the calling thread. The three-argument post() builds a Notification and
 * hands it on; postOnMainThread() wraps one in a closure that posts it there.
 */
#include "platform/foundation/NotificationCenter.h"

#include "platform/foundation/DispatchQueue.h"

namespace fnd {

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

ObserverToken NotificationCenter::addObserver(std::string name, const void* object, Callback callback)
{
    return mObservers.add(Filter{std::move(name), object}, std::move(callback));
}

void NotificationCenter::post(const Notification& notification) const
{
    mObservers.notify(
        [&](const Filter& filter) {
            return (filter.name.empty() || filter.name == notification.name) &&
                   (!filter.object || filter.object == notification.object);
        },
        notification);
}

void NotificationCenter::post(std::string name, const void* object, Value userInfo) const
{
    post(Notification{std::move(name), object, std::move(userInfo)});
}

void NotificationCenter::postOnMainThread(Notification notification, bool wait) const
{
    // The closure owns the notification but holds `this` and `object` as bare pointers, so without
    // `wait` both must outlive the call.
    PerformOnMainThread([this, notification = std::move(notification)] { post(notification); }, wait);
}

} // namespace fnd
