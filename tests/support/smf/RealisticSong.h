#pragma once
// Songs shaped like the MIDI files people collect: 8-16 tracks, 2-5 minutes,
// a conductor track with tempo, signature, key and markers, drums, bass,
// chords, pads and a melody with program changes, the usual set-up
// controllers, expression and pedal moves, pitch bends, running status, and
// lyrics (as lyric events or as ".kar" text events) in most of them. The
// same seed always gives the same bytes.

#include <cstdint>

#include "support/smf/SmfBuilder.h"

namespace smf {

Bytes RealisticSong(uint32_t seed);

}  // namespace smf
