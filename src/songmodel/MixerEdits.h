#pragma once
// The mixer's changes written back into the loaded song, so that a saved file
// keeps them: the channel's set-up events are rewritten in place, or one is
// inserted where the song has none.

#include <cstdint>

// kind 0xB0: controller `number` = `value`; kind 0xC0: program `number`.
void WriteMixerChangeToSong(uint8_t kind, uint8_t channel, uint8_t number, uint8_t value);

// Turns the track's volume controllers of the channel (up to the channel's
// set-up end) into expression scaled to `maximum`, so that a fader can own
// controller 7 without flattening the song's own volume ramps.
void ConvertVolumeToExpression(int track, uint8_t channel, int maximum, bool anyChannelTrack);
