#pragma once

#include <string>

namespace midi {

// The ALSA sequencer backend: one sequencer client for the program, with one
// port to listen on and one to send from. Its endpoints are the other
// clients' ports, registered while they exist (the announce port tells of
// hot-plugged devices). Started once, with the first client; where the
// sequencer cannot be opened it reports why, once, and offers no endpoints.
void StartAlsaSequencer();
bool IsAlsaSequencerAvailable();
// Why the sequencer could not be opened ("" while it is open or not tried).
std::string AlsaSequencerError();

}  // namespace midi
