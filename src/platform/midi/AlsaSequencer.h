#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace midi {

// The ALSA sequencer backend: one sequencer client for the program, with one
// port to listen on and one to send from. Its endpoints are the other
// clients' ports, registered while they exist (the announce port tells of
// hot-plugged devices). The MIDI system makes it once, with its first
// client, and tears it down before the registry its endpoints are listed in.
class AlsaSequencer {
public:
    // Where the sequencer cannot be opened it reports why, once, and offers no endpoints.
    static std::unique_ptr<AlsaSequencer> open();
    virtual ~AlsaSequencer() = default;
    virtual bool available() const = 0;
    // Why the sequencer could not be opened ("" while it is open).
    virtual std::string error() const = 0;
    // Events a destination had no room for: dropped, never waited for.
    virtual uint64_t droppedEvents() const = 0;
};

// The MIDI system's backend, once a client was made.
bool IsAlsaSequencerAvailable();
// Whether MIDI can go anywhere here: the ALSA sequencer opens (tried once,
// client or not), or in-process endpoints are registered in its place.
bool IsMidiAvailable();
std::string AlsaSequencerError();  // "" while it is open or not tried

}  // namespace midi
