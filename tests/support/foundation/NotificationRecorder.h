#pragma once
// Records the notifications posted on a centre while it lives, in order, with
// the thread each arrived on.

#include "platform/foundation/NotificationCenter.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fndtest {

class NotificationRecorder {
public:
    struct Received {
        fnd::Notification notification;
        std::thread::id thread;
    };

    // An empty name records every notification.
    explicit NotificationRecorder(std::string name = "",
                                  fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter());

    std::vector<Received> received() const;
    std::vector<std::string> names() const;
    size_t count(const std::string& name = "") const;
    void clear();

private:
    mutable std::mutex mMutex;
    std::vector<Received> mReceived;
    fnd::ObserverToken mToken;
};

} // namespace fndtest
