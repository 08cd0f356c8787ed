#pragma once
// What the system shows about the song being played (lock screen, desktop
// media bridge): one dictionary that the player replaces as a whole.
// Observers hear every replacement on the setting thread.

#include "platform/foundation/ObserverList.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <mutex>

namespace media {

// Keys of the information dictionary.
inline constexpr const char* kNowPlayingTitle = "title";
inline constexpr const char* kNowPlayingPlaybackDuration = "playbackDuration";       // seconds (real)
inline constexpr const char* kNowPlayingElapsedPlaybackTime = "elapsedPlaybackTime"; // seconds (real)
inline constexpr const char* kNowPlayingPlaybackRate = "playbackRate";               // real
inline constexpr const char* kNowPlayingArtwork = "artwork";                         // PNG bytes (data)

class NowPlayingInfoCenter {
public:
    static NowPlayingInfoCenter& defaultCenter();

    // A dictionary, or null for nothing playing.
    void setNowPlayingInfo(fnd::Value info);
    fnd::Value nowPlayingInfo() const;

    using Callback = std::function<void(const fnd::Value& info)>;
    [[nodiscard]] fnd::ObserverToken addObserver(Callback callback);

private:
    struct NoFilter {};
    mutable std::mutex mMutex;
    fnd::Value mInfo;
    fnd::ObserverList<NoFilter, const fnd::Value&> mObservers;
};

} // namespace media
