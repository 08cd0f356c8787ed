#pragma once
// A generated song of the kind most exports are: long and sparse, a few instruments
// (a piano melody in quarter notes, a held string chord a bar, a bass note each half
// bar) at 100 bpm, for benchmarks of the render and the export.

#include "SmfBuilder.h"

namespace smf {

FileBuilder SparseSong(double seconds);

}  // namespace smf
