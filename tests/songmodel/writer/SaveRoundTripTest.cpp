#include "SaveFixture.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/MidiFileWriter.h"
#include "support/songmodel/ListedName.h"
#include "support/songmodel/SongBuilder.h"

#include <cstring>
#include <fluidsynth.h>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

// What a load leaves in the store, as the round trip compares it.
struct SongSnapshot {
    std::string songName;
    std::string firstTrackName;
    std::vector<std::string> tracks;     // per used track: name, channel and every event
    std::vector<std::string> conductor;  // tempo, active signature and key lists
    int noteOns = 0;
};

std::string Describe(EventCell* cell)
{
    std::ostringstream out;
    out << cell->tick << ':' << std::hex << int(cell->status) << ' ';
    switch (cell->status) {
    case kStatusSysEx:
        for (uint8_t b : ReadSysExBytes(cell, 1 << 20)) out << int(b) << ' ';
        break;
    case kStatusText: out << int(cell->aux) << ' ' << ReadEventText(cell); break;
    case kStatusSequencerSpecific:
        for (uint8_t b : ReadSequencerSpecificBytes(cell)) out << int(b) << ' ';
        break;
    default: out << int(cell->data1) << ' ' << int(cell->data2); break;
    }
    return out.str();
}

void DescribeList(std::vector<std::string>& out, const char* what, EventCell* first)
{
    for (EventCell* c = first; c != nullptr && !IsEndCell(c); c = NextCell(c))
        out.push_back(std::string(what) + " " + Describe(c) + " " + std::to_string(c->aux));
}

