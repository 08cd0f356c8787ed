#pragma once
// A generated arrangement heavy enough to keep a synthesiser busy, for benchmarks of the
// render and the export: eighth-note chords on 15 melodic channels, each on its own
// program, and a drum beat, at 120 bpm.

#include "SmfBuilder.h"

namespace smf {

FileBuilder DenseSong(double seconds);

}  // namespace smf
