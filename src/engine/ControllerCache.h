#pragma once
// The last value sent for each kept controller (bank select MSB and LSB,
// modulation, volume, pan, expression, reverb, chorus) and the program of
// every channel, so that a chase after a locate does not resend what the
// receiver already has. A fixed table under one mutex: the sequencer fills
// it while playing, so nothing may allocate.

#include <cstdint>

void ClearControllerCache();
// Stores the value when the status is a kept controller (B0-BF) or a program
// change (C0-CF; the program is data1). Other messages are ignored.
void CacheControllerValue(uint8_t status, uint8_t data1, uint8_t data2);
// True only for a kept controller or a program change whose stored value
// equals the given one.
bool IsControllerCached(uint8_t status, uint8_t data1, uint8_t data2);
// values[channel] and bit `channel` of mask for every channel whose
// `controller` is stored.
void CollectCachedController(uint8_t controller, uint8_t values[16], uint16_t* mask);
