#include "platform/synthkit/FluidCore.h"

#include "platform/foundation/Processors.h"

#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace synthkit {
namespace {

constexpr int kDefaultSampleRate = 44100;
constexpr int kMinSampleRate = 8000;   // FluidSynth's own limits
constexpr int kMaxSampleRate = 96000;
constexpr int kMaxVoices = 4096;
// The kit's master volume runs 0..10; 10 is FluidSynth's own default gain, whose headroom
// General MIDI banks are voiced for: a full arrangement of loud chords stays below full
// scale, as it does when FluidSynth plays the song itself. Live playback and the file
// render share it.
constexpr float kFullScaleGain = 0.2f;
// GS and XG resets and the GS rhythm-part message name device 0x10; FluidSynth acts on
// them only when its own device id matches.
constexpr int kDeviceId = 16;

void FluidLog(int level, const char* message, void*)
{
    // Every DLS load first meets the SoundFont loader, which says so; the DLS loader follows.
    if (std::strstr(message, "Not a SoundFont file")) return;
    const char* name = level == FLUID_PANIC ? "panic" : "error";
    std::fprintf(stderr, "fluidsynth: %s: %s\n", name, message);
}

void GlibLog(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer)
{
    // The DLS loader asserts this on well-formed wave samples; it changes nothing.
    if (message && std::strstr(message, "found_pspec_cache")) return;
    g_log_default_handler(domain, level, message, nullptr);
}

// FluidSynth hands voices to its render threads in turns; past a handful of cores the
// turns cost more than they save.
constexpr int kMaxRenderCores = 8;

// One core is left to the thread that takes the rendered audio; the export's encoders
// share the cores with the render. The cores are those the process may run on: render
// threads beyond them only take turns on one.
int DefaultRenderCores() { return std::clamp(fnd::UsableCores() - 1, 1, kMaxRenderCores); }

}  // namespace

void InstallFluidLogFilter()
{
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, FluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, FluidLog, nullptr);
        // Warnings come on the senders' threads (no voice left for a note, a preset
        // substituted): printing them would put I/O on the sequencer's path.
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
        g_log_set_handler(nullptr, G_LOG_LEVEL_CRITICAL, GlibLog, nullptr);
    });
}

// FluidSynth shares the samples of a bank loaded by several synthesisers in one
// process-wide cache, locked with a GLib mutex that the race detector cannot see
// (it waits on a futex of its own). Loading and freeing banks one at a time
// costs nothing that matters (two exports, or an export beside a bank change)
// and keeps the race detector's view of our threads exact.
namespace {
std::mutex& BankCacheLock()
{
    static std::mutex lock;
    return lock;
}
}  // namespace

FluidCore::~FluidCore() { release(); }

int FluidCore::create(CoreKind kind, const char* bankPath)
{
    release();
    if (!bankPath || !*bankPath) return kErrBadParameter;
    InstallFluidLogFilter();
    kind_ = kind;
    bankPath_ = bankPath;
    sampleRate_ = kDefaultSampleRate;
    renderCores_ = kind == CoreKind::Render ? DefaultRenderCores() : 1;
    return build();
}

int FluidCore::build()
{
    settings_ = new_fluid_settings();
    if (!settings_) return kErrOutOfMemory;
    fluid_settings_setnum(settings_, "synth.sample-rate", sampleRate_);
    fluid_settings_setint(settings_, "synth.device-id", kDeviceId);
    fluid_settings_setint(settings_, "synth.polyphony", voices_);
    fluid_settings_setint(settings_, "synth.reverb.active", reverbOn_);
    fluid_settings_setint(settings_, "synth.chorus.active", chorusOn_);
    fluid_settings_setnum(settings_, "synth.gain", kFullScaleGain * masterVolume_ / 10.0);
    if (kind_ == CoreKind::Render) {
        // The song advances by rendered samples, not the wall clock: the render runs as fast
        // as it can and gives the same file every time.
        fluid_settings_setstr(settings_, "player.timing-source", "sample");
        fluid_settings_setint(settings_, "synth.lock-memory", 0);
        // The render threads are ordinary threads: an export must not take the processor
        // from the live audio or the screens as a real-time thread would.
        fluid_settings_setint(settings_, "synth.cpu-cores", renderCores_);
        fluid_settings_setint(settings_, "audio.realtime-prio", 0);
    }
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        release();
        return kErrOutOfMemory;
    }
    int loaded;
    {
        std::lock_guard lock(BankCacheLock());
        loaded = fluid_synth_sfload(synth_, bankPath_.c_str(), 1);
    }
    if (loaded == FLUID_FAILED) {
        std::fprintf(stderr, "synthkit: cannot load the sound bank \"%s\": it is missing, or neither a SoundFont 2 "
                             "bank nor a DLS bank the DLS loader reads\n", bankPath_.c_str());
        release();
        return kErrBankLoad;
    }
    return kOk;
}

