#pragma once
// What MIDI input may ask of the engine. The engine object implements it and
// hands itself to the input (MyMIDIInput::setEngine).
//
// isPlaying and setReceivedMIDIInputMessages are called on the MIDI receive
// thread and must neither block nor wait for the main thread. Every other
// call is made on the main thread, posted by the receive thread without
// waiting for it.

#include <cstdint>

class MidiInputCommands {
public:
    virtual ~MidiInputCommands() = default;

    // Receive thread.
    virtual bool isPlaying() const = 0;
    // Called for every packet list that arrives, so an idle check in the
    // background sees any MIDI input.
    virtual void setMbReceivedMIDIInputMessages(bool received) = 0;

    // Main thread: the transport and the song list.
    virtual void pauseContinue() = 0;
    virtual void stop() = 0;
    // The song loaded, or false (the input does not look).
    virtual bool loadNextMidiFile() = 0;
    virtual bool randomlyLoadMidiFile() = 0;
    virtual bool loadPrevioustMidiFile() = 0;
    // Loads row `row` of the open playlist without starting it.
    virtual void playlistSongSelectFromMIDIInput(int32_t row) = 0;

    // Main thread: the screens.
    virtual void autoSwitchViewFromRemoteMIDIMessage() = 0;
    virtual void toggleSelectionStartsPlaybackFromRemoteMIDIMessage() = 0;
    virtual void toggleLyricsFilesViewFromRemoteMIDIMessage() = 0;
    virtual void toggleLyricsPlaylistViewFromRemoteMIDIMessage() = 0;
    virtual void toggleMixerFilesViewFromRemoteMIDIMessage() = 0;
    virtual void toggleMixerPlaylistViewFromRemoteMIDIMessage() = 0;
};
