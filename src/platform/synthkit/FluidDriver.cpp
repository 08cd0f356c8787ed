// The live driver: a FluidSynth synthesiser rendered by the audio output's pull callback.
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSession.h"
#include "platform/synthkit/FluidCore.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace synthkit {
namespace {

// One per handle, whose value is this object's address. The output is declared after the core and
// so destroyed before it, since its callback reads the synthesiser.
struct LiveInstance {
    FluidCore core;
    StateCallback callback = nullptr;
    void* user = nullptr;
    std::unique_ptr<audio::Output> output;
    std::string outputFailure;  // of the last open or start, empty when it worked
};

// Handle 0 becomes null, which the methods test for. No other value is checked, so it must come
// from create() and not be used after destroy().
LiveInstance* Instance(Handle handle) { return reinterpret_cast<LiveInstance*>(handle); }

// The audio thread: FluidSynth writes straight into the device's interleaved buffer.
void RenderLive(void* user, float* interleaved, int frames, int channels)
{
    auto* live = static_cast<LiveInstance*>(user);
    if (channels == 2) {
        // Left starts at sample 0 and right at sample 1, both stepping by 2: frame 3 fills samples
        // 6 and 7.
        fluid_synth_write_float(live->core.synth(), frames, interleaved, 0, 2, interleaved, 1, 2);
        return;
    }
    // Any other layout (the device was opened with two; this is only a guard): mono left.
    fluid_synth_write_float(live->core.synth(), frames, interleaved, 0, channels, interleaved, 0, channels);
}

// Runs the callback on the calling thread, after the change it reports has been made.
void Notify(LiveInstance* live, Handle handle, int event)
{
    if (live->callback) live->callback(handle, event, live->user);
}

// Keeps no state of its own; everything lives in the instance behind the handle. Audio needs
// create, openOutput and start in that order, while messages and controls work as soon as create
// has succeeded.
class FluidDriver final : public Driver {
public:
    int create(Handle* out, StateCallback callback, void* user, const char* bankPath) override
    {
        if (!out) return kErrBadParameter;
        *out = 0;
        // Owned here until the bank has loaded: on failure the instance is freed and the caller's
        // handle stays 0.
        auto live = std::make_unique<LiveInstance>();
        if (int err = live->core.create(CoreKind::Live, bankPath)) return err;
        live->callback = callback;
        live->user = user;
        *out = reinterpret_cast<Handle>(live.release());
        return kOk;
    }

    int destroy(Handle handle) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        // Must come before the delete, or the audio thread could still be pulling from the freed
        // synthesiser. The closed event also goes out while the handle is valid.
        closeOutput(handle);
        delete live;
        return kOk;
    }

    int openOutput(Handle handle, const char* /*device: only the default output exists*/) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        // A second open succeeds without another event.
        if (live->output && live->output->isOpen()) return kOk;
        live->output = audio::MakeDefaultOutput();
        audio::OutputFormat format;
        // The device runs at the synthesiser's rate, so a different rate has to be set before
        // opening.
        format.sampleRate = live->core.sampleRate();
        format.channels = 2;
        format.bufferFrames = audio::Session::shared().preferredIOBufferFrames();
        if (live->output->open(format, RenderLive, live) != audio::kNoErr) {
            // Copied before the reset below destroys the object that holds the error.
            live->outputFailure = live->output->lastError();
            std::fprintf(stderr, "synthkit: no audio output: %s\n", live->outputFailure.c_str());
            // With no output left, start() answers kErrState and the sample rate can still be
            // changed.
            live->output.reset();
            return kErrNoDevice;
        }
        live->outputFailure.clear();
        Notify(live, handle, kStateOutputOpened);
        return kOk;
    }

    int closeOutput(Handle handle) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        if (!live->output) return kOk;
        live->output->close();  // returns once no pull is running
        // Dropping the object, not just closing it, is what lets control() change the sample rate
        // again.
        live->output.reset();
        Notify(live, handle, kStateOutputClosed);
        return kOk;
    }

    int start(Handle handle) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        if (!live->output) return kErrState;
        if (live->output->start() != audio::kNoErr) {
            // Unlike a failed open, this keeps the output, so start() can be tried again without
            // reopening.
            live->outputFailure = live->output->lastError();
            return kErrNoDevice;
        }
        live->outputFailure.clear();
        Notify(live, handle, kStateStarted);
        return kOk;
    }

    int stop(Handle handle) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        if (!live->output) return kOk;  // without an output nothing plays: it is stopped
        live->output->stop();
        Notify(live, handle, kStateStopped);
        return kOk;
    }

    int isRunning(Handle handle, bool* running) override
    {
        LiveInstance* live = Instance(handle);
        // A bad handle is reported ahead of a null result pointer.
        if (!live || !running) return live ? kErrBadParameter : kErrBadHandle;
        *running = live->output && live->output->isRunning();
        return kOk;
    }

    int sendShortMessage(Handle handle, int /*port*/, uint8_t status, uint8_t data1, uint8_t data2) override
    {
        LiveInstance* live = Instance(handle);
        return live ? live->core.sendShortMessage(status, data1, data2) : kErrBadHandle;
    }

    int sendSysEx(Handle handle, int /*port*/, uint8_t f0, const uint8_t* bytes, int count) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        // The status byte arrives apart from the body because the core takes only what follows it;
        // a message beginning with any other byte is refused.
        if (f0 != 0xF0) return kErrBadParameter;
        return live->core.sendSysEx(bytes, count);
    }

    int control(Handle handle, int code, int32_t* value) override
    {
        LiveInstance* live = Instance(handle);
        if (!live) return kErrBadHandle;
        // The rate re-creates the synthesiser, which the audio thread must not be reading.
        if (code == kControlSampleRate && live->output && value && *value != live->core.sampleRate()) return kErrState;
        // With an output at 44100, a request for 48000 was refused above, started or not. A
        // request for 44100 gets here and the core returns without rebuilding; a null value also
        // gets here and is rejected by the core.
        return live->core.control(code, value);
    }

    std::string outputFailure(Handle handle) const override
    {
        const LiveInstance* live = Instance(handle);
        // An unknown handle gives the same empty text as no failure.
        return live ? live->outputFailure : std::string();
    }
};

}  // namespace

Driver& FluidSynthDriver()
{
    // Built on the first call and shared by all callers, which works because instances are told
    // apart by handle alone.
    static FluidDriver driver;
    return driver;
}

}  // namespace synthkit
