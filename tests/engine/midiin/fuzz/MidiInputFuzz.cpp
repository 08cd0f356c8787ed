// Any bytes from a MIDI source, in any packets, under any input settings:
// nothing reads outside a packet, and what reaches the synthesiser is only
// whole channel messages and whole SysEx messages.

#include "engine/MidiInputCommands.h"
#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/foundation/RunLoop.h"
#include "platform/midi/MidiTypes.h"
#include "songmodel/SongStore.h"
#include "support/synthkit/RecordingSynth.h"

#include <cstdlib>
#include <vector>

namespace {

// The commands do nothing, except that a playlist row outside 0 to 127 aborts, since an abort is
// what the fuzzer reports. playing is set anew for each input from the settings byte.
class QuietEngine final : public MidiInputCommands {
public:
    bool isPlaying() const override { return playing; }
    void setMbReceivedMIDIInputMessages(bool) override {}
    void pauseContinue() override {}
    void stop() override {}
    bool loadNextMidiFile() override { return true; }
    bool randomlyLoadMidiFile() override { return true; }
    bool loadPrevioustMidiFile() override { return true; }
    void playlistSongSelectFromMIDIInput(int32_t row) override
    {
        if (row < 0 || row > 127) std::abort();
    }
    void autoSwitchViewFromRemoteMIDIMessage() override {}
    void toggleSelectionStartsPlaybackFromRemoteMIDIMessage() override {}
    void toggleLyricsFilesViewFromRemoteMIDIMessage() override {}
    void toggleLyricsPlaylistViewFromRemoteMIDIMessage() override {}
    void toggleMixerFilesViewFromRemoteMIDIMessage() override {}
    void toggleMixerPlaylistViewFromRemoteMIDIMessage() override {}
    bool playing = false;
};

// True for F0 ... F7, and for a channel message of exactly three bytes with both data bytes under
// 0x80. A two-byte {0xC0, 7} fails, so a program change has to reach the synthesiser padded to
// three bytes.
bool IsWholeMessage(const std::vector<uint8_t>& m)
{
    if (m.empty()) return false;
    if (m[0] == 0xF0) return m.size() >= 2 && m.back() == 0xF7;
    if (m[0] < 0x80 || m[0] > 0xEF || m.size() != 3) return false;
    return m[1] < 0x80 && m[2] < 0x80;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static synthkit_test::RecordingSynth synth;
    static QuietEngine engine;
    // Runs on the first input alone; later inputs reuse the same synthesiser and engine.
    static const bool ready = [] {
        synthkit::SetDriver(&synth);
        InitializeOndrelSynth("bank.sf2");
        g_theIOSMidiInput.setEngine(&engine);
        return true;
    }();
    (void)ready;
    if (size < 4) return 0;

    // Four bytes of settings, then packets of (length, bytes).
    const uint8_t mode = data[0];
    // The player state, learn table and switches are globals that outlive a run. Setting them
    // afresh lets an input behave the same whichever inputs came before it.
    FillInitialPlayerState(*GetPlayerState());
    InitMidiLearnTable();
    gUseMidiInputForSoftwareSynth = mode & 1;
    gMidiLearnModeActive = (mode >> 1) & 1;
    gSongLoaded = (mode >> 2) & 1;
    SetMidiLearnCheckSecondDataByte((mode >> 3) & 1);
    gMidiInputProgramMessagesOnOff = (mode >> 4) & 1;
    engine.playing = (mode >> 5) & 1;
    GetPlayerState()->anySolo = (mode >> 6) & 1;
    gMidiInputProgramMessagesMIDIChannel = data[1] % 17;
    GetPlayerState()->midiThruChannel = data[2] % 17;
    GetPlayerState()->mutedChannels[data[3] & 0x0F] = 1;
    AssignMidiLearnEntry(data[3] % kMidiLearnActions, data[3] | 0x80, data[1] & 0x7F, data[2] & 0x7F);
    gLastSelectedCoreMIDIOutputDevice = -1;

    // A packet takes at least its length byte from the input, so there are fewer than size packets
    // and fewer than size payload bytes; this leaves room for them all.
    std::vector<uint8_t> list(midi::kPacketListHeaderBytes + size * (midi::kPacketHeaderBytes + 1));
    midi::PacketListWriter writer(list.data(), list.size());
    for (size_t at = 4; at < size;) {
        // A length byte of 45 asks for 45 % 40 = 5 bytes, cut to what is left after it. at < size
        // keeps the subtraction from wrapping.
        const size_t length = std::min<size_t>(data[at] % 40, size - at - 1);
        writer.add(0, data + at + 1, length);
        at += 1 + length;
    }
    synth.clear();
    g_theIOSMidiInput.read(writer.data(), writer.size());
    for (const auto& message : synth.messageBytes())
        if (!IsWholeMessage(message)) std::abort();
    // Gives work posted to the main loop a turn before the next input replaces the settings it was
    // posted under.
    fnd::RunLoop::main().runOnce(0);
    return 0;
}
