#pragma once
// The output volume the user sets for the whole program (the system volume
// slider), 0..1. Without a sound-server bridge it is the program's own value;
// observers hear every change on the setting thread.

#include "platform/foundation/ObserverList.h"

#include <functional>
#include <mutex>

namespace media {

class SystemVolume {
public:
    static SystemVolume& shared();

    float volume() const;
    // Held to 0..1; a value that is not a number is ignored.
    void setVolume(float volume);

    using Callback = std::function<void(float volume)>;
    [[nodiscard]] fnd::ObserverToken addObserver(Callback callback);

private:
    struct NoFilter {};
    mutable std::mutex mMutex;
    float mVolume = 1.0f;
    fnd::ObserverList<NoFilter, float> mObservers;
};

} // namespace media
