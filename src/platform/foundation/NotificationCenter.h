#pragma once
// Named notifications delivered synchronously to observers on the posting
// thread; postOnMainThread() carries one over to the main run loop.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <string>

namespace fnd {

struct Notification {
    std::string name;
    // The poster, compared by identity only. Must stay alive until delivered.
    const void* object = nullptr;
    // The payload: a number, a text, a dictionary of values, or null.
    Value userInfo;
};

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    using Callback = std::function<void(const Notification&)>;
    // An empty `name` observes every name; a null `object` every poster.
    [[nodiscard]] ObserverToken addObserver(std::string name, const void* object, Callback callback);

    void post(const Notification& notification) const;
    void post(std::string name, const void* object = nullptr, Value userInfo = {}) const;
    // Posts on the main thread; waits for delivery when `wait` is set (inline on the main thread).
    void postOnMainThread(Notification notification, bool wait) const;

private:
    struct Filter {
        std::string name;
        const void* object;
    };
    ObserverList<Filter, const Notification&> mObservers;
};

} // namespace fnd
