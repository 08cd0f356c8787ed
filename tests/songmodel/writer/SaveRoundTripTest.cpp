#include "SaveFixture.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/MidiFileWriter.h"
#include "support/songmodel/ListedName.h"
#include "support/smf/Corpus.h"
#include "support/smf/TrackChunks.h"
#include "support/songmodel/SongBuilder.h"

#include <algorithm>
#include <cctype>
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
    const std::vector<std::filesystem::path> files = smf::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << smf::NoCorpus();
    ASSERT_TRUE(EnsureSongStore());
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    const int32_t savedOptions = gAfterLoadingOptions;
    gAfterLoadingOptions = 0; // the scan's own insertions are tested elsewhere
    ScratchFolder folder;
    int roundTrips = 0;
    for (const std::filesystem::path& path : files) {
        const std::string file = path.string();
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

// Songs shaped as real files keep what is not music: credits in tracks that
// hold only a name, or a name and a port; ports and SMPTE offsets; texts of
// every kind, among them bytes a text seldom holds, in every track.
std::vector<std::pair<std::string, smf::Bytes>> SongsWithCredits()
{
    using smf::FileBuilder;
    using smf::TrackBuilder;
    const smf::Bytes smpte = {0x61, 0x00, 0x02, 0x10, 0x00};
    auto notes = [](TrackBuilder track, int channel) {
        return track.Program(0, channel, 52).NoteOn(0, channel, 60, 100).NoteOff(480, channel, 60).NoteOn(0, channel, 62, 90).NoteOff(480, channel, 62);
    };
    std::vector<std::pair<std::string, smf::Bytes>> songs;

    FileBuilder hymn(1, 480);
    hymn.Track(TrackBuilder().TrackName(0, "Shall We Gather at the River").Meta(0, 0x21, {0}).Meta(0, 0x54, smpte)
                   .Tempo(0, 600000).TimeSignature(0, 3, 2).EndOfTrack());
    hymn.Track(TrackBuilder().TrackName(0, "Words by William Orcutt Cushing, 1856").EndOfTrack());
    hymn.Track(TrackBuilder().TrackName(0, "Music by George Frederick Root, 1820-1895").Meta(0, 0x21, {1}).EndOfTrack());
    hymn.Track(TrackBuilder().EndOfTrack());  // nothing but its end
    hymn.Track(notes(TrackBuilder().TrackName(0, "Soprano").Meta(0, 0x21, {0}).Text(0, 0x04, "Choir Aahs"), 0)
                   .Lyric(0, "Shall").Lyric(480, "we").EndOfTrack());
    hymn.Track(TrackBuilder().TrackName(0, "Sequenced on 25 June 1999").KeySignature(0, -1, 0).EndOfTrack());
    hymn.Track(notes(TrackBuilder().TrackName(0, "Alto").Meta(0, 0x21, {1}).Meta(0, 0x54, smpte), 1).EndOfTrack());
    hymn.Track(TrackBuilder().Meta(0, 0x21, {2}).EndOfTrack());  // a port alone
    hymn.Track(TrackBuilder().TrackName(0, "http://example.org/hymns").Tempo(0, 500000).EndOfTrack());
    songs.emplace_back("hymn", hymn.Build());

    // The conductor's texts go into the first track chunk; its port and
    // offset stay with it.
    FileBuilder symphony(1, 96);
    symphony.Track(TrackBuilder().TrackName(0, "Symphony No. 5").TrackName(0, "Sequ. by J.F.Lucarelli")
                       .Text(0, 0x02, "\xA9 August 2000").Text(0, 0x01, "Allegro").Meta(0, 0x21, {5}).Meta(0, 0x54, smpte)
                       .Tempo(0, 500000).Text(960, 0x06, "Coda").EndOfTrack());
    symphony.Track(notes(TrackBuilder().TrackName(0, "Violins").Text(0, 0x07, "cue"), 0).EndOfTrack());
    songs.emplace_back("symphony", symphony.Build());

    // Its first event after a change of tempo: the offset still stands at time 0.
    TrackBuilder single = TrackBuilder().TrackName(0, "Single").Meta(0, 0x21, {7}).Meta(0, 0x54, smpte).Tempo(0, 500000).Tempo(240, 400000);
    for (uint8_t type : {0x01, 0x02, 0x04, 0x05, 0x06, 0x07}) single.Text(0, type, "text " + std::to_string(type));
    songs.emplace_back("format 0", FileBuilder(0, 480).Track(notes(single, 3).EndOfTrack()).Build());

    TrackBuilder odd = TrackBuilder().TrackName(0, "  ").TrackName(0, std::string(120, 'n')).TrackName(0, "later");
    for (const std::string& text : {std::string("a\x01" "b"), std::string("\x02"), std::string("ends\0", 5),
                                    std::string("in\0side", 7), std::string("caf\xE9 \xFF\x80"), std::string(300, 't'),
                                    std::string()})
        odd.Text(0, 0x01, text).Lyric(0, text);
    songs.emplace_back("texts", FileBuilder(1, 192).Track(TrackBuilder().Tempo(0, 500000).EndOfTrack())
                                     .Track(notes(odd, 0).EndOfTrack()).Build());
    return songs;
}

// The name a store keeps of a track's names: the first that is not blank,
// else the first that is not empty; at most 100 bytes, up to a 0.
std::string KeptName(const std::vector<std::string>& names)
{
    std::vector<std::string> kept;
    for (const std::string& name : names) {
        const std::string cut = name.substr(0, 100);
        kept.push_back(cut.substr(0, cut.find('\0')));
    }
    auto blank = [](const std::string& n) { return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isspace(c); }); };
    for (const std::string& name : kept)
        if (!blank(name)) return name;
    for (const std::string& name : kept)
        if (!name.empty()) return name;
    return "";
}

