/*
 * Plays the engine's part for the MIDI input: a test sets the playing state the input reads, then
 * looks at the commands it gave. Commands pass through record into two lists guarded by one mutex,
 * so entry i of callThreads belongs to entry i of calls. The playing and received flags are
 * atomics outside that lock and add nothing to the lists, so reading the state does not look like
 * a command.
 */
#pragma once
// Stands in for the engine behind MidiInputCommands: records every call, in
// order, with the thread it came on.

#include "engine/MidiInputCommands.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace midiin_test {

class FakeMidiCommands final : public MidiInputCommands {
public:
    std::atomic<bool> playing{false};
    std::atomic<bool> received{false};
    mutable std::atomic<int> playingReads{0};
    // Holds the id of no thread until isPlaying is first called, then that of the latest reader.
    // It is mutable because isPlaying is const.
    mutable std::atomic<std::thread::id> playingReadThread{};

    bool isPlaying() const override
    {
        ++playingReads;
        playingReadThread = std::this_thread::get_id();
        return playing;
    }
    void setMbReceivedMIDIInputMessages(bool value) override { received = value; }

    void pauseContinue() override { record("pauseContinue"); }
    void stop() override { record("stop"); }
    // The load commands report success, since record returns true.
    bool loadNextMidiFile() override { return record("next"); }
    bool randomlyLoadMidiFile() override { return record("random"); }
    bool loadPrevioustMidiFile() override { return record("previous"); }
    void playlistSongSelectFromMIDIInput(int32_t row) override { record("select " + std::to_string(row)); }
    void autoSwitchViewFromRemoteMIDIMessage() override { record("autoSwitch"); }
    void toggleSelectionStartsPlaybackFromRemoteMIDIMessage() override { record("toggleWaitAuto"); }
    void toggleLyricsFilesViewFromRemoteMIDIMessage() override { record("lyrics/files"); }
    void toggleLyricsPlaylistViewFromRemoteMIDIMessage() override { record("lyrics/playlists"); }
    void toggleMixerFilesViewFromRemoteMIDIMessage() override { record("mixer/files"); }
    void toggleMixerPlaylistViewFromRemoteMIDIMessage() override { record("mixer/playlists"); }

    std::vector<std::string> calls() const
    {
        // The copy is made under the lock, so the caller can go through it while another thread
        // adds calls.
        std::lock_guard lock(mMutex);
        return mCalls;
    }
    std::vector<std::thread::id> callThreads() const
    {
        std::lock_guard lock(mMutex);
        return mThreads;
    }
    void clear()
    {
        std::lock_guard lock(mMutex);
        mCalls.clear();
        mThreads.clear();
    }

private:
    // Both lists grow under one lock; otherwise calls from two threads could pair a command with
    // the wrong thread.
    bool record(std::string call)
    {
        std::lock_guard lock(mMutex);
        mCalls.push_back(std::move(call));
        mThreads.push_back(std::this_thread::get_id());
        return true;
    }
    mutable std::mutex mMutex;
    std::vector<std::string> mCalls;
    std::vector<std::thread::id> mThreads;
};

} // namespace midiin_test
