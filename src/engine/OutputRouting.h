#pragma once
// Every MIDI message the system produces leaves through these functions, to
// the built-in synthesiser or the chosen MIDI destination by the output kind.

#include <atomic>
#include <cstdint>

struct EventCell;

// Output kinds of gWhatMidiManager.
constexpr int32_t kOutputCoreMIDI = 1;
constexpr int32_t kOutputSynth = 3;

extern std::atomic<int32_t> gWhatMidiManager;
extern std::atomic<int32_t> gLastSelectedCoreMIDIOutputDevice; // -1 = none
extern std::atomic<int32_t> gSelectedCoreMidiClickDevice;      // -1 = none
// Values of gWhatClickOutputUnit: where the click goes.
constexpr int32_t kClickLikeTheSong = 0;
constexpr int32_t kClickToSynth = 1;
constexpr int32_t kClickToMidiDevice = 2;  // gSelectedCoreMidiClickDevice
constexpr int32_t kClickVisualOnly = 3;
extern std::atomic<int32_t> gWhatClickOutputUnit;
extern std::atomic<int32_t> gCoreMidiClickChannel;
// 0 off, 1 first bar only, 2 first two bars only, 3 always.
extern std::atomic<int32_t> gWhenToPlayClick;
extern std::atomic<float> gMIDIMasterReverbFactor;        // 0..2, 1 = unchanged
extern std::atomic<float> gCoreMIDINoteOnVelocityFactor;  // 1 = unchanged
extern std::atomic<int32_t> gWhenSongEnds;

void RouteChannelMessage(uint8_t status, uint8_t data1, uint8_t data2);
// The same through a given output kind, without changing gWhatMidiManager
// (play-through of MIDI input always goes to the synthesiser).
void RouteChannelMessageTo(int32_t outputKind, uint8_t status, uint8_t data1, uint8_t data2);
void SendAndRecordMessage(uint8_t status, uint8_t data1, uint8_t data2);
void RouteClickMessage(uint8_t status, uint8_t note, uint8_t velocity);
void RouteSysEx(const uint8_t* bytes, uint32_t length);
void RouteSystemByte(uint8_t status);
void RouteSystemMessage(uint8_t status, uint8_t data1, uint8_t data2);
// A SysEx stored in cells, from its F0 cell on, in pieces of at most 1024 bytes.
void SendSysExFromCells(const EventCell* first);
void SendMasterVolume(float level);
void SendMasterFineTune(int32_t cents);
// The Roland GS Master Tune message for `cents` (14 bytes).
void BuildMasterFineTune(int32_t cents, uint8_t out[14]);

void ApplyClickSettings();
void UpdateClickChannel();
// Whether the click sounds through the song's output, where the mixer's
// values go too.
bool ClickSoundsOnTheSongOutput();
bool IsQueueSongEndMode();
