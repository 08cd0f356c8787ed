/*
 * Starts a song in the running program and lets it play in small paired steps of virtual and real
 * time, so a test can wait for a state.
 */
#include "SettingsFixture.h"

#include "engine/MySynthEngine.h"
#include "shell/OrvantaAppDelegate.h"

#include <chrono>
#include <thread>

namespace settingstest {

void SettingsFixture::playSong(int notes)
{
    MySynthEngine& engine = *delegate->mySynthEngine();
    ASSERT_TRUE(engine.loadMidiFile(writeSongOutside("playing.mid", notes), nullptr));
    engine.play();
    ASSERT_TRUE(engine.isPlaying());
}

void SettingsFixture::playFor(int ms)
{
    for (int step = 0; step < ms; step += 10) {
        time.runMs(10);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
}

bool SettingsFixture::playUntil(const std::function<bool()>& done, int ms)
{
    for (int step = 0; step < ms; step += 10) {
        if (done()) return true;
        playFor(10);
    }
    // Asked once more, as the last step may have brought it about.
    return done();
}

} // namespace settingstest
