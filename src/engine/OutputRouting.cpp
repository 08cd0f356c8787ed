/*
 * Sends each outgoing MIDI message to the built-in synthesiser or to a chosen MIDI device,
 * according to settings that are read afresh for every message, so a change takes effect from the
 * next one. Channel messages pass the controller cache and the reverb scaling, then, on the device
 * path, the velocity scaling and the channel remap; SendAndRecordMessage also notes mixer values
 * in the player record. Clicks have an output choice of their own, which may defer to the song's.
 * SysEx messages built or gathered here leave through RouteSysEx, and a device number of -1 drops
 * a message silently.
 */
#include "engine/OutputRouting.h"

#include "engine/CMidiOutput.h"
#include "engine/ControllerCache.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "songmodel/EventCell.h"
#include "songmodel/EventChain.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongStore.h"

// These settings are loaded relaxed and one by one, so a message sent while two of them change,
// such as output kind and device, may see one new and one old.
std::atomic<int32_t> gWhatMidiManager{kOutputSynth};
std::atomic<int32_t> gLastSelectedCoreMIDIOutputDevice{-1};
std::atomic<int32_t> gSelectedCoreMidiClickDevice{-1};
std::atomic<int32_t> gWhatClickOutputUnit{0};
std::atomic<int32_t> gCoreMidiClickChannel{9};
std::atomic<int32_t> gWhenToPlayClick{0};
std::atomic<float> gMIDIMasterReverbFactor{1.0f};
std::atomic<float> gCoreMIDINoteOnVelocityFactor{1.0f};
std::atomic<int32_t> gWhenSongEnds{1};  // "WhenSongEnds" 1: play the next song

namespace {

constexpr uint32_t kSysExPiece = 1024;

// Truncates the product, then holds it to floor..127: 100 at 1.5 gives 150 and is sent as 127. The
// upper limit keeps the result a valid data byte.
uint8_t ScaleToMidi(uint8_t value, float factor, uint8_t floor)
{
    const auto scaled = static_cast<int32_t>(static_cast<float>(value) * factor);
    if (scaled > 127) return 127;
    if (scaled < floor) return floor;
    return static_cast<uint8_t>(scaled);
}

// In MIDI a note-on with velocity 0 ends a note, so it doesn't count as a note-on here.
bool IsNoteOnWithVelocity(uint8_t status, uint8_t velocity) { return (status & 0xF0) == 0x90 && velocity > 0; }

// Program change and channel pressure carry one data byte.
uint8_t SecondDataByte(uint8_t status, uint8_t data2)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 0 : data2;
}

uint8_t ScaledVelocity(uint8_t status, uint8_t velocity)
{
    const float factor = gCoreMIDINoteOnVelocityFactor.load(std::memory_order_relaxed);
    // Velocity 0 must stay 0 or a note-off would start a note. The floor of 1 guards the other
    // way: velocity 3 at 0.25 truncates to 0, which would silence the note, so 1 is sent.
    if (!IsNoteOnWithVelocity(status, velocity) || factor == 1.0f) return velocity;
    return ScaleToMidi(velocity, factor, 1);
}

void SendToDestination(int32_t destination, uint8_t status, uint8_t data1, uint8_t data2)
{
    if (destination == -1) return;
    g_theMidiOutput.SendMIDIEvent(destination, status, data1, SecondDataByte(status, data2));
}

void SendSysExToDestination(int32_t destination, const uint8_t* bytes, uint32_t length)
{
    if (destination == -1) return;
    g_theMidiOutput.SendSysEx(destination, bytes, length);
}

// Clicks turned on, or moved to another channel, while a song is loaded must
// be heard as they would be had the song been loaded after the change.
void HearTheClicksInTheLoadedSong()
{
    if (gSongLoaded.load()) GiveAnUnusedClickChannelAVolume();
}

} // namespace

void RouteChannelMessageTo(int32_t outputKind, uint8_t status, uint8_t data1, uint8_t data2)
{
    // The cache takes the value before the reverb factor is applied. ServicePendingCommands
    // resends cached reverb values through this path, so a scaled value in the cache would be
    // scaled again at each resend: 80 at 0.5 would go out as 40, then as 20.
    CacheControllerValue(status, data1, data2);
    if ((status & 0xF0) == 0xB0 && data1 == 91) {
        const float factor = gMIDIMasterReverbFactor.load(std::memory_order_relaxed);
        if (factor != 1.0f) data2 = ScaleToMidi(data2, factor, 0);
    }
    if (outputKind == kOutputSynth) {
        SendShortMessageToSynth(status, data1, data2);
    } else if (outputKind == kOutputCoreMIDI) {
        data2 = ScaledVelocity(status, data2);
        const int32_t destination = gLastSelectedCoreMIDIOutputDevice.load(std::memory_order_relaxed);
        // Only the device path remaps the channel; the synthesiser, the cache and the sent tables
        // use the song's own channel. The mask keeps a remap entry from spilling into the message
        // kind.
        const uint8_t channel = gPlayerState->channelRemap[status & 0x0F] & 0x0F;
        SendToDestination(destination, static_cast<uint8_t>((status & 0xF0) | channel), data1, data2);
    }
}

void RouteChannelMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    RouteChannelMessageTo(gWhatMidiManager.load(std::memory_order_relaxed), status, data1, data2);
}

void SendAndRecordMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    // The arguments go by value, so the tables below record what the caller passed, not the scaled
    // value that was sent.
    RouteChannelMessage(status, data1, data2);
    PlayerState& s = *gPlayerState;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0xC0:
        s.sentProgram[channel] = data1;
        s.mixerSent = 1;
        break;
    case 0xB0: {
        // Controllers are matched against the numbers in pendingControllerNumbers, at first 7, 10,
        // 91 and 93. Others, such as 11 or 123, are sent but leave the tables and mixerSent alone.
        RelaxedAtomic<int16_t>* sent = nullptr;
        if (data1 == s.pendingControllerNumbers[3]) sent = s.sentVolume;
        else if (data1 == s.pendingControllerNumbers[0]) sent = s.sentPan;
        else if (data1 == s.pendingControllerNumbers[1]) sent = s.sentReverb;
        else if (data1 == s.pendingControllerNumbers[2]) sent = s.sentChorus;
        if (sent) {
            sent[channel] = data2;
            s.mixerSent = 1;
        }
        break;
    }
    default:
        break;
    }
}

void RouteClickMessage(uint8_t status, uint8_t note, uint8_t velocity)
{
    switch (gWhatClickOutputUnit.load(std::memory_order_relaxed)) {
    case kClickLikeTheSong:
        RouteChannelMessage(status, note, velocity);
        break;
    case kClickToSynth:
        SendShortMessageToSynth(status, note, velocity);
        break;
    case kClickToMidiDevice:
        // A click sent straight to its device skips the channel remap and the controller cache, so
        // the channel in clickChannel is the one the device receives.
        SendToDestination(gSelectedCoreMidiClickDevice.load(std::memory_order_relaxed), status, note, ScaledVelocity(status, velocity));
        break;
    case kClickVisualOnly: {
        // The visual metronome: 3 the bar's first beat, 2 another beat, 0 its end.
        uint32_t beat = 0;
        // The velocity alone tells the beats apart: with clickVelocity at 127, a note-on at 127
        // writes 3 and one at 100 writes 2.
        if (IsNoteOnWithVelocity(status, velocity)) beat = velocity == gPlayerState->clickVelocity ? 3 : 2;
        if (gPlayerState->clickRing) gPlayerState->clickRing->Write(&beat, 1);
        break;
    }
    default:
        break;
    }
}

void RouteSysEx(const uint8_t* bytes, uint32_t length)
{
    switch (gWhatMidiManager.load(std::memory_order_relaxed)) {
    case kOutputSynth:
        SendSysExToSynth(bytes, length);
        break;
    case kOutputCoreMIDI: {
        SendSysExToDestination(gLastSelectedCoreMIDIOutputDevice.load(std::memory_order_relaxed), bytes, length);
        break;
    }
    default:
        break;
    }
}

void RouteSystemByte(uint8_t status)
{
    // System messages have no route to the synthesiser; with that output they are dropped.
    if (gWhatMidiManager.load(std::memory_order_relaxed) != kOutputCoreMIDI) return;
    SendToDestination(gLastSelectedCoreMIDIOutputDevice.load(std::memory_order_relaxed), status, 0, 0);
}

void RouteSystemMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    if (gWhatMidiManager.load(std::memory_order_relaxed) != kOutputCoreMIDI) return;
    SendToDestination(gLastSelectedCoreMIDIOutputDevice.load(std::memory_order_relaxed), status, data1, data2);
}

