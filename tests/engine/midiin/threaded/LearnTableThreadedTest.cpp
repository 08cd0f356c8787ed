#include "engine/MidiLearnTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The receive thread looks messages up while the learning screen stores new
// ones: a lookup sees an entry's old message or its new one, never a mix.
TEST(LearnTableThreaded, ALookupNeverSeesHalfOfARelearnedMessage)
{
    InitMidiLearnTable();
    std::atomic<bool> done{false};
    std::atomic<int> mixed{0};
    std::atomic<int> lookups{0};
    std::thread receiver([&] {
        while (!done.load(std::memory_order_relaxed)) {
            if (FindMidiLearnAction(0xB0, 0x20, 0x00) >= 0) ++mixed;
            if (FindMidiLearnAction(0xC1, 0x10, 0x00) >= 0) ++mixed;
            FindMidiLearnAction(0xB0, 0x10, 0x7F);
            ++lookups;
        }
    });
    for (int i = 0; i < 200000 || lookups.load() < 1000; ++i) {
        if (i % 2) AssignMidiLearnEntry(kMidiLearnStop, 0xB0, 0x10, 0x7F);
        else AssignMidiLearnEntry(kMidiLearnStop, 0xC1, 0x20, 0x00);
    }
    done = true;
    receiver.join();
    EXPECT_EQ(mixed.load(), 0);
    InitMidiLearnTable();
}

} // namespace
