#pragma once
// The program's MIDI input. On the receive thread it either plays the input
// through the built-in synthesiser (sound-module use) or, while a song is
// loaded or the learning screen listens, turns it into remote commands, song
// choice, transport, MIDI thru or learning notifications. Work for the
// screens and the engine is posted to the main thread without waiting.

#include "engine/CMidiInput.h"

#include <atomic>
#include <cstdint>

class MidiInputCommands;

// Settings the receive thread reads (written on the main thread).
extern std::atomic<uint8_t> gMidiLearnModeActive;            // the learning screen listens
extern std::atomic<uint8_t> gUseMidiInputForSoftwareSynth;   // play-through
extern std::atomic<uint8_t> gMidiInputProgramMessagesOnOff;  // program change chooses a song
extern std::atomic<int32_t> gMidiInputProgramMessagesMIDIChannel;  // 0-15, 16 = any

inline constexpr const char* kMidiLearnNotification = "MyMIDILearnModeNotification";

class MyMIDIInput final : public CMidiInput {
public:
    MyMIDIInput() = default;
    ~MyMIDIInput() override;

    // The engine must outlive the work posted for it (the program's engine
    // lives for the whole run). Without one, input still goes thru and lights
    // lamps, and commands are dropped.
    void setEngine(MidiInputCommands* engine) { mEngine.store(engine, std::memory_order_release); }
    MidiInputCommands* engine() const { return mEngine.load(std::memory_order_acquire); }

    void read(const uint8_t* packetList, size_t size) override;

private:
    std::atomic<MidiInputCommands*> mEngine{nullptr};
};

// The program's one input, opened by the engine's MIDI set-up.
extern MyMIDIInput g_theIOSMidiInput;