SongSnapshot Snapshot()
{
    SongSnapshot s;
    SongSlot& slot = gSongStore->slots[0];
    s.songName = slot.name;
    for (int t = 0; t < kSyncTrack; ++t) {
        TrackHeader& track = slot.tracks[t];
        if (!track.inUse || IsEndCell(track.first)) continue;
        if (s.tracks.empty()) s.firstTrackName = track.name;
        std::ostringstream out;
        out << '"' << track.name << "\" channel " << int(track.channel) << '\n';
        for (EventCell* cell = track.first; !IsEndCell(cell); cell = NextEvent(cell)) {
            out << Describe(cell) << '\n';
            if ((cell->status & 0xF0) == 0x90 && cell->data2 > 0) ++s.noteOns;
        }
        s.tracks.push_back(out.str());
    }
    // The tempo in force from the song start, then every later change: a file
    // without a tempo keeps the default list, its saved form says 120 BPM.
    EventCell* tempo = gConductorLists[0].tempo.first;
    while (!IsEndCell(NextCell(tempo)) && NextCell(tempo)->tick <= kSongStartTick) tempo = NextCell(tempo);
    s.conductor.push_back("start tempo " + std::to_string(UnpackTempo(tempo)));
    DescribeList(s.conductor, "tempo", NextCell(tempo));
    DescribeList(s.conductor, "signature", gPlayerState->signatureList->first);
    DescribeList(s.conductor, "key", gConductorLists[0].keySignatures.first);
    return s;
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const char* root = getenv("ORV_CORPUS_DIR");
    if (root == nullptr || !std::filesystem::is_directory(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".mid") files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// Loads `path`, saves it untouched to `saved`: the name the lists show
// afterwards, or nullopt when the song did not load or save.
std::optional<std::string> ListedNameAfterUntouchedSave(const std::string& path, const std::string& saved)
{
    if (!PLoadMIDI(nullptr, path.c_str(), true, true) || !PSaveMIDI(nullptr, saved.c_str(), 0)) return std::nullopt;
    return ListedSequenceName(saved);
}

// Note-ons (velocity above 0) FluidSynth's own file player sends for a file;
// -1 when it cannot load the file.
int FluidNoteOnCount(const std::string& path)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setnum(settings, "synth.sample-rate", 8000.0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    int count = 0;
    fluid_player_set_playback_callback(
        player,
        [](void* data, fluid_midi_event_t* event) {
            if (fluid_midi_event_get_type(event) == 0x90 && fluid_midi_event_get_velocity(event) > 0) ++*static_cast<int*>(data);
            return int(FLUID_OK);
        },
        &count);
    int result = -1;
    if (fluid_player_add(player, path.c_str()) == FLUID_OK && fluid_player_play(player) == FLUID_OK) {
        float left[1024], right[1024];
        // At most an hour of song time at 8 kHz.
        for (int block = 0; block < 3600 * 8000 / 1024 && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; ++block)
            fluid_synth_write_float(synth, 1024, left, 0, 1, right, 0, 1);
        result = fluid_player_get_status(player) == FLUID_PLAYER_DONE ? count : -2;
    }
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return result;
}

TEST(SaveRoundTrip, EveryCorpusFileThatLoadsComesBackTheSame)
{
    const std::vector<std::string> files = CorpusFiles();
    if (files.empty()) GTEST_SKIP() << "no corpus at ORV_CORPUS_DIR";
    ASSERT_TRUE(EnsureSongStore());
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    const int32_t savedOptions = gAfterLoadingOptions;
    gAfterLoadingOptions = 0; // the scan's own insertions are tested elsewhere
    ScratchFolder folder;
    int roundTrips = 0;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        if (!PLoadMIDI(nullptr, file.c_str(), true, true)) continue;
        const int format = gLoadedFileFormat;
        const SongSnapshot before = Snapshot();
        const std::string saved = folder.File("roundtrip.mid");
        if (before.tracks.empty()) { // nothing to write
            EXPECT_FALSE(PSaveMIDI(nullptr, saved.c_str(), 0));
            continue;
        }
        ASSERT_TRUE(PSaveMIDI(nullptr, saved.c_str(), 0));
        ASSERT_TRUE(PLoadMIDI(nullptr, saved.c_str(), true, true));
        const SongSnapshot after = Snapshot();
        ++roundTrips;

        EXPECT_EQ(after.tracks, before.tracks);
        EXPECT_EQ(after.conductor, before.conductor);
        // A song without a name takes its first track's name.
        EXPECT_EQ(after.songName, before.songName.empty() ? before.firstTrackName : before.songName);
        // The lists show the name they showed; a song they showed none for may show its track's now.
        const std::string listed = ListedSequenceName(file);
        if (!listed.empty()) {
            EXPECT_EQ(ListedSequenceName(saved), listed);
        }
        // A format-0 file of several tracks comes back as format 1.
        EXPECT_EQ(gLoadedFileFormat, format == 0 && before.tracks.size() > 1 ? 1 : format);
        // And an independent reader plays the same notes.
        EXPECT_EQ(FluidNoteOnCount(saved), after.noteOns);
    }
    gAfterLoadingOptions = savedOptions;
    std::cout << roundTrips << " of " << files.size() << " corpus files loaded and came back the same\n";
    EXPECT_GT(roundTrips, 10);
}

// A real symphony file names its first track twice, the work and then the
// movement; the lists show the first. A save of the untouched song must not
// move it elsewhere in the list.
TEST(SaveRoundTrip, AnUntouchedSaveKeepsTheNameTheListsShow)
{
    ASSERT_TRUE(EnsureSongStore());
    struct Case {
        const char* what;
        int format;
        std::vector<std::pair<uint32_t, std::string>> names;  // delta, name in the first track
    } cases[] = {
        {"format 1, two names", 1, {{0, "Symphony n\xB0 9 in C Major D. 944"}, {0, "IV - Finale : Allegro vivace"}}},
        {"format 1, three names", 1, {{0, "Title"}, {0, "Composer"}, {0, "Arranger"}}},
        {"format 0, two names", 0, {{0, "Title"}, {0, "Movement"}}},
        {"format 0, a second name later", 0, {{0, "Title"}, {480, "Chorus"}}},
        {"a blank name first", 1, {{0, "  "}, {0, "Title"}, {0, "Movement"}}},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smf::TrackBuilder first;
        for (const auto& [delta, name] : c.names) first.TrackName(delta, name);
        smf::TrackBuilder notes;
        notes.TrackName(0, "Piano").NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).EndOfTrack();
        smf::FileBuilder file(c.format, 480);
        if (c.format == 0) {
            first.NoteOn(0, 0, 60, 100).NoteOff(480, 0, 60).EndOfTrack();
            file.Track(first);
        } else {
            file.Track(first.EndOfTrack()).Track(notes);
        }
        const std::string path = folder.File("song.mid");
        ASSERT_TRUE(file.WriteTo(path));
        EXPECT_EQ(ListedNameAfterUntouchedSave(path, folder.File("saved.mid")), ListedSequenceName(path));
    }
}

} // namespace
