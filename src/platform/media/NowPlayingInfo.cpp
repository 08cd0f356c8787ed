/*
 * Holds one information value behind a mutex and hands each replacement to the observers; the
 * stored value answers later readers.
 */
#include "platform/media/NowPlayingInfo.h"

namespace media {

NowPlayingInfoCenter& NowPlayingInfoCenter::defaultCenter()
{
    static NowPlayingInfoCenter center;
    return center;
}

void NowPlayingInfoCenter::setNowPlayingInfo(fnd::Value info)
{
    {
        std::lock_guard lock(mMutex);
        mInfo = info;
    }
    // Runs after the lock is released, so an observer can call nowPlayingInfo() without
    // deadlocking.
    mObservers.notify([](const NoFilter&) { return true; }, info);
}

fnd::Value NowPlayingInfoCenter::nowPlayingInfo() const
{
    std::lock_guard lock(mMutex);
    return mInfo;
}

fnd::ObserverToken NowPlayingInfoCenter::addObserver(Callback callback)
{
    return mObservers.add(NoFilter{}, std::move(callback));
}

} // namespace media
