/*
 * Stores the program's volume and passes its cubed gain to the audio output, then tells the
 * observers outside the lock.
 */
#include "platform/media/SystemVolume.h"

#include "platform/audio/AudioOutput.h"

#include <algorithm>
#include <cmath>

namespace media {

SystemVolume& SystemVolume::shared()
{
    static SystemVolume volume;
    return volume;
}

float SystemVolume::volume() const
{
    std::lock_guard lock(mMutex);
    return mVolume;
}

void SystemVolume::setVolume(float volume)
{
    // clamp would let NaN through, since both its comparisons come out false.
    if (std::isnan(volume)) return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    {
        std::lock_guard lock(mMutex);
        mVolume = volume;
        // Under the lock, so racing setters cannot leave the gain and mVolume apart; 0.5 gives
        // 0.125.
        audio::SetStreamGain(GainForVolume(volume));
    }
    mObservers.notify([](const NoFilter&) { return true; }, volume);
}

fnd::ObserverToken SystemVolume::addObserver(Callback callback)
{
    return mObservers.add(NoFilter{}, std::move(callback));
}

} // namespace media
