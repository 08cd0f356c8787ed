/*
 * Turns received MIDI packets into either synthesiser sound or remote control of the engine.
 * MyMIDIInput::read picks the path for a whole packet list: PlayThroughPacket feeds the
 * synthesiser, RemotePacket goes on to learning, learned actions, song choice or thru. Both walk a
 * packet by index and share TakeChannelMessage to reject cut or damaged messages. Engine commands
 * are posted to the main queue with the raw engine pointer, while thru output, synthesiser output
 * and lamps are handled directly on the calling thread.
 */
#include "engine/MyMIDIInput.h"

#include "engine/CMidiOutput.h"
#include "engine/MidiInputCommands.h"
#include "engine/MidiLearnTable.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/midi/MidiTypes.h"
#include "songmodel/SongStore.h"

std::atomic<uint8_t> gMidiLearnModeActive{0};
std::atomic<uint8_t> gUseMidiInputForSoftwareSynth{0};
std::atomic<uint8_t> gMidiInputProgramMessagesOnOff{0};
std::atomic<int32_t> gMidiInputProgramMessagesMIDIChannel{16};

MyMIDIInput g_theIOSMidiInput;

namespace {

constexpr int32_t kAnyChannel = 16;
constexpr int32_t kRandomNextSong = 4;  // gWhenSongEnds: play a random song next

// Stops at 0xEF because 0xF0 and above are system messages, which carry no channel and have other
// lengths.
bool IsChannelStatus(uint8_t byte) { return byte >= 0x80 && byte <= 0xEF; }
bool IsDataByte(uint8_t byte) { return byte < 0x80; }
// In MIDI a note-on with velocity 0 ends a note, so it doesn't count as sounding.
bool IsNoteOnWithVelocity(uint8_t status, uint8_t velocity) { return (status & 0xF0) == 0x90 && velocity > 0; }

// Bytes of a channel message with this status, the status included.
size_t ChannelMessageLength(uint8_t status)
{
    // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other kinds two:
    // 0xC5 gives 2, 0x95 gives 3.
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

// A whole channel message at data[at], or false when the packet ends before
// its data bytes or a data byte is missing (a status in its place): such a
// message is damaged and only its status byte is passed over.
bool TakeChannelMessage(const uint8_t* data, size_t length, size_t at, uint8_t& data1, uint8_t& data2)
{
    const size_t needed = ChannelMessageLength(data[at]);
    // Must come before the reads below: a note-on at index 4 of a 6-byte packet needs 4 + 3 = 7
    // bytes and is refused.
    if (at + needed > length) return false;
    data1 = data[at + 1];
    data2 = needed == 3 ? data[at + 2] : 0;
    return IsDataByte(data1) && IsDataByte(data2);
}

using Command = void (MidiInputCommands::*)();

// A template because the song-loading commands return bool and so don't fit the Command type; the
// result is dropped.
template <class C>
void OnMain(MidiInputCommands* engine, C command)
{
    if (!engine) return;
    fnd::DispatchQueue::main().async([engine, command] { (engine->*command)(); });
}

void PauseContinueAndSwitchView(MidiInputCommands* engine)
{
    if (!engine) return;
    // Both calls share one task, so the view switch runs right after the pause or continue with no
    // other queued work between them.
    fnd::DispatchQueue::main().async([engine] {
        engine->pauseContinue();
        engine->autoSwitchViewFromRemoteMIDIMessage();
    });
}

void SelectSong(MidiInputCommands* engine, uint8_t row)
{
    // A song is chosen only while nothing plays; this is tested when the message arrives, not when
    // the posted task runs.
    if (!engine || engine->isPlaying()) return;
    fnd::DispatchQueue::main().async([engine, row] { engine->playlistSongSelectFromMIDIInput(row); });
}

void PostLearnNotification(uint8_t status, uint8_t data1, uint8_t data2)
{
    fnd::Value::Dictionary message{{"status", fnd::Value(status)}, {"byte1", fnd::Value(data1)}, {"byte2", fnd::Value(data2)}};
    fnd::NotificationCenter::defaultCenter().postOnMainThread({kMidiLearnNotification, nullptr, fnd::Value(std::move(message))}, false);
}

// The command of each action that asks for one engine call.
Command PlainCommand(int32_t action)
{
    switch (action) {
    case kMidiLearnStop:
    case kMidiLearnRewindToStart:
        return &MidiInputCommands::stop;
    case kMidiLearnToggleWaitAuto:
        return &MidiInputCommands::toggleSelectionStartsPlaybackFromRemoteMIDIMessage;
    case kMidiLearnToggleLyricsFiles:
        return &MidiInputCommands::toggleLyricsFilesViewFromRemoteMIDIMessage;
    case kMidiLearnToggleLyricsPlaylists:
        return &MidiInputCommands::toggleLyricsPlaylistViewFromRemoteMIDIMessage;
    case kMidiLearnToggleMixerFiles:
        return &MidiInputCommands::toggleMixerFilesViewFromRemoteMIDIMessage;
    case kMidiLearnToggleMixerPlaylists:
        return &MidiInputCommands::toggleMixerPlaylistViewFromRemoteMIDIMessage;
    default:
        // Null makes RunAction do nothing, which is also where a start action ends up when a song
        // is already playing.
        return nullptr;
    }
}

void RunAction(MidiInputCommands* engine, int32_t action)
{
    if (!engine) return;
    if (action == kMidiLearnPauseContinue || (action == kMidiLearnStart && !engine->isPlaying())) {
        PauseContinueAndSwitchView(engine);
    } else if (action == kMidiLearnNextSong) {
        // The song-end rule is read as the message arrives, so a change made before the posted
        // task runs doesn't affect this step.
        const bool random = gWhenSongEnds.load(std::memory_order_relaxed) == kRandomNextSong;
        OnMain(engine, random ? &MidiInputCommands::randomlyLoadMidiFile : &MidiInputCommands::loadNextMidiFile);
    } else if (action == kMidiLearnPreviousSong) {
        OnMain(engine, &MidiInputCommands::loadPrevioustMidiFile);
    } else if (const Command command = PlainCommand(action)) {
        OnMain(engine, command);
    }
}

// Unlearned input: a program change may choose a song, anything else goes
// thru to the chosen destination on the thru channel.
void SongChoiceOrThru(MidiInputCommands* engine, uint8_t status, uint8_t data1, uint8_t data2)
{
    if ((status & 0xF0) == 0xC0 && gMidiInputProgramMessagesOnOff.load(std::memory_order_relaxed)) {
        const int32_t channel = gMidiInputProgramMessagesMIDIChannel.load(std::memory_order_relaxed);
        if (channel == kAnyChannel || channel == (status & 0x0F)) {
            // The message is used up here even if SelectSong ignores it during playback; a program
            // change on another channel goes on to the thru part.
            SelectSong(engine, data1);
            return;
        }
    }
    const int32_t destination = gLastSelectedCoreMIDIOutputDevice.load(std::memory_order_relaxed);
    if (destination == -1) return;
    PlayerState& state = *GetPlayerState();
    const uint8_t thruChannel = state.midiThruChannel;
    uint8_t channel = status & 0x0F;
    if (thruChannel < 16) {
        channel = thruChannel;
        // Keeps the message kind and replaces the channel: 0x93 with thru channel 5 becomes 0x95,
        // and the lamp below is then that of channel 5.
        status = static_cast<uint8_t>((status & 0xF0) | channel);
        g_theMidiOutput.SendMIDIEvent(destination, status, data1, data2);
    }
    if (status >= 0x90) state.noteLamps[channel] = 1;
}

void RemoteChannelMessage(MidiInputCommands* engine, uint8_t status, uint8_t data1, uint8_t data2)
{
    // While learning, the message is only announced, so pressing a control that already has an
    // action doesn't trigger it.
    if (gMidiLearnModeActive.load(std::memory_order_relaxed)) {
        PostLearnNotification(status, data1, data2);
        return;
    }
    const int32_t action = FindMidiLearnAction(status, data1, data2);
    if (action < 0) SongChoiceOrThru(engine, status, data1, data2);
    else RunAction(engine, action);
}

void RemotePacket(MidiInputCommands* engine, const uint8_t* data, size_t length)
{
    for (size_t at = 0; at < length;) {
        const uint8_t byte = data[at];
        uint8_t data1 = 0, data2 = 0;
        if (IsChannelStatus(byte)) {
            if (!TakeChannelMessage(data, length, at, data1, data2)) {
                // Moving one byte lets a status found in place of a data byte start its own
                // message: in 90 3C 80 3C 00 the note-on is dropped, 3C is skipped and the
                // note-off at index 2 is read whole.
                ++at;
                continue;
            }
            RemoteChannelMessage(engine, byte, data1, data2);
            at += ChannelMessageLength(byte);
            continue;
        }
        switch (byte) {
        case 0xF3:  // Song Select
            if (at + 1 < length && IsDataByte(data[at + 1])) {
                SelectSong(engine, data[at + 1]);
                // Skips the song number; the shared step at the end of the loop skips the status.
                // Without a valid number only the status is passed over.
                ++at;
            }
            break;
        case 0xFA:  // Start
            if (engine && !engine->isPlaying()) PauseContinueAndSwitchView(engine);
            break;
        case 0xFB:  // Continue
            PauseContinueAndSwitchView(engine);
            break;
        case 0xFC:  // Stop
            OnMain(engine, &MidiInputCommands::stop);
            break;
        default:
            break;
        }
        ++at;
    }
}

void PlayThroughChannelMessage(uint8_t status, uint8_t data1, uint8_t data2)
{
    PlayerState& state = *GetPlayerState();
    const int channel = status & 0x0F;
    // These channels lose every message, controllers and note-offs included.
    if (state.alwaysMutedChannels[channel]) return;
    const bool sounds = IsNoteOnWithVelocity(status, data2);
    // Mute and solo hold back only sounding note-ons. Note-offs and controllers still pass, so a
    // note begun before the mute can end and the channel's settings stay current.
    if (sounds && (state.mutedChannels[channel] || (state.anySolo && !state.soloChannels[channel]))) return;
    RouteChannelMessageTo(kOutputSynth, status, data1, data2);
    if (sounds) state.noteLamps[channel] = 1;
}

// The F7 that ends the SysEx starting at `from`, or null when the packet
// holds only a piece of it (the synthesiser takes whole messages only).
const uint8_t* FindSysExEnd(const uint8_t* from, const uint8_t* end)
{
    for (const uint8_t* at = from + 1; at < end; ++at)
        if (*at == 0xF7) return at;
    return nullptr;
}

void PlayThroughPacket(const uint8_t* data, size_t length)
{
    for (size_t at = 0; at < length;) {
        const uint8_t byte = data[at];
        uint8_t data1 = 0, data2 = 0;
        if (IsChannelStatus(byte) && TakeChannelMessage(data, length, at, data1, data2)) {
            PlayThroughChannelMessage(byte, data1, data2);
            at += ChannelMessageLength(byte);
        } else if (const uint8_t* end = byte == 0xF0 ? FindSysExEnd(data + at, data + length) : nullptr) {
            // The closing F7 is part of the message: with F0 at index 2 and F7 at index 7, 6 bytes
            // are sent and reading goes on at index 8.
            SendSysExToSynth(data + at, static_cast<uint32_t>(end + 1 - (data + at)));
            at = static_cast<size_t>(end + 1 - data);
        } else {
            // Reached by stray data bytes, damaged messages, an unfinished SysEx and other system
            // bytes; one byte is skipped and the next is tried.
            ++at;
        }
    }
}

} // namespace

MyMIDIInput::~MyMIDIInput() { Close(); }

void MyMIDIInput::read(const uint8_t* packetList, size_t size)
{
    MidiInputCommands* engine = this->engine();
    // Set before the checks below, so input counts as received even when it is then dropped.
    if (engine) engine->setMbReceivedMIDIInputMessages(true);

    midi::PacketListReader reader(packetList, size);
    midi::PacketView packet{};
    if (gUseMidiInputForSoftwareSynth.load(std::memory_order_relaxed)) {
        // With the synthesiser closed or stopped the whole list is dropped; it doesn't fall back
        // to remote control.
        if (!IsSynthOpen() || !IsSynthRunning()) return;
        while (reader.next(packet)) PlayThroughPacket(packet.data, packet.length);
        return;
    }
    // Learning works without a song, but every remote command, song choice and thru needs one
    // loaded.
    if (!gMidiLearnModeActive.load(std::memory_order_relaxed) && !gSongLoaded.load(std::memory_order_relaxed)) return;
    while (reader.next(packet)) RemotePacket(engine, packet.data, packet.length);
}
