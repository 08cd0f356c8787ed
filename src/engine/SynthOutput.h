#pragma once
// The built-in General MIDI synthesiser as the rest of the system sees it: one live
// instance of the synthesiser kit playing to the audio output, the messages the kit must
// not receive filtered out, and the offline render of a MIDI file for the audio export.
// Kit failures are logged as one line naming the function and otherwise carried on.
//
// Messages may be sent from any thread at once (sequencer, MIDI receive, main) while the
// life-cycle functions run on the main thread: a sender never reaches an instance that is
// being replaced or destroyed; its message is then dropped.

#include <atomic>
#include <cstdint>
#include <string>

// (Re)creates, opens and starts the live synthesiser with the bank; 1 on success, 0 on failure.
// When the bank loaded but the sound output did not open or start (messages still land on
// the new instance, which plays nothing), `outputFailure` gets why, in the device's words.
int InitializeOndrelSynth(const char* bankPath, std::string* outputFailure = nullptr);
bool OpenOndrelSynth();
// 1 on success or when there is no instance; 0 when the start failed.
int StartOndrelSynth();
int StopOndrelSynth();
// A new output for the live synthesiser, with the buffer the audio session
// prefers now; what it holds and whether it runs stay. Messages sent
// meanwhile are dropped. False when there was no open output, or the new one
// failed (said on standard error).
bool ReopenOndrelSynthOutput();
void ShutdownOndrelSynth();
bool IsSynthRunning();
bool IsSynthOpen();

void SetSynthMasterVolume(float level);  // 0..1
void SendShortMessageToSynth(uint8_t status, uint8_t data1, uint8_t data2);
// A whole SysEx from its F0; a universal Master Volume, an exact GS Reset or an exact
// GM System On is not sent (the kit keeps its own master volume and is reset only
// through SendGMSystemOnToSynth).
void SendSysExToSynth(const uint8_t* bytes, uint32_t length);
void SendGMSystemOnToSynth();

// What the audio export asks of the offline render.
struct ExportRequest {
    void* owner = nullptr;
    void (*progress)(void* owner, float fraction) = nullptr;  // 0..1, called on the render's thread
    const std::atomic<uint8_t>* cancel = nullptr;            // set by the user's Cancel
    // Each rendered block as it goes to the AIFF file (interleaved 16-bit stereo frames at
    // 44.1 kHz, valid during the call), on the render's thread; false ends the render, which
    // then fails.
    bool (*block)(void* owner, const int16_t* interleaved, uint32_t frames) = nullptr;
    float volume = 1.0f;                                      // 0..1
    int renderCores = 0;                                      // 0: the kit's choice
    std::string bankPath;                                     // UTF-8 paths
    std::string midiPath;
    std::string aiffPath;
};

inline constexpr int kExportDone = 0;
inline constexpr int kExportCancelled = 1;
inline constexpr int kExportFailed = 2;

// Renders the MIDI file to a 44.1 kHz stereo 16-bit AIFF file with a player instance of
// its own, on as many cores as the kit gives it (`renderCores` 0) or on that many;
// kExportDone, kExportCancelled (no file is left) or kExportFailed, with what happened in
// words in `reason` (the bank that cannot be read, the disk that refused the audio ...).
int ExportOndrelSynthFile(const ExportRequest& request, std::string* reason = nullptr);