void SendSysExFromCells(const EventCell* first)
{
    // Gathered on the stack: this runs on the sequencer thread.
    uint8_t buffer[kSysExPiece];
    uint32_t length = 0;
    auto* cell = const_cast<EventCell*>(first);
    // The first cell gives bytes 5 to 7 and each later cell bytes 0 to 7, so an 11-byte message
    // fills exactly two cells.
    int position = 5; // the status byte F0
    for (;;) {
        const uint8_t byte = CellBytes(cell)[position];
        buffer[length++] = byte;
        // The end byte is tested before the piece size, so a message of exactly 1024 bytes leaves
        // once, through the final send, with no empty piece after it.
        if (byte == kStatusSysExEnd) break;
        if (length == kSysExPiece) {
            RouteSysEx(buffer, length);
            length = 0;
        }
        if (++position == 8) {
            EventCell* next = NextCell(cell);
            // A payload never runs into a link or the end cell; stop rather
            // than read past a damaged chain.
            if (next == cell || IsLinkCell(next) || IsEndCell(next)) break;
            cell = next;
            position = 0;
        }
    }
    if (length > 0) RouteSysEx(buffer, length);
}

void SendMasterVolume(float level)
{
    if (level < 0.0f) level = 0.0f;
    if (level > 1.0f) level = 1.0f;
    // The level becomes a 14-bit value sent low seven bits first: 0.5 gives 8191, sent as 7F 3F.
    // The clamps above keep it within 0..16383.
    const auto value = static_cast<uint32_t>(level * 16383.0f);
    const uint8_t message[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>((value >> 7) & 0x7F), 0xF7};
    RouteSysEx(message, sizeof message);
}

void BuildMasterFineTune(int32_t cents, uint8_t out[14])
{
    // 1024 stands for no detuning and one cent is 10 units, so -100..100 cents gives 24..2024. The
    // value is split into four nibbles because SysEx data bytes must stay below 0x80: 50 cents
    // gives 1524, or 0x05F4, sent as 00 05 0F 04.
    const auto value = static_cast<uint32_t>(1024 + 10 * cents) & 0xFFFF;
    const uint8_t head[] = {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x00};
    for (int i = 0; i < 8; ++i) out[i] = head[i];
    out[8] = static_cast<uint8_t>((value >> 12) & 0x0F);
    out[9] = static_cast<uint8_t>((value >> 8) & 0x0F);
    out[10] = static_cast<uint8_t>((value >> 4) & 0x0F);
    out[11] = static_cast<uint8_t>(value & 0x0F);
    uint32_t sum = 0;
    for (int i = 5; i < 12; ++i) sum += out[i];
    // The checksum brings the address and data bytes to a multiple of 128. For 50 cents they add
    // up to 88, so it is 40; the outer remainder turns 128 into 0 when the sum is already a
    // multiple.
    out[12] = static_cast<uint8_t>((128 - sum % 128) % 128);
    out[13] = 0xF7;
}

void SendMasterFineTune(int32_t cents)
{
    uint8_t message[14];
    BuildMasterFineTune(cents, message);
    RouteSysEx(message, sizeof message);
}

void ApplyClickSettings()
{
    const int32_t when = gWhenToPlayClick.load(std::memory_order_relaxed);
    gPlayerState->clickOn = when != 0 ? 1 : 0;
    // Setting 3 turns the click on with mode 0, the mode without a bar limit; 1 and 2 carry over
    // as they are.
    gPlayerState->clickMode = when == 1 ? 1 : when == 2 ? 2 : 0;
    HearTheClicksInTheLoadedSong();
}

void UpdateClickChannel()
{
    const int32_t unit = gWhatClickOutputUnit.load(std::memory_order_relaxed);
    // The result depends on the click unit, the output kind and the device click channel, so a
    // change to one of them reaches clickChannel only when this runs again. A click that doesn't
    // go to a device uses channel 9, counted from 0, the General MIDI drum channel.
    const bool toCoreMIDI = unit == kClickToMidiDevice || (unit == kClickLikeTheSong && gWhatMidiManager.load(std::memory_order_relaxed) == kOutputCoreMIDI);
    gPlayerState->clickChannel = static_cast<uint8_t>(toCoreMIDI ? gCoreMidiClickChannel.load(std::memory_order_relaxed) & 0x0F : 9);
    HearTheClicksInTheLoadedSong();
}

bool ClickSoundsOnTheSongOutput()
{
    switch (gWhatClickOutputUnit.load(std::memory_order_relaxed)) {
    case kClickLikeTheSong: return true;
    case kClickToSynth: return gWhatMidiManager.load(std::memory_order_relaxed) == kOutputSynth;
    default: return false;
    }
}

bool IsQueueSongEndMode()
{
    const int32_t when = gWhenSongEnds.load(std::memory_order_relaxed);
    return when == 3 || when == 5;
}
