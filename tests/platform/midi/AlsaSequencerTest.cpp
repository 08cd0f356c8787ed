// The ALSA sequencer backend, where this machine has a sequencer.

#include "platform/midi/AlsaSequencer.h"
#include "platform/midi/MidiSystem.h"

#include <gtest/gtest.h>

namespace {

// Creates a client first, then skips with the backend's own error text if no sequencer is
// available.
TEST(AlsaSequencer, ListsTheSequencersPortsOrCarriesOnWithout)
{
    auto client = midi::Client::create("test", nullptr);
    if (!midi::IsAlsaSequencerAvailable())
        GTEST_SKIP() << "no ALSA sequencer on this machine: " << midi::AlsaSequencerError();
    // The machine's own ports may be listed here, so only presence and a non-empty display name
    // are checked.
    for (int i = 0; i < midi::NumberOfDestinations(); ++i) {
        const midi::EndpointRef destination = midi::DestinationAt(i);
        ASSERT_NE(destination, nullptr);
        EXPECT_FALSE(midi::EndpointDisplayName(*destination).empty());
    }
}

}  // namespace
