#include "songmodel/PostLoadSteps.h"

// The one place where the load hands the song on. Each step is added here by
// its owner as it lands, in this order:
//   AnalyseLoadedSong();     first note, channel tables, lyrics track
//   ApplyLyricsSettings();   karaoke model rebuilt from the loaded song
void RunPostLoadSteps() {}
