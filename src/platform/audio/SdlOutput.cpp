#include "platform/audio/AudioOutput.h"

#include <SDL.h>

#include <atomic>

namespace audio {
namespace {

// SDL asks for a power of two; the settings offer 64 to 1024 frames.
int PowerOfTwoFrames(int frames)
{
    int size = 64;
    while (size < frames && size < 8192) size *= 2;
    return size;
}

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { close(); }

    Status open(const OutputFormat& wanted, RenderFunction render, void* user) override
    {
        close();
        if (!render || wanted.channels < 1 || wanted.sampleRate < 1) return kParamErr;
        // Without this SDL would catch Ctrl+C and SIGTERM and only queue a quit
        // event, which a program that reads no SDL events never sees.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = std::string("SDL_InitSubSystem(SDL_INIT_AUDIO) failed: ") + SDL_GetError();
            return kNoDeviceErr;
        }
        render_ = render;
        user_ = user;
        SDL_AudioSpec want{};
        want.freq = wanted.sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(wanted.channels);
        want.samples = static_cast<Uint16>(PowerOfTwoFrames(wanted.bufferFrames));
        want.callback = &SdlOutput::pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Rate, channels and sample format stay ours (SDL converts); the block size may differ.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) {
            error_ = std::string("SDL_OpenAudioDevice() failed: ") + SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kNoDeviceErr;
        }
        format_ = OutputFormat{have.freq, have.channels, have.samples};
        appliedGain_ = StreamGain();  // a first pull starts at the volume set, not from full
        return kNoErr;
    }

    void close() override
    {
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for a pull in progress
        device_ = 0;
        running_.store(false, std::memory_order_relaxed);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    Status start() override
    {
        if (device_ == 0) return kFileNotOpenErr;
        SDL_PauseAudioDevice(device_, 0);
        running_.store(true, std::memory_order_relaxed);
        return kNoErr;
    }

    Status stop() override
    {
        if (device_ == 0) return kFileNotOpenErr;
        SDL_PauseAudioDevice(device_, 1);
        running_.store(false, std::memory_order_relaxed);
        return kNoErr;
    }

    bool isOpen() const override { return device_ != 0; }
    bool isRunning() const override { return running_.load(std::memory_order_relaxed); }
    OutputFormat format() const override { return format_; }
    std::string lastError() const override { return error_; }

private:
    static void SDLCALL pull(void* self, Uint8* stream, int bytes)
    {
        auto* out = static_cast<SdlOutput*>(self);
        const int channels = out->format_.channels;
        const int frames = bytes / static_cast<int>(sizeof(float) * channels);
        auto* samples = reinterpret_cast<float*>(stream);
        out->render_(out->user_, samples, frames, channels);
        detail::ApplyStreamGain(samples, frames, channels, out->appliedGain_);
        detail::NotifyOutputMonitor(samples, frames, channels);
    }

    SDL_AudioDeviceID device_ = 0;
    RenderFunction render_ = nullptr;
    void* user_ = nullptr;
    OutputFormat format_;
    float appliedGain_ = 1.0f;  // the audio thread's own
    std::atomic<bool> running_{false};
    std::string error_;
};

}  // namespace

std::unique_ptr<Output> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }

}  // namespace audio
