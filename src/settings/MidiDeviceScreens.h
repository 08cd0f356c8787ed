#pragma once
// Where the sound goes and where MIDI comes from: the output kind and the
// audio buffer ("Select Sound Output"), the MIDI destination of the song with
// the MIDI clock and the channel remapping, the MIDI source with what its
// messages are for, MIDI thru, background monitoring and its time-out, and
// the sound bank of the built-in synthesiser.
//
// The MIDI lists are the MIDI layer's endpoints: the ports of the ALSA
// sequencer (Bluetooth MIDI devices among them, as the system connects
// them). Without a sequencer the lists say so.

#include "platform/foundation/Localized.h"
#include "settings/OptionRowsScreen.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class MySynthEngine;

std::shared_ptr<OptionRowsScreen> MakeSelectSoundOutputScreen(MySynthEngine& engine);
std::shared_ptr<OptionRowsScreen> MakeSelectCoreMidiOutputScreen(MySynthEngine& engine);
std::shared_ptr<OptionRowsScreen> MakeSelectCoreMidiInputScreen();
std::shared_ptr<OptionRowsScreen> MakeMidiThruChannelScreen();
std::shared_ptr<OptionRowsScreen> MakeSelectDLSFileScreen(MySynthEngine& engine);

// "Devices": one row per MIDI destination, the one at `chosen` marked; a
// tap on another row calls `choose` with it.
OptionSection MidiDestinationSection(int32_t chosen, std::function<void(int32_t)> choose);
// The name of the destination a setting holds, held to the last one and
// stored back; "No device selected" (and -1 stored) with none.
std::string MidiDestinationText(std::atomic<int32_t>& setting);
// The click's MIDI destination (SelectedCoreMidiClickDevice).
std::string ClickDeviceText();
// Why no MIDI port can be listed, or "" while the ALSA sequencer is there.
std::string MidiPortsNotice();
// Why the MIDI output cannot be chosen here, for the alert (title
// kMidiOutputUnavailableTitle) that says so where it is asked for.
std::string MidiOutputUnavailableText();
inline constexpr const char* kMidiOutputUnavailableTitle = fnd::LocalizedKey("MIDI output is not available.");
// That alert, for a row that would send songs or the click to MIDI.
void ShowMidiOutputUnavailable();

// The audio buffer slider: log2(frames / 64) and back, frames held to 64..1024.
float BufferSizeToSliderValue(int32_t frames);
int32_t SliderValueToBufferSize(float value);
// The hardware rate, or 44100 when the query gives nothing usable.
double UsableSampleRate(double queried);
// The idle time-out slider (0..1): 30 to 180 minutes in seconds, rounded.
int32_t IdleSliderValueToSeconds(float value);
float SecondsToIdleSliderValue(int32_t seconds);
