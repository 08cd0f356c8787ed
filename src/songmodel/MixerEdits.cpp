#include "songmodel/MixerEdits.h"

#include "engine/Requests.h"
#include "songmodel/EventChain.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"
#include "songmodel/TrackInsertion.h"

#include <algorithm>

namespace {

constexpr int kAnyChannel = 16;
constexpr uint8_t kVolume = 7;
constexpr uint8_t kExpression = 11;

TrackHeader& Track(int t) { return gSongStore->slots[0].tracks[t]; }

// A track that holds no event (one a file keeps for its name) never takes
// the change of a channel it does not play.
bool IsUsed(const TrackHeader& track) { return HoldsEvents(track); }

bool IsVolumeOf(const EventCell* cell, uint8_t channel)
{
    return cell->status == (0xB0 | channel) && cell->data1 == kVolume;
}

// The tick of the track's last note event; -1 when it has none.
int32_t LastNoteTick(const TrackHeader& track)
{
    int32_t last = -1;
    for (EventCell* cell = track.first; !IsEndCell(cell); cell = NextEvent(cell))
        if (cell->status >= 0x80 && cell->status <= 0x9F) last = cell->tick;
    return last;
}

// The first time a channel's volume fader moves, the song's own volume
// changes before its last note become expression, scaled to their loudest.
void ConvertChannelVolumeOnce(uint8_t channel)
{
    if (gVolumeConvertedToExpression[channel]) return;
    const int32_t setupEnd = gChannelSetupEndTick[channel];
    for (int t = 0; t < kSyncTrack; ++t) {
        TrackHeader& track = Track(t);
        if (!IsUsed(track) || (track.channel != channel && track.channel != kAnyChannel)) continue;
        const int32_t lastNote = LastNoteTick(track);
        if (lastNote < 0) continue;
        int count = 0;
        for (EventCell* cell = track.first; !IsEndCell(cell) && cell->tick <= setupEnd; cell = NextEvent(cell)) {
            if (!IsVolumeOf(cell, channel) || cell->tick >= lastNote) continue;
            ++count;
            gChannelMaxVolume[channel] = std::max<int16_t>(gChannelMaxVolume[channel], cell->data2);
        }
        if (count > 1) ConvertVolumeToExpression(t, channel, gChannelMaxVolume[channel], track.channel == kAnyChannel);
    }
    gVolumeConvertedToExpression[channel] = 1;
}

// Rewrites the track's events of the change up to the set-up end; true when
// it found one.
bool RewriteSetupEvents(TrackHeader& track, uint8_t status, uint8_t number, uint8_t value)
{
    const bool program = (status & 0xF0) == 0xC0;
    const int32_t setupEnd = gChannelSetupEndTick[status & 0x0F];
    bool changed = false;
    for (EventCell* cell = track.first; !IsEndCell(cell) && cell->tick <= setupEnd; cell = NextEvent(cell)) {
        if (cell->status != status) continue;
        if (program) {
            cell->data1 = number;
            changed = true;
        } else if (cell->data1 == number) {
            cell->data2 = value;
            changed = true;
        }
    }
    return changed;
}

} // namespace

void ConvertVolumeToExpression(int track, uint8_t channel, int maximum, bool anyChannelTrack)
{
    if (maximum == 0) return;
    const int32_t setupEnd = gChannelSetupEndTick[channel];
    for (EventCell* cell = Track(track).first; !IsEndCell(cell) && cell->tick <= setupEnd; cell = NextEvent(cell)) {
        if ((cell->status & 0xF0) != 0xB0 || cell->data1 != kVolume) continue;
        if (anyChannelTrack && (cell->status & 0x0F) != channel) continue;
        cell->data2 = uint8_t(std::min(cell->data2 * 127 / maximum, 127));
        cell->data1 = kExpression;
    }
}

void WriteMixerChangeToSong(uint8_t kind, uint8_t channel, uint8_t number, uint8_t value)
{
    channel &= 0x0F;
    // Also on a channel the song leaves unused, which the song cannot keep:
    // the click's volume there is then the user's.
    if (kind == 0xB0 && number == kVolume) gChannelVolumeSetByUser[channel] = 1;
    if (!gChannelUsed[channel]) return;
    // Even the in-place rewrites wait for the sequencer's pass in progress:
    // it reads these cells, and a pass lasts well under the 2 ms it plays.
    const int wasRunning = SuspendPlayback();
    if (kind == 0xB0 && number == kVolume) ConvertChannelVolumeOnce(channel);

    const uint8_t status = uint8_t(kind | channel);
    const NewTrackEvent change{kind, channel, number, kind == 0xC0 ? uint8_t(0) : value};
    // The channel's own tracks first, then the tracks of several channels;
    // the first track that has nothing to rewrite while nothing was written
    // yet gets the change inserted.
    bool done = false;
    int insertedInto = -1;
    for (const int owner : {int(channel), kAnyChannel}) {
        for (int t = 0; t < kSyncTrack; ++t) {
            TrackHeader& track = Track(t);
            if (!IsUsed(track) || track.channel != owner) continue;
            if (RewriteSetupEvents(track, status, number, value)) done = true;
            if (!done) {
                if (!InsertNewEventsWhileSuspended(t, {change})) return; // playback stays stopped
                insertedInto = t;
                done = true;
            }
        }
    }
    ResumeAfterEdit(wasRunning, insertedInto);
}