void FluidCore::release()
{
    if (synth_) {
        std::lock_guard lock(BankCacheLock());
        delete_fluid_synth(synth_);  // frees the bank with it
    }
    if (settings_) delete_fluid_settings(settings_);
    synth_ = nullptr;
    settings_ = nullptr;
}

int FluidCore::control(int code, int32_t* value)
{
    if (!synth_) return kErrBadHandle;
    if (!value) return kErrBadParameter;
    switch (code) {
    case kControlMasterVolume:
        if (*value < 0 || *value > 10) return kErrBadParameter;
        masterVolume_ = *value;
        fluid_synth_set_gain(synth_, kFullScaleGain * masterVolume_ / 10.0f);
        return kOk;
    case kControlReverbOn:
        reverbOn_ = *value != 0;
        return fluid_synth_reverb_on(synth_, -1, reverbOn_) == FLUID_OK ? kOk : kErrBadParameter;
    case kControlChorusOn:
        chorusOn_ = *value != 0;
        return fluid_synth_chorus_on(synth_, -1, chorusOn_) == FLUID_OK ? kOk : kErrBadParameter;
    case kControlReverbAvailable:
    case kControlChorusAvailable:
        *value = 1;
        return kOk;
    case kControlSampleRate: {
        if (*value < kMinSampleRate || *value > kMaxSampleRate) return kErrBadParameter;
        if (*value == sampleRate_) return kOk;
        release();
        sampleRate_ = *value;
        return build();
    }
    case kControlSampleRateRead:
        *value = sampleRate_;
        return kOk;
    case kControlVoices:
        if (*value < 1 || *value > kMaxVoices) return kErrBadParameter;
        if (fluid_synth_set_polyphony(synth_, *value) != FLUID_OK) return kErrBadParameter;
        voices_ = *value;
        return kOk;
    case kControlVoicesRead:
        *value = fluid_synth_get_polyphony(synth_);
        return kOk;
    case kControlRegions:
        if (*value < 0) return kErrBadParameter;
        regions_ = *value;
        return kOk;
    case kControlRenderCores:
        // FluidSynth starts its render threads with the synthesiser.
        if (kind_ != CoreKind::Render) return kErrUnknownControl;
        if (*value < 1 || *value > kMaxRenderCores) return kErrBadParameter;
        if (*value == renderCores_) return kOk;
        release();
        renderCores_ = *value;
        return build();
    case kControlRenderCoresRead:
        if (kind_ != CoreKind::Render) return kErrUnknownControl;
        *value = renderCores_;
        return kOk;
    default:
        return kErrUnknownControl;
    }
}

int FluidCore::sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (!synth_) return kErrBadHandle;
    const int channel = status & 0x0F;
    data1 &= 0x7F;
    data2 &= 0x7F;
    switch (status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth_, channel, data1); break;
    case 0x90: fluid_synth_noteon(synth_, channel, data1, data2); break;  // velocity 0 is a note-off
    case 0xA0: fluid_synth_key_pressure(synth_, channel, data1, data2); break;
    case 0xB0: fluid_synth_cc(synth_, channel, data1, data2); break;
    case 0xC0: fluid_synth_program_change(synth_, channel, data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth_, channel, data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth_, channel, data1 | (data2 << 7)); break;
    default: break;  // system messages (clock, start, stop) mean nothing to a synthesiser
    }
    // FluidSynth refuses notes it has no preset for; that is the song's business, not an error.
    return kOk;
}

int FluidCore::sendSysEx(const uint8_t* bytesAfterF0, int count)
{
    if (!synth_) return kErrBadHandle;
    if (!bytesAfterF0 || count < 0) return kErrBadParameter;
    if (count > 0 && bytesAfterF0[count - 1] == 0xF7) --count;  // FluidSynth takes the body only
    if (count == 0) return kOk;
    // FluidSynth takes GM System On as leaving GS behind: it would then ignore bank selects
    // and the GS messages of the songs that follow. The kit is a General MIDI synthesiser
    // that also understands GS, as the sound modules these songs were made on: it resets
    // as a GS Reset does.
    static constexpr uint8_t kGsResetBody[] = {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41};
    if (count == 4 && bytesAfterF0[0] == 0x7E && bytesAfterF0[2] == 0x09 && bytesAfterF0[3] == 0x01) {
        bytesAfterF0 = kGsResetBody;
        count = sizeof kGsResetBody;
    }
    fluid_synth_sysex(synth_, reinterpret_cast<const char*>(bytesAfterF0), count, nullptr, nullptr, nullptr, 0);
    return kOk;
}

}  // namespace synthkit
