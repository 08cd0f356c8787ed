#pragma once
// Reads a Standard MIDI File (format 0 or 1, ticks-per-quarter division) into
// song slot 0 at the store's time base: 192 ticks per quarter, the file's time
// zero at tick 3072. The first track becomes the conductor lists; the
// program's own settings meta event sets the loop, mutes and transpose.

#include <cstdint>

// Set by a load: the file's format (0 or 1), and the division a save uses
// (the file's own when gSaveFileInOriginalTimeBase is on, else 192).
extern int32_t gLoadedFileFormat;
extern int32_t gSaveDivision;
// The "SaveFileInOriginalTimeBase" setting, read at load time.
extern bool gSaveFileInOriginalTimeBase;

// Loads `path` into slot 0. `quiet` keeps back the three notices about tracks
// or events left out; `silent` keeps back every other message. `owner` is
// handed to ShowMessageBox, which does not use it. False when nothing usable
// was loaded (gSongLoaded stays off).
bool PLoadMIDI(void* owner, const char* path, bool quiet, bool silent);

// The song end of slot 0 as it now stands: the bar line after the last event,
// the loop over the whole song, and gSongLoaded on; an empty slot ends at the
// last tick a song may hold and stays unloaded.
void SetLoadedSongEnd();

// Moves every time-signature change after the first onto the first bar line
// of the signature before it at or after its own tick.
void AlignTimeSignaturesToBars();
