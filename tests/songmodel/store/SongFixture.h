#pragma once

#include "engine/MIDITimer.h"
#include "engine/PlayerState.h"
#include "support/songmodel/SongBuilder.h"

#include <gtest/gtest.h>

// The song store with the timer thread stopped, so every request is served on
// the test's own thread and nothing plays behind the test's back.
class SongFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnsureSongStore());
        StopMIDITimer();
        state().tempoChangePercent = 0;
        state().loopOn = 0;
    }
    static PlayerState& state() { return *GetPlayerState(); }
};
