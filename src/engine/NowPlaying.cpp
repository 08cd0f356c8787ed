// The song as the system shows it outside the window (title, length, elapsed
// time, rate, artwork).

#include "engine/MySynthEngine.h"

#include "engine/PlayerState.h"
#include "platform/media/NowPlayingInfo.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

void MySynthEngine::publishNowPlaying(const std::string& title, double fraction)
{
    const double duration = gPlayerState && IsSongStoreInitialized() ? TickToMilliseconds(gPlayerState->songEnd) / 1000.0 : 0.0;
    fnd::Value::Dictionary info;
    info[media::kNowPlayingTitle] = title;
    info[media::kNowPlayingPlaybackDuration] = duration;
    info[media::kNowPlayingElapsedPlaybackTime] = fraction * duration;
    info[media::kNowPlayingPlaybackRate] = isPlaying() ? 1.0 : 0.1;
    if (!mNowPlayingArtwork.isNull()) info[media::kNowPlayingArtwork] = mNowPlayingArtwork;
    media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(fnd::Value(std::move(info)));
}

void MySynthEngine::setNowPlayingInfoWithPosition(double fraction) { publishNowPlaying(mFilename, fraction); }

void MySynthEngine::setNowPlayingTitle(const std::string& title) { publishNowPlaying(title, 0.0); }
