// The General MIDI synthesiser kit: a live driver that plays messages to the audio output
// from a SoundFont 2 or DLS bank, and a player that renders a Standard MIDI File to an AIFF
// file. Each is an operation table over handles (0 = none); every operation answers 0 on
// success or a negative error code. The tables in use can be replaced, so a test can put a
// recording synthesiser where the real one stands.
#pragma once

#include <cstdint>
#include <string>

namespace synthkit {

using Handle = uintptr_t;

// Error codes.
inline constexpr int kOk = 0;
inline constexpr int kErrBadHandle = -1;
inline constexpr int kErrBadParameter = -2;
inline constexpr int kErrBankLoad = -3;       // the bank is missing or no loader reads it
inline constexpr int kErrNoDevice = -4;       // no audio device could be opened
inline constexpr int kErrFileLoad = -5;       // the MIDI file is missing or not a Standard MIDI File
inline constexpr int kErrRender = -6;         // the render or its output file failed
inline constexpr int kErrState = -7;          // not allowed in this state (start before open ...)
inline constexpr int kErrUnknownControl = -8;
inline constexpr int kErrOutOfMemory = -9;
inline constexpr int kErrAborted = -901;      // a progress callback asked to stop

// Control codes. Writable ones take the value; the read ones store into it.
enum Control : int {
    kControlMasterVolume = 0,       // 0..10
    kControlReverbOn = 100,
    kControlReverbAvailable = 102,  // read
    kControlChorusOn = 110,
    kControlChorusAvailable = 112,  // read
    kControlSampleRate = 200,       // Hz; takes effect before the output opens
    kControlSampleRateRead = 201,   // read
    kControlVoices = 210,
    kControlVoicesRead = 211,       // read
    kControlRegions = 10020,        // accepted and read back; banks need no region budget here
    // Render instances only: the cores that share the rendering of voices (1 = all on the
    // render's own thread). The audio is the same on any number; set it before the render.
    kControlRenderCores = 10030,
    kControlRenderCoresRead = 10031,  // read
};

// Events of the state callback.
enum StateEvent : int { kStateOutputOpened = 0, kStateOutputClosed = 1, kStateStarted = 2, kStateStopped = 3 };
using StateCallback = void (*)(Handle handle, int event, void* user);

// The live synthesiser ("driver"). Short messages and SysEx may come from any thread at
// once while the audio thread renders; create, controls, open, close and destroy come from
// one thread, and never while that handle is being sent to.
class Driver {
public:
    virtual ~Driver() = default;
    virtual int create(Handle* out, StateCallback callback, void* user, const char* bankPath) = 0;
    virtual int destroy(Handle handle) = 0;
    virtual int openOutput(Handle handle, const char* device) = 0;  // nullptr = default output
    virtual int closeOutput(Handle handle) = 0;
    virtual int start(Handle handle) = 0;
    virtual int stop(Handle handle) = 0;
    virtual int isRunning(Handle handle, bool* running) = 0;
    virtual int sendShortMessage(Handle handle, int port, uint8_t status, uint8_t data1, uint8_t data2) = 0;
    // `bytes` are those after F0 (the closing F7 included when the message has one).
    virtual int sendSysEx(Handle handle, int port, uint8_t f0, const uint8_t* bytes, int count) = 0;
    virtual int control(Handle handle, int code, int32_t* value) = 0;
    // Why the handle's output did not open or start, in the device's own words ("Couldn't
    // open audio device: No such file or directory"); empty once it has opened and started.
    virtual std::string outputFailure(Handle) const { return {}; }
};

// Progress of a render in hundredths of the song; answering kErrAborted stops it at once.
using RenderProgress = int (*)(int hundredths, void* user);
// Each block of the song as it is written to the file: `frames` interleaved 16-bit stereo
// frames at the render's rate, valid during the call; answering kErrAborted stops the render.
using RenderBlock = int (*)(const int16_t* interleaved, int frames, void* user);

inline constexpr int kRenderFormatAiff = 1;

// The file renderer ("player").
class Player {
public:
    virtual ~Player() = default;
    virtual int create(Handle* out, StateCallback callback, void* user, const char* bankPath) = 0;
    virtual int destroy(Handle handle) = 0;
    virtual int control(Handle handle, int code, int32_t* value) = 0;
    virtual int loadFile(Handle handle, const char* midiPath) = 0;
    virtual int open(Handle handle, const char* device) = 0;  // nullptr: no device, render only
    virtual int close(Handle handle) = 0;
    // Writes the loaded song to path, handing each block to `block` as well (when given); a
    // failed or aborted render leaves no file behind. Both callbacks run on the caller's thread.
    virtual int renderToFile(Handle handle, const char* path, int format, RenderProgress progress, RenderBlock block,
                             void* user) = 0;
    // What the last failed render of the handle met, for the user ("cannot write the audio
    // file of "Song.mid": No space left on device"), naming the song and never a file the
    // render only passes through; empty when it has no more to say than its error code.
    virtual std::string renderFailure(Handle) const { return {}; }
};

// How failure texts name the audio a song is rendered to: "the audio file of "Song.mid"",
// never by the path of a file the user did not ask for.
std::string AudioFileOfSong(const std::string& midiPath);

// The tables in use: the FluidSynth ones unless replaced. Replace them only while no handle
// of the previous table is alive; nullptr restores the FluidSynth ones.
Driver& GetDriver();
void SetDriver(Driver* driver);
Player& GetPlayer();
void SetPlayer(Player* player);

Driver& FluidSynthDriver();
Player& FluidSynthPlayer();

// The bank the program calls "Default": the General MIDI SoundFont Debian installs with
// FluidSynth, unless set otherwise (ORV_DEFAULT_BANK, or SetDefaultBankPath).
std::string DefaultBankPath();
void SetDefaultBankPath(std::string path);

}  // namespace synthkit