std::vector<std::pair<uint8_t, std::string>> KeptTexts(const smf::TrackChunk& chunk)
{
    std::vector<std::pair<uint8_t, std::string>> texts;
    for (const auto& [type, text] : chunk.texts) texts.emplace_back(type, text.substr(0, 256));
    return texts;
}

// A saved file holds every track of the original that carried an event, in
// order, with its name, port, SMPTE offset and texts. A format 1 file's
// conductor chunk keeps its port and offset; its texts (and any music) come
// first in the first track chunk.
void ExpectTracksKept(const smf::Bytes& original, const smf::Bytes& saved)
{
    const smf::ChunkListing before = smf::ListTrackChunks(original);
    const smf::ChunkListing after = smf::ListTrackChunks(saved);
    ASSERT_FALSE(after.chunks.empty());
    const bool conductorChunk = before.format == 1;
    std::vector<smf::TrackChunk> expected;
    for (size_t c = conductorChunk ? 1 : 0; c < before.chunks.size(); ++c)
        if (before.chunks[c].carriesEvent) expected.push_back(before.chunks[c]);
    const std::vector<smf::TrackChunk> tracks(after.chunks.begin() + (after.format == 1 ? 1 : 0), after.chunks.end());
    if (conductorChunk) {
        const smf::TrackChunk& conductor = before.chunks[0];
        EXPECT_EQ(after.chunks[0].port, conductor.port);
        EXPECT_EQ(after.chunks[0].smpteOffset, conductor.smpteOffset);
        EXPECT_TRUE(after.chunks[0].texts.empty());
        if (!conductor.texts.empty() || tracks.size() == expected.size() + 1) {
            smf::TrackChunk moved;
            moved.names = conductor.names;
            moved.texts = conductor.texts;
            expected.insert(expected.begin(), moved);
        }
    }
    ASSERT_EQ(tracks.size(), expected.size());
    for (size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        EXPECT_EQ(KeptName(tracks[t].names), KeptName(expected[t].names));
        EXPECT_EQ(tracks[t].port, expected[t].port);
        EXPECT_EQ(tracks[t].smpteOffset, expected[t].smpteOffset);
        EXPECT_EQ(tracks[t].smpteOffsetTime, 0u);
        EXPECT_EQ(KeptTexts(tracks[t]), KeptTexts(expected[t]));
    }
}

TEST(SaveRoundTrip, AnUntouchedSaveKeepsEveryTrackWithItsNamePortOffsetAndTexts)
{
    ASSERT_TRUE(EnsureSongStore());
    std::vector<std::pair<std::string, smf::Bytes>> songs = SongsWithCredits();
    const size_t generated = songs.size();
    const std::vector<std::filesystem::path> corpus = smf::CorpusFiles();
    for (const auto& file : corpus) songs.emplace_back(file.string(), ReadFileBytes(file.string()));
    ScratchFolder folder;
    const std::string original = folder.File("original.mid"), saved = folder.File("saved.mid"), again = folder.File("again.mid");
    size_t kept = 0;
    for (size_t i = 0; i < songs.size(); ++i) {
        const auto& [name, bytes] = songs[i];
        SCOPED_TRACE(name);
        ASSERT_TRUE(smf::WriteBytes(original, bytes));
        if (!PLoadMIDI(nullptr, original.c_str(), true, true) || !gSongLoaded) {
            EXPECT_GE(i, generated) << "a song made here loads";
            continue;
        }
        ASSERT_TRUE(PSaveMIDI(nullptr, saved.c_str(), 0));
        ExpectTracksKept(bytes, ReadFileBytes(saved));
        // What was kept stays kept: the saved song saves as it is.
        ASSERT_TRUE(PLoadMIDI(nullptr, saved.c_str(), true, true));
        ASSERT_TRUE(PSaveMIDI(nullptr, again.c_str(), 0));
        EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(saved));
        ++kept;
    }
    // Real files are where the quirks are: without them only the songs made here were checked.
    if (corpus.empty()) GTEST_SKIP() << smf::NoCorpus();
    EXPECT_GT(kept, generated + 10);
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
