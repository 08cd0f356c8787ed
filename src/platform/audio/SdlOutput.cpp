#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/foundation/RunLoop.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace audio {
namespace {

// A lost device is opened again this often, this many times, before the
// output gives up until it is next started.
constexpr double kReopenIntervalSeconds = 1.0;
constexpr int kReopenAttempts = 30;

int gOpenFailuresForTesting = 0;  // main thread

// SDL asks for a power of two; the settings offer 64 to 1024 frames.
int PowerOfTwoFrames(int frames)
{
    int size = 64;
    while (size < frames && size < 8192) size *= 2;
    return size;
}

// What SDL says of its last failure, which the user is shown as it stands.
std::string SdlReason()
{
    const char* reason = SDL_GetError();
    return reason && *reason ? reason : "SDL gave no reason";
}

class SdlOutput;

// The open outputs, so that the event loop's report of a lost device reaches
// the output that played on it.
std::mutex gOpenMutex;
std::vector<SdlOutput*> gOpen;

class SdlOutput final : public Output {
public:
    ~SdlOutput() override { close(); }

    Status open(const OutputFormat& wanted, RenderFunction render, void* user) override
    {
        close();
        if (!render || wanted.channels < 1 || wanted.sampleRate < 1) return kParamErr;
        wanted_ = wanted;
        const Status status = openDevice(render, user);
        if (status == kNoErr) {
            std::lock_guard lock(gOpenMutex);
            gOpen.push_back(this);
        }
        return status;
    }

    void close() override
    {
        stopReopening();
        {
            std::lock_guard lock(gOpenMutex);
            std::erase(gOpen, this);
        }
        closeDevice();
    }

    Status start() override
    {
        wantRunning_ = true;
        // A lost device that could not be opened again gets one more try.
        if (lost_ && !reopening_) reopen(kReopenAttempts - 1);
        if (device_ == 0) return lost_ ? kNoDeviceErr : kFileNotOpenErr;
        SDL_PauseAudioDevice(device_, 0);
        running_.store(true, std::memory_order_relaxed);
        return kNoErr;
    }

    Status stop() override
    {
        wantRunning_ = false;
        if (device_ == 0) return lost_ ? kNoErr : kFileNotOpenErr;
        SDL_PauseAudioDevice(device_, 1);
        running_.store(false, std::memory_order_relaxed);
        return kNoErr;
    }

    bool isOpen() const override { return device_ != 0 || lost_; }
    bool isRunning() const override { return running_.load(std::memory_order_relaxed); }
    OutputFormat format() const override { return format_; }
    std::string lastError() const override { return error_; }
    SDL_AudioDeviceID device() const { return device_; }

    // The device went away (the sound server ended, the card was unplugged).
    // Playback pauses as when headphones are pulled, and the default device
    // is opened in its place: while that fails the session is interrupted,
    // and the interruption ends once it works.
    void deviceLost()
    {
        if (lost_) return;
        lost_ = true;
        closeDevice();
        Session::shared().postRouteChange({RouteChangeReason::OldDeviceUnavailable, "Speaker"});
        reopen(0);
    }

private:
    void reopen(int attempt)
    {
        reopening_ = false;
        if (!lost_) return;  // closed meanwhile
        if (openDevice(render_, user_) == kNoErr) {
            lost_ = false;
            if (wantRunning_) start();
            if (interrupted_) {
                interrupted_ = false;
                Session::shared().postInterruption(InterruptionState::End);
            }
            return;
        }
        if (!interrupted_) {
            interrupted_ = true;
            Session::shared().postInterruption(InterruptionState::Begin);
        }
        if (attempt + 1 >= kReopenAttempts) {
            std::fprintf(stderr, "SdlOutput: the audio device is gone and no other opens (%s); no sound until playback starts again\n",
                         error_.c_str());
            return;
        }
        reopening_ = true;
        retry_ = fnd::RunLoop::main().scheduleTimer(kReopenIntervalSeconds, false,
                                                     [this, attempt](fnd::Timer&) { reopen(attempt + 1); });
    }

    void stopReopening()
    {
        if (retry_) retry_->invalidate();
        retry_.reset();
        reopening_ = false;
        lost_ = false;
        interrupted_ = false;
    }

    Status openDevice(RenderFunction render, void* user)
    {
        // Without this SDL would catch Ctrl+C and SIGTERM and only queue a quit
        // event, which a program that reads no SDL events never sees.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error_ = SdlReason();
            return kNoDeviceErr;
        }
        render_ = render;
        user_ = user;
        if (gOpenFailuresForTesting > 0) {
            --gOpenFailuresForTesting;
            error_ = "refused for the test";
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kNoDeviceErr;
        }
        SDL_AudioSpec want{};
        want.freq = wanted_.sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(wanted_.channels);
        want.samples = static_cast<Uint16>(PowerOfTwoFrames(wanted_.bufferFrames));
        want.callback = &SdlOutput::pull;
        want.userdata = this;
        SDL_AudioSpec have{};
        // Rate, channels and sample format stay ours (SDL converts); the block size may differ.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) {
            error_ = SdlReason();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kNoDeviceErr;
        }
        format_ = OutputFormat{have.freq, have.channels, have.samples};
        appliedGain_ = StreamGain();  // a first pull starts at the volume set, not from full
        return kNoErr;
    }

    // Also the end of SDL's audio for us: a driver whose server went away
    // starts afresh on the next open.
    void closeDevice()
    {
        running_.store(false, std::memory_order_relaxed);
        if (device_ == 0) return;
        SDL_CloseAudioDevice(device_);  // waits for a pull in progress
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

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
    OutputFormat wanted_;
    OutputFormat format_;
    float appliedGain_ = 1.0f;  // the audio thread's own
    std::atomic<bool> running_{false};
    std::string error_;
    // Main thread: the device loss and its recovery.
    bool lost_ = false;
    bool reopening_ = false;
    bool interrupted_ = false;
    bool wantRunning_ = false;
    std::shared_ptr<fnd::Timer> retry_;
};

}  // namespace

std::unique_ptr<Output> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }

void OutputDeviceRemoved(uint32_t sdlDevice)
{
    std::vector<SdlOutput*> lost;
    {
        std::lock_guard lock(gOpenMutex);
        for (SdlOutput* output : gOpen)
            if (output->device() == sdlDevice) lost.push_back(output);
    }
    for (SdlOutput* output : lost) output->deviceLost();
}

uint32_t SdlDeviceOf(const Output& output)
{
    const auto* sdl = dynamic_cast<const SdlOutput*>(&output);
    return sdl ? sdl->device() : 0;
}

void RefuseSdlOutputOpensForTesting(int count) { gOpenFailuresForTesting = count; }

}  // namespace audio
