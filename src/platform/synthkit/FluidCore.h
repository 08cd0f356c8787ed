// One FluidSynth synthesiser with its settings and its bank, as both the live driver and
// the file renderer use it: creation with the kit's fixed settings, the controls, and the
// translation of MIDI messages into FluidSynth calls.
#pragma once

#include "platform/synthkit/SynthKit.h"

#include <fluidsynth.h>

#include <string>

namespace synthkit {

enum class CoreKind { Live, Render };

class FluidCore {
public:
    FluidCore() = default;
    FluidCore(const FluidCore&) = delete;
    FluidCore& operator=(const FluidCore&) = delete;
    ~FluidCore();

    // Creates the synthesiser at 44.1 kHz and loads the bank; kErrBankLoad (with one log
    // line naming the bank) when no loader reads it.
    int create(CoreKind kind, const char* bankPath);
    // Controls common to both kinds. The sample rate is fixed when FluidSynth creates the
    // synthesiser, so a new rate re-creates it; callers allow that only before audio flows.
    int control(int code, int32_t* value);

    int sendShortMessage(uint8_t status, uint8_t data1, uint8_t data2);
    int sendSysEx(const uint8_t* bytesAfterF0, int count);

    fluid_synth_t* synth() const { return synth_; }
    fluid_settings_t* settings() const { return settings_; }
    int sampleRate() const { return sampleRate_; }

private:
    int build();
    void release();

    CoreKind kind_ = CoreKind::Live;
    std::string bankPath_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    int sampleRate_ = 44100;
    int32_t masterVolume_ = 10;
    int32_t voices_ = 256;
    int32_t regions_ = 0;
    int32_t renderCores_ = 1;  // render kind only
    bool reverbOn_ = true;
    bool chorusOn_ = true;
};

// Routes FluidSynth's (and its DLS loader's) log lines: drops the line every DLS load
// provokes from the SoundFont loader, and the loader's harmless assertion.
void InstallFluidLogFilter();

}  // namespace synthkit
