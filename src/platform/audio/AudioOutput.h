// The default audio output: a device that pulls interleaved float frames from a render
// function on its own audio thread. The render function must not block, allocate or do I/O.
#pragma once

#include "platform/audio/AudioStatus.h"

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

// Fills `frames` interleaved frames of `channels` floats; runs on the audio thread.
using RenderFunction = void (*)(void* user, float* interleaved, int frames, int channels);

struct OutputFormat {
    int sampleRate = 44100;
    int channels = 2;
    int bufferFrames = 256;  // frames per pull; devices round it to what they support
};

class Output {
public:
    virtual ~Output() = default;

    // Opens the device paused. On failure `lastError()` says why in the device's words.
    virtual Status open(const OutputFormat& wanted, RenderFunction render, void* user) = 0;
    virtual void close() = 0;
    virtual Status start() = 0;
    virtual Status stop() = 0;
    virtual bool isOpen() const = 0;
    virtual bool isRunning() const = 0;
    virtual OutputFormat format() const = 0;  // what the device gave; meaningful while open
    virtual std::string lastError() const = 0;
};

// SDL2 audio (PulseAudio, PipeWire, ALSA ... as SDL finds them; SDL_AUDIODRIVER chooses).
std::unique_ptr<Output> MakeSdlOutput();

// SDL reported that an output device went away (SDL_AUDIODEVICEREMOVED; the
// event loop calls this on the main thread). The SDL output that played on
// it posts the session's route change (the old device is unavailable, as
// when headphones are pulled, so playback pauses), then opens the default
// device in its place, retrying once a second up to 30 times; while that
// fails the session's interruption has begun, and it ends once it works.
void OutputDeviceRemoved(uint32_t sdlDevice);
// The SDL device an output plays on; 0 when closed or not an SDL output.
uint32_t SdlDeviceOf(const Output& output);
// The next `count` device opens of SDL outputs fail (a device that is gone).
void RefuseSdlOutputOpensForTesting(int count);

// No device: pulls and discards in real time on a thread of its own, so that a machine
// without sound still plays at the right pace.
std::unique_ptr<Output> MakeNullOutput();

// The output the program plays on: SDL2, or the null output when ORV_AUDIO_OUTPUT=null.
std::unique_ptr<Output> MakeDefaultOutput();

// A process-wide tap on what every output plays, called on the audio thread after each
// pull (level meters, tests). It may be replaced or cleared while outputs play: once the
// call returns, no pull calls the old one any more.
using MonitorFunction = void (*)(void* user, const float* interleaved, int frames, int channels);
void SetOutputMonitor(MonitorFunction monitor, void* user);

// The program's stream volume: a linear gain, 0..1, that every output applies to what it
// plays (1 until set). Any thread; a pull reads it with one atomic load and glides from
// the gain it applied last to the new one across its frames, so a change never clicks.
void SetStreamGain(float gain);
float StreamGain();

namespace detail {
void NotifyOutputMonitor(const float* interleaved, int frames, int channels);
// Applies the stream gain to one pull; `applied` is the output's own record of the gain
// its last pull ended on (audio-thread state, the current gain when the output opens).
void ApplyStreamGain(float* interleaved, int frames, int channels, float& applied);
}

}  // namespace audio
