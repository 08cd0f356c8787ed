#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "songmodel/EventCell.h"
#include "songmodel/KaraokeModel.h"

// Turning the loaded song (slot 0) into the karaoke model: where the lyrics
// come from, the lyric events, the lines and the chord rows. Main thread only.

// A bit per track 0-62 that may hold texts, SysEx or sequencer-specific
// events: the tracks the classification looks at. A load knows which of its
// tracks hold nothing but channel messages; a rebuild for a settings change
// looks at every track.
using LyricTrackMask = uint64_t;
inline constexpr LyricTrackMask kEveryLyricTrack = ~LyricTrackMask{0};

// Copies the lyric and chord settings into gKaraokeModel and rebuilds it from
// the loaded song. Nothing happens while there is no model.
void ApplyLyricsSettings(LyricTrackMask tracks = kEveryLyricTrack);
// The same for a given model (tools and tests make their own).
void ApplyLyricsSettings(CKaraokeModel& model, LyricTrackMask tracks = kEveryLyricTrack);

// Decides model.source and the per-track flags; empties the lists.
void ClassifyLyricTracks(CKaraokeModel& model, LyricTrackMask tracks = kEveryLyricTrack);
// Reads the lyric events and chords of the classified tracks, cleans them
// and builds the lines. False (and source 0) when nothing was found.
bool ExtractLyricLines(CKaraokeModel& model);

// The chord list sorted by tick with repeats in a bar dropped, then the
// per-bar placeholders.
void BuildChordLines(CKaraokeModel& model);
// "." for each bar without a chord, ":" for each run of 8 such bars.
void FillChordsPerBar(CKaraokeModel& model);

// One event of a track flagged for karaoke SysEx: lines, their timing marks,
// the controller-31 syllable marks and karaoke SysEx chords.
void ReadKaraokeSysExLyrics(CKaraokeModel& model, EventCell* cell);

// The text bytes of a text cell as stored; its bytes of 0x80 and above and
// its ASCII letters and digits are added to the model's two counters.
std::string EventTextToCString(CKaraokeModel& model, EventCell* cell);

// The pieces between separators; empty pieces only when keepEmpty is set.
std::vector<std::string> SplitString(std::string_view text, char separator, bool keepEmpty);

// The tick the song ends at: the bar line after its last event, the latest
// tick when slot 0 is empty.
int32_t KaraokeSongEndTick();
