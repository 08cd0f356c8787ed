#pragma once
// The output volume the user sets for the whole program (the volume slider
// and the desktop's media controls), 0..1. It is the stream volume of our
// audio output: the output applies a gain of volume cubed, the curve of
// desktop volume controls, so that the slider's middle sounds half as loud
// rather than barely quieter. The MIDI destination's master volume is not
// this; it is sent as a MIDI message by whoever drives that output.
// Observers hear every change on the setting thread.

#include "platform/foundation/ObserverList.h"

#include <functional>
#include <mutex>

namespace media {

class SystemVolume {
public:
    static SystemVolume& shared();

    float volume() const;
    // Held to 0..1; a value that is not a number is ignored. Takes effect in
    // what plays within one audio buffer, gliding across it.
    void setVolume(float volume);

    // The linear gain the output applies for `volume`.
    static float GainForVolume(float volume) { return volume * volume * volume; }

    using Callback = std::function<void(float volume)>;
    [[nodiscard]] fnd::ObserverToken addObserver(Callback callback);

private:
    struct NoFilter {};
    mutable std::mutex mMutex;
    float mVolume = 1.0f;
    fnd::ObserverList<NoFilter, float> mObservers;
};

} // namespace media
