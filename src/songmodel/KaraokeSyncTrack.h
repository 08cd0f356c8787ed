#pragma once
// The "Karaoke Sync Track": track 63 of slot 0, one controller 31 value 126
// on channel 1 at every tick where a lyric line is due to appear or a chord
// row must refresh. The sequencer reports these to the screen like any text
// event, so the lyrics view redraws exactly when something is due. The track
// is generated, never saved and never sent to an output.

#include "songmodel/KaraokeEvents.h"

#include <cstdint>
#include <vector>

struct KaraokeLayoutContext;

inline constexpr uint8_t kSyncController = 31;
inline constexpr uint8_t kSyncValue = 126;
inline constexpr const char* kSyncTrackName = "Karaoke Sync Track";

// Sets every line's display tick and returns the ticks computed for lines
// that appear before they are sung (ascending as the lines come).
std::vector<int32_t> ComputeDisplayTicks(std::vector<CKaraokeLine>& lines);

// Display ticks, then track 63 rewritten with playback suspended; playback
// resumes with the track positioned at the current tick. When memory runs
// out the track is left empty and free, playback resumes, and a line is logged.
//
// Several lyrics views may show the song at once (the player, full screen,
// external screens), each laid out for its own size: the track holds the
// union of the ticks of every view that laid out since the track was last
// emptied (a new song), so that no view decides alone when the others
// redraw. A view's later layout replaces its own ticks.
void WriteKaraokeSyncTrack(KaraokeLayoutContext& context, std::vector<CKaraokeLine>& lines);
// A lyrics view going away: its ticks leave the next rewrite of the track.
void ForgetKaraokeSyncTicks(const void* owner);
