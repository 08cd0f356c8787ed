/*
 * Loads MIDI bytes into the global song store and copies what was stored into plain values that
 * tests can compare and print. LoadTest::Load writes the bytes to a temporary file and runs
 * PLoadMIDI on it. TrackEvents and the conductor functions then walk the cells of slot 0 or the
 * active signature list. They read shared state, so they have to be called after the load of
 * interest and before the next one.
 */
#include "LoadedSong.h"

#include <iomanip>
#include <ostream>

#include "engine/PlayerState.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

namespace {

// The store lives once per test program, as in the application.
class SongStoreEnvironment : public ::testing::Environment {
public:
    // A fatal failure here keeps GoogleTest from running the tests without a store.
    void SetUp() override { ASSERT_TRUE(InitSongStore()); }
    void TearDown() override { ShutdownSongStore(); }
};

// Registers the environment during static initialisation, before main runs the tests. GoogleTest
// takes ownership and deletes it.
[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new SongStoreEnvironment);

std::vector<ConductorCell> ListCells(EventCell* first)
{
    std::vector<ConductorCell> cells;
    // The walk stops at a null pointer, an end cell or a link cell, as the last two hold no
    // conductor event.
    for (EventCell* cell = first; cell && !IsEndCell(cell) && !IsLinkCell(cell); cell = NextCell(cell)) {
        switch (cell->status) {
        case kStatusTempo: cells.push_back({cell->tick, cell->status, UnpackTempo(cell), 0}); break;
        case kStatusKeySignature:
            // Sharps are stored in an unsigned byte, so the cast brings flats back: 0xFE becomes
            // -2.
            cells.push_back({cell->tick, cell->status, static_cast<int8_t>(cell->data1), cell->data2});
            break;
        default: cells.push_back({cell->tick, cell->status, cell->data1, cell->data2}); break;
        }
    }
    return cells;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const StoredEvent& e)
{
    out << "{" << e.tick << " " << std::hex << int(e.status) << " " << int(e.data1) << " " << int(e.data2);
    if (e.aux) out << " aux " << int(e.aux);
    // The width holds for one number only and is set again for each byte, while the fill character
    // stays until it is reset below. The int cast prints a number instead of a character.
    for (uint8_t b : e.payload) out << " " << std::setw(2) << std::setfill('0') << int(b);
    return out << std::dec << std::setfill(' ') << "}";
}

std::ostream& operator<<(std::ostream& out, const ConductorCell& c)
{
    return out << "{" << c.tick << " " << std::hex << int(c.status) << std::dec << " " << c.value << " "
               << c.value2 << "}";
}

std::vector<StoredEvent> ChainEvents(EventCell* first)
{
    std::vector<StoredEvent> events;
    for (EventCell* cell = first; cell && !IsEndCell(cell); cell = NextEvent(cell)) {
        StoredEvent event{cell->tick, cell->status, cell->data1, cell->data2};
        switch (cell->status) {
        // The data bytes are cleared so that only the payload is compared. The read is capped at 1
        // MiB.
        case kStatusSysEx: event.payload = ReadSysExBytes(cell, 1 << 20); event.data1 = event.data2 = 0; break;
        case kStatusText: {
            std::string text = ReadEventText(cell);
            event.payload.assign(text.begin(), text.end());
            event.aux = cell->aux;
            event.data1 = event.data2 = 0;
            break;
        }
        case kStatusSequencerSpecific: event.payload = ReadSequencerSpecificBytes(cell); break;
        default: break;
        }
        events.push_back(event);
    }
    return events;
}

std::vector<StoredEvent> TrackEvents(int track)
{
    const TrackHeader& header = gSongStore->slots[0].tracks[track];
    // An unused track gives an empty list, and its first cell is not touched.
    if (!header.inUse) return {};
    return ChainEvents(header.first);
}

std::vector<ConductorCell> TempoCells() { return ListCells(gConductorLists[0].tempo.first); }
std::vector<ConductorCell> SignatureCells() { return ListCells(gPlayerState->signatureList->first); }
std::vector<ConductorCell> KeyCells() { return ListCells(gConductorLists[0].keySignatures.first); }

std::vector<int> TracksInUse()
{
    std::vector<int> used;
    for (int t = 0; t < 64; ++t)
        if (gSongStore->slots[0].tracks[t].inUse) used.push_back(t);
    return used;
}

void LoadTest::SetUp()
{
    savedAfterLoadingOptions_ = gAfterLoadingOptions;
    gAfterLoadingOptions = 0;
}

void LoadTest::TearDown()
{
    gAfterLoadingOptions = savedAfterLoadingOptions_;
}

bool LoadTest::Load(const smf::Bytes& bytes, bool quiet, bool silent)
{
    // Drops the messages of an earlier load, so the recorder holds only those of this one.
    alerts_.texts.clear();
    std::string path = dir_.Write("song.mid", bytes);
    return PLoadMIDI(nullptr, path.c_str(), quiet, silent);
}
