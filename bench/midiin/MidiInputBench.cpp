// What the MIDI receive thread spends per packet list: play-through into the
// playing kit, and a remote-mode message that misses a full learn table.

#include "engine/MidiLearnTable.h"
#include "engine/MyMIDIInput.h"
#include "engine/OutputRouting.h"
#include "engine/PlayerState.h"
#include "engine/SynthOutput.h"
#include "platform/midi/MidiTypes.h"
#include "platform/synthkit/SynthKit.h"
#include "songmodel/SongStore.h"
#include "support/soundbank/SignalMeasure.h"
#include "support/soundbank/SoundBankBuilder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// A note-on, a controller and the note-off in one packet.
std::vector<uint8_t> KeyboardPacketList(uint8_t key)
{
    // Three channel messages of three bytes on the first channel: note-on at velocity 90,
    // controller 1 at 64, then note-off for the same key.
    const uint8_t bytes[] = {0x90, key, 90, 0xB0, 1, 64, 0x80, key, 0};
    std::vector<uint8_t> list(midi::PacketListBytesFor(sizeof bytes));
    midi::PacketListWriter writer(list.data(), list.size());
    writer.add(0, bytes, sizeof bytes);
    return list;
}

void BM_PlayThrough(benchmark::State& state)
{
    // Chosen before the synthesiser starts, so that it opens no real audio device.
    soundbank::UseDummyAudioDriver();
    std::string bank = synthkit::DefaultBankPath();
    if (!std::filesystem::exists(bank)) {
        // Without the default bank a generated one is written and used, so timings from machines
        // with different banks are not directly comparable.
        bank = (std::filesystem::temp_directory_path() / "orv-bench-midiin.sf2").string();
        soundbank::WriteBankFile(bank, soundbank::BuildSoundFont());
    }
    if (InitializeOndrelSynth(bank.c_str()) != 1) {
        state.SkipWithError("no live synthesiser");
        return;
    }
    FillInitialPlayerState(*GetPlayerState());
    // Set only once the synthesiser is running, so the early return above has nothing to undo;
    // cleared after the loop because the next benchmark relies on it being off.
    gUseMidiInputForSoftwareSynth = 1;
    std::vector<std::vector<uint8_t>> lists;
    // Keys 48 to 71 give 24 lists, built ahead so the loop times only the reading; a key comes
    // round again every 24 passes.
    for (uint8_t key = 48; key < 72; ++key) lists.push_back(KeyboardPacketList(key));
    MyMIDIInput input;
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& list = lists[next];
        input.read(list.data(), list.size());
        next = (next + 1) % lists.size();
    }
    gUseMidiInputForSoftwareSynth = 0;
    ShutdownOndrelSynth();
    // Counts messages, not lists: each list carries three.
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_PlayThrough);

void BM_UnlearnedMessageWithoutThru(benchmark::State& state)
{
    FillInitialPlayerState(*GetPlayerState());
    InitMidiLearnTable();
    // Fill every entry with a controller message on another channel. The list sends 0xB0 with
    // controller 1, while entry 1 holds 0xB5 with 1, so the status byte differs even where the
    // number agrees.
    for (int n = 0; n < kMidiLearnActions; ++n) AssignMidiLearnEntry(n, 0xB5, static_cast<uint8_t>(n), 127);
    gSongLoaded = true;
    MyMIDIInput input;
    const std::vector<uint8_t> list = KeyboardPacketList(60);
    for (auto _ : state) input.read(list.data(), list.size());
    // Global state, put back so that it does not carry over into a later benchmark.
    gSongLoaded = false;
    state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_UnlearnedMessageWithoutThru);

}  // namespace

BENCHMARK_MAIN();
