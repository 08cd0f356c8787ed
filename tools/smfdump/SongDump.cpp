/*
 * Writes the contents of song slot 0 and the conductor lists as text lines to a caller's stream.
 * The summary walks each chain to count, the event listing walks it again to print, and both step
 * conductor lists with NextCell and track chains with NextEvent. These two views read the global
 * song store and player state, so the store must be set up before they are called. The scan view
 * stands apart: it fills a local MidiFileInfo from the file itself and needs no loaded song.
 */
#include "SongDump.h"

#include "engine/PlayerState.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

namespace {

// Stops at the first null, end or link cell and counts none of these, so a null list gives 0.
int CountCells(EventCell* first)
{
    int count = 0;
    for (EventCell* cell = first; cell && !IsEndCell(cell) && !IsLinkCell(cell); cell = NextCell(cell)) ++count;
    return count;
}

bool IsSoundingNoteOn(const EventCell* cell)
{
    // The mask drops the channel, so 93 3C 40 counts just as 90 3C 40 does. 93 3C 00 does not,
    // because MIDI treats a note-on with velocity 0 as a note-off.
    return (cell->status & 0xF0) == 0x90 && cell->data2 > 0;
}

void PrintBytes(FILE* out, const std::vector<uint8_t>& bytes)
{
    for (uint8_t byte : bytes) std::fprintf(out, " %02X", byte);
}

void PrintCell(FILE* out, const char* where, EventCell* cell)
{
    std::fprintf(out, "%s %d %02X %d %d", where, cell->tick, cell->status, cell->data1, cell->data2);
    // The whole status byte is compared, so a channel message matches no case and ends after its
    // four plain fields. The cases append to the same line, which is closed once below.
    switch (cell->status) {
    case kStatusSysEx: PrintBytes(out, ReadSysExBytes(cell, 1 << 20)); break;
    case kStatusSequencerSpecific: PrintBytes(out, ReadSequencerSpecificBytes(cell)); break;
    case kStatusText: std::fprintf(out, " kind %d \"%s\"", cell->aux, OneLine(ReadEventText(cell)).c_str()); break;
    case kStatusTempo: std::fprintf(out, " bpm100 %d", UnpackTempo(cell)); break;
    default: break;
    }
    std::fputc('\n', out);
}

void PrintList(FILE* out, const char* name, EventCell* first)
{
    for (EventCell* cell = first; cell && !IsEndCell(cell) && !IsLinkCell(cell); cell = NextCell(cell))
        PrintCell(out, name, cell);
}

// The events kept by their bytes: tick, the file's status and meta type, the
// order within the tick, the flags, the data.
void PrintKept(FILE* out, const std::string& where, EventCell* first)
{
    for (const KeptEvent& e : ReadKeptChain(first)) {
        std::fprintf(out, "%s %d %02X %02X order %u flags %d", where.c_str(), e.tick, e.status, e.type, e.order, e.flags);
        // PrintBytes takes only a vector of uint8_t, so the data is copied into one element by
        // element.
        PrintBytes(out, std::vector<uint8_t>(e.data.begin(), e.data.end()));
        std::fputc('\n', out);
    }
}

}  // namespace

std::string OneLine(const std::string& text)
{
    std::string line;
    for (char c : text) {
        // A three-character text of a, line break, b comes out as four characters. Quotes,
        // backslashes and carriage returns pass through unchanged.
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

void PrintSongSummary(FILE* out, const std::string& path, bool loaded, const std::string& message)
{
    SongSlot& slot = gSongStore->slots[0];
    int tracksInUse = 0;
    // Counted in a pass of its own because the number is printed ahead of the track lines.
    for (const TrackHeader& track : slot.tracks) tracksInUse += track.inUse ? 1 : 0;
    std::fprintf(out, "file %s\n", path.c_str());
    std::fprintf(out, "result %s %s\n", loaded ? "loaded" : "refused", OneLine(message).c_str());
    std::fprintf(out, "format %d division %d tracks %d end %d\n", gLoadedFileFormat, gSaveDivision, tracksInUse,
                 gPlayerState->songEnd.load());
    long totalEvents = 0;
    long totalNotes = 0;
    for (int index = 0; index < kTracksPerSlot; ++index) {
        const TrackHeader& track = slot.tracks[index];
        // Tested before the chain is touched. The index printed is the slot position, so the track
        // numbers can have gaps.
        if (!track.inUse) continue;
        long events = 0;
        long notes = 0;
        // There is no null test here: a track in use must have a first cell and a chain that
        // reaches an end cell.
        for (EventCell* cell = track.first; !IsEndCell(cell); cell = NextEvent(cell)) {
            ++events;
            notes += IsSoundingNoteOn(cell) ? 1 : 0;
        }
        totalEvents += events;
        totalNotes += notes;
        std::fprintf(out, "track %d channel %d events %ld notes %ld name \"%s\"\n", index, track.channel, events,
                     notes, OneLine(track.name).c_str());
    }
    ConductorLists& lists = gConductorLists[0];
    // The signature count follows the player state's current list, while tempos and keys come from
    // conductor list set 0.
    std::fprintf(out, "conductor tempos %d signatures %d keys %d first-tempo %d\n", CountCells(lists.tempo.first),
                 CountCells(gPlayerState->signatureList->first), CountCells(lists.keySignatures.first), gSongTempo);
    // Sums of the track lines above; conductor cells and kept events are not included.
    std::fprintf(out, "total events %ld notes %ld\n", totalEvents, totalNotes);
}

void PrintSongEvents(FILE* out)
{
    ConductorLists& lists = gConductorLists[0];
    PrintList(out, "tempo", lists.tempo.first);
    PrintList(out, "signature", gPlayerState->signatureList->first);
    PrintList(out, "key", lists.keySignatures.first);
    SongSlot& slot = gSongStore->slots[0];
    for (int index = 0; index < kTracksPerSlot; ++index) {
        const TrackHeader& track = slot.tracks[index];
        if (!track.inUse) continue;
        std::string where = "event " + std::to_string(index);
        for (EventCell* cell = track.first; !IsEndCell(cell); cell = NextEvent(cell))
            PrintCell(out, where.c_str(), cell);
        PrintKept(out, "kept " + std::to_string(index), track.kept);
    }
    PrintKept(out, "kept conductor", slot.conductorKept);
}

bool PrintScan(FILE* out, const std::string& path)
{
    char name[kNameCapacity] = {};
    MidiFileInfo info;
    info.requested = kMidiInfoName | kMidiInfoTempo | kMidiInfoKey;
    info.name = name;
    info.nameSize = sizeof name;
    bool ok = ScanMidiFileInfo(path.c_str(), info);
    std::fprintf(out, "file %s\n", path.c_str());
    // The temporary string from OneLine lives until the whole fprintf call ends, so its pointer
    // stays valid while it is printed.
    std::fprintf(out, "scan %s found %d name \"%s\" tempo %d key %d %d\n", ok ? "ok" : "failed", info.found,
                 (info.found & kMidiInfoName) ? OneLine(name).c_str() : "", info.tempo, info.sharps, info.minor);
    return ok;
}
