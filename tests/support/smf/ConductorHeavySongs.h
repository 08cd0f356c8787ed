#pragma once
// Small files whose conductor lists are huge: the shapes that once froze the
// lyrics and chord rebuild, kept for the benchmark and (smaller) the tests.

#include <cstdint>

#include "support/smf/SmfBuilder.h"

namespace smf {

// `bars` bars of 4/4 at division 192 with `keySignatures` key signatures
// spread over them, lyrics with a bracketed chord every 8 bars (so the
// chord rows get a placeholder per bar) and a last text in the last bar.
Bytes ManyKeySignaturesSong(int keySignatures, int bars);

// `signatures` bars whose signatures alternate between 3/4 and 2/4, under a
// bass note and a three-note chord of piano in turn, `notes` notes in all:
// a song without lyrics, whose chords are detected from its notes.
Bytes ManyTimeSignaturesSong(int signatures, int notes);

}  // namespace smf
