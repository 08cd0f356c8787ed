// The song as the system shows it outside the window (title, length, elapsed
// time, rate, artwork).

#include "engine/MySynthEngine.h"

#include "engine/CueGlobals.h"
#include "engine/PlayerState.h"
#include "platform/media/NowPlayingInfo.h"
#include "songmodel/SongStore.h"
#include "songmodel/SongTime.h"

void MySynthEngine::publishNowPlaying(const std::string& title, bool atStart)
{
    const bool song = gPlayerState && IsSongStoreInitialized();
    const double duration = song ? TickToMilliseconds(gPlayerState->songEnd) / 1000.0 : 0.0;
    // The time the top bar shows, over the whole song whatever the loop; a
    // count-in is time before the song's start, not a part of it.
    const double elapsed = song && !atStart ? TickToSignedMilliseconds(ShownPositionTick()) / 1000.0 : 0.0;
    fnd::Value::Dictionary info;
    info[media::kNowPlayingTitle] = title;
    info[media::kNowPlayingPlaybackDuration] = duration;
    info[media::kNowPlayingElapsedPlaybackTime] = elapsed;
    info[media::kNowPlayingPlaybackRate] = isPlaying() ? 1.0 : 0.1;
    if (!mNowPlayingArtwork.isNull()) info[media::kNowPlayingArtwork] = mNowPlayingArtwork;
    media::NowPlayingInfoCenter::defaultCenter().setNowPlayingInfo(fnd::Value(std::move(info)));
}

void MySynthEngine::setNowPlayingInfo() { publishNowPlaying(mFilename, false); }

void MySynthEngine::setNowPlayingTitle(const std::string& title) { publishNowPlaying(title, true); }
