#pragma once
// The player screen in the real program, headless: the sing-along karaoke
// song in Documents loaded through the engine (as the file browser loads
// it), the Mixer and Lyrics tabs, the mixer's controls by row and channel,
// the messages the recording synthesiser got and pictures of the window.

#include "support/shell/ShellFixture.h"

#include "engine/EngineDelegates.h"

#include "player/mixer/MyMixerScrollView.h"

#include <cstdint>
#include <string>
#include <vector>

class MySynthEngine;
class MyMIDISuperView;

namespace playertest {

// A list of songs for the engine's next, previous and random: it records the calls.
struct RecordingOwner final : MySynthEnginePlaylistOwnerDelegate {
    std::vector<std::string> calls;
    bool selectNewMIDIFileAtIndexPath(IndexPath) override { return false; }
    bool randomlyLoadMidiFile() override { return calls.push_back("random"), false; }
    bool loadNextMidiFile() override { return calls.push_back("next"), false; }
    bool loadPrevioustMidiFile() override { return calls.push_back("previous"), false; }
};

class PlayerScreenFixture : public shelltest::ShellFixture {
protected:
    // Launches on the device and loads the sing-along song.
    void launchWithSong(const std::string& device = "ipad", bool portrait = false);
    // Ends the running program and launches it anew with the song.
    void relaunchWithSong(const std::string& device, bool portrait);
    // The song written into Documents; its path.
    std::string writeSingAlong(const std::string& name = "Sing Along.kar") const;
    MySynthEngine& engine() const;
    MyMixerScrollView& mixer() const;
    MyMIDISuperView& control(MixerRow row, int channel) const;
    // The middle of a control in window coordinates.
    gfx::Point centreOf(const ui::View& view) const;
    void showMixer() { tapTab(2); }
    void showLyrics() { tapTab(3); }
    // Starts playback as the play button does and runs the clock.
    void playFor(int64_t ms);
    // Runs the clock in small steps, each time letting the sequencer (on
    // the real timer thread) catch up with it, so that what it sends and
    // reports is there when the screens look.
    void runPlaying(int64_t ms);
    // A touch of its own on a mixer control (more than 10 ms after the last one).
    void tapControl(MixerRow row, int channel);
    // The window point of a program picker's row `offset` rows from the chosen one.
    gfx::Point pickerRow(int channel, int component, int offset) const;
    // The synthesiser's messages with this status (any channel when the low nibble is 0 and `anyChannel`).
    std::vector<std::vector<uint8_t>> sentWith(uint8_t status, int data1 = -1) const;
    // A PNG under the test's output folder (ORV_PNG_DIR when set, else the sandbox); its path.
    std::string render(const std::string& name);
    std::string pngPath(const std::string& name) const;
};

} // namespace playertest
