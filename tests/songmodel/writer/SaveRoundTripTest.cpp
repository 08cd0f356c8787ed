#include "SaveFixture.h"
#include "songmodel/ChannelMixerTables.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/MidiFileWriter.h"
#include "songmodel/PostLoadScan.h"
#include "songmodel/SongLocate.h"
#include "songmodel/SongTime.h"
#include "support/engine/PlaybackHarness.h"
#include "support/songmodel/ListedName.h"
#include "support/smf/Corpus.h"
#include "support/smf/TrackChunks.h"
#include "support/songmodel/SongBuilder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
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
    std::vector<std::string> tracks;     // per used track: name, channel and every event, kept ones but names and prefixes
    std::vector<std::string> conductor;  // tempo, active signature and key lists, kept events but names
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

// An event kept by its bytes; its order within its tick, which a save may
// change among the events of one tick, is left out.
std::string Describe(const KeptEvent& e)
{
    std::ostringstream out;
    out << e.tick << ": kept " << std::hex << int(e.status) << ' ' << int(e.type) << ' ' << int(e.flags);
    for (unsigned char c : e.data) out << ' ' << int(c);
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
        // A channel prefix and a name the writer gives a track that had none are kept after a load of its save.
        for (const KeptEvent& e : ReadKeptChain(track.kept))
            if (e.type != 0x20 && e.type != 0x03) out << Describe(e) << '\n';
        s.tracks.push_back(out.str());
    }
    // A song without a name gets its first track's: the names are compared by it.
    for (const KeptEvent& e : ReadKeptChain(slot.conductorKept))
        if (e.type != 0x03) s.conductor.push_back(Describe(e));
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

constexpr int kTimingRate = 32000;
constexpr int kCountingRate = 8000;  // a quicker run, where only the notes count

// When FluidSynth's own file player sends each note-on (velocity above 0) of
// a file, in milliseconds from its start, to the synthesiser's block of 64
// frames at `rate` (2 ms at 32 kHz); nullopt when it cannot play the file
// to its end.
std::optional<std::vector<double>> FluidNoteOnTimes(const std::string& path, int rate)
{
    constexpr int kBlock = 64;  // the synthesiser's own: the player is called once a block
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    struct Heard {
        int rate;
        int64_t frames = 0;
        std::vector<double> times;
    } heard{rate, 0, {}};
    fluid_player_set_playback_callback(
        player,
        [](void* data, fluid_midi_event_t* event) {
            auto* heard = static_cast<Heard*>(data);
            if (fluid_midi_event_get_type(event) == 0x90 && fluid_midi_event_get_velocity(event) > 0)
                heard->times.push_back(double(heard->frames) * 1000 / heard->rate);
            return int(FLUID_OK);
        },
        &heard);
    std::optional<std::vector<double>> result;
    if (fluid_player_add(player, path.c_str()) == FLUID_OK && fluid_player_play(player) == FLUID_OK) {
        float left[kBlock], right[kBlock];
        // At most an hour of song time.
        for (; heard.frames < int64_t{3600} * rate && fluid_player_get_status(player) == FLUID_PLAYER_PLAYING; heard.frames += kBlock)
            fluid_synth_write_float(synth, kBlock, left, 0, 1, right, 0, 1);
        if (fluid_player_get_status(player) == FLUID_PLAYER_DONE) result = heard.times;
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
    for (const bool originalTimeBase : {true, false}) {
        gSaveFileInOriginalTimeBase = originalTimeBase;
        for (const std::filesystem::path& path : files) {
            const std::string file = path.string();
            SCOPED_TRACE(file + (originalTimeBase ? " in its own division" : " at 192 per quarter"));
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
            const auto played = FluidNoteOnTimes(saved, kCountingRate);
            ASSERT_TRUE(played.has_value());
            EXPECT_EQ(int(played->size()), after.noteOns);
        }
    }
    gAfterLoadingOptions = savedOptions;
    gSaveFileInOriginalTimeBase = false;
    std::cout << roundTrips << " of " << 2 * files.size() << " saves of corpus files came back the same\n";
    EXPECT_GT(roundTrips, 20);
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

// Songs at divisions coarser and finer than the store's, with notes on
// ticks off its grid, and every kind of event the store does not act on:
// key and time signatures outside the first track (a track of key
// signatures alone among them), other programs' sequencer-specific data,
// channel prefixes, ports, second, empty and 0-ended names, unknown metas,
// long texts, escapes, a later track's tempo on the conductor's tick; and
// channels whose first event lies late, with and without their own
// expression there.
std::vector<std::pair<std::string, smf::Bytes>> SongsOffTheGrid()
{
    using Events = std::vector<std::pair<uint32_t, smf::Bytes>>;  // time, bytes after the delta
    auto meta = [](uint8_t type, const std::string& data) {
        smf::Bytes bytes = {0xFF, type};
        const smf::Bytes length = smf::Vlq(uint32_t(data.size()));
        bytes.insert(bytes.end(), length.begin(), length.end());
        bytes.insert(bytes.end(), data.begin(), data.end());
        return bytes;
    };
    auto chunk = [](Events events) {
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        smf::TrackBuilder track;
        uint32_t last = 0;
        for (const auto& [time, bytes] : events) {
            track.Event(time - last, bytes);
            last = time;
        }
        return track.EndOfTrack();
    };
    std::vector<std::pair<std::string, smf::Bytes>> songs;
    for (const uint32_t d : {30u, 96u, 120u, 192u, 480u, 960u}) {
        Events conductor = {{0, meta(0x03, "Off the grid")}, {0, meta(0x51, "\x07\xA1\x20")},
                            {0, meta(0x58, "\x04\x02\x18\x08")}, {0, meta(0x59, "\x01\x00")},
                            {4 * d, meta(0x06, "Verse")}, {8 * d, meta(0x51, "\x06\x1A\x80")}};
        Events lead = {{0, meta(0x03, "Lead")}, {0, meta(0x20, "\x00")}, {0, meta(0x21, "\x01")}, {0, {0xC0, 5}},
                       {0, meta(0x03, "Lead, second name")}, {0, meta(0x03, "")}, {1, meta(0x03, std::string("Lead\0", 5))},
                       {2 * d + 1, meta(0x59, "\xFE\x01")}, {3 * d + 3, meta(0x58, "\x03\x02\x18\x08")},
                       {d + 7, meta(0x7F, "\x43\x10\x90\xFF")}, {d + 8, meta(0x7F, std::string(200, '\x05'))},
                       {d + 9, meta(0x7F, "")}, {6 * d + 5, meta(0x60, "\x01\x02\x03")}, {7 * d, meta(0x01, std::string(300, 'x'))},
                       {7 * d + 1, {0xF7, 0x03, 0x90, 0x3C, 0x40}}, {8 * d, meta(0x51, "\x09\x27\xC0")},
                       {10 * d + 1, meta(0x21, "\x02")}};
        // A note on every tick of two beats, each a tick long: on and off of
        // neighbouring ticks land on one store tick where the file is finer.
        for (uint32_t t = 0; t < 2 * d; ++t) {
            const uint8_t note = uint8_t(48 + t % 24);
            lead.push_back({t, {0x90, note, 100}});
            lead.push_back({t + 1, {0x80, note, 0}});
        }
        Events keys = {{0, meta(0x03, "Keys")}};
        for (uint32_t bar = 0; bar < 8; ++bar) keys.push_back({bar * 4 * d + bar % 3, meta(0x59, {char(int(bar) - 4), char(bar % 2)})});
        Events late = {{40 * d, {0xB3, 7, 90}}, {40 * d, {0xB3, 11, 100}}, {40 * d + 3, {0x93, 60, 90}}, {41 * d + 5, {0x83, 60, 0}},
                       {44 * d, {0xB4, 7, 90}}, {44 * d + 2, {0x94, 62, 90}}, {45 * d, {0x84, 62, 0}}};
        const std::string name = "division " + std::to_string(d);
        smf::FileBuilder one(1, int(d));
        one.Track(chunk(conductor)).Track(chunk(lead)).Track(chunk(keys)).Track(chunk(late));
        songs.emplace_back(name + ", format 1", one.Build());
        Events all = conductor;
        for (const Events* events : {&lead, &late}) all.insert(all.end(), events->begin(), events->end());
        songs.emplace_back(name + ", format 0", smf::FileBuilder(0, int(d)).Track(chunk(all)).Build());
    }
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

// A meta event's type and data from its bytes after the delta.
std::pair<uint8_t, smf::Bytes> MetaOf(const smf::Bytes& event)
{
    size_t at = 2;
    while (at < event.size() && (event[at] & 0x80)) ++at;
    return {event[1], smf::Bytes(event.begin() + long(std::min(at + 1, event.size())), event.end())};
}

// The events of a chunk the store does not act on, which a save must write
// back as they were: every meta event but texts, tempos and the end, the
// program's own settings, and in a conductor chunk the time and key
// signatures; every escape.
std::vector<smf::ChunkEvent> Unplayed(const smf::TrackChunk& chunk, bool conductor)
{
    std::vector<smf::ChunkEvent> events;
    for (const smf::ChunkEvent& e : chunk.events) {
        if (e.bytes[0] == 0xF7) events.push_back(e);
        if (e.bytes[0] != 0xFF) continue;
        const auto [type, data] = MetaOf(e.bytes);
        const bool text = type >= 0x01 && type <= 0x07 && type != 0x03;
        const bool settings = type == 0x7F && data.size() >= 3 && data[0] == 0x00 && data[1] == 0x37 && data[2] == 0x71;
        const bool signature = (type == 0x58 && data.size() == 4) || (type == 0x59 && data.size() == 2);
        if (!text && type != 0x51 && !settings && !(conductor && signature)) events.push_back(e);
    }
    return events;
}

std::vector<smf::ChunkEvent> Notes(const smf::TrackChunk& chunk)
{
    std::vector<smf::ChunkEvent> notes;
    for (const smf::ChunkEvent& e : chunk.events)
        if (e.bytes[0] >= 0x80 && e.bytes[0] <= 0x9F) notes.push_back(e);
    return notes;
}

// Whether a saved event stands where it stood: at its own tick when the
// save kept the division (up to 192 per quarter, where every tick is one
// the store can hold), else at the store tick nearest, within half a 192nd
// of a quarter and half a tick of the saved file.
struct TimeCheck {
    int division;
    int savedDivision;
    bool exact;
    bool operator()(uint32_t time, uint32_t saved) const
    {
        if (exact) return time == saved;
        const double apart = std::abs(double(saved) / savedDivision - double(time) / division);
        return apart <= 1.0 / 384 + 0.5 / savedDivision + 1e-9;
    }
};

// The events of `saved` in the order of `original`, each with its bytes at
// its time; a channel prefix the writer adds to a track that had none, and a
// name it gives a chunk that had none, are left out of the comparison.
void ExpectSameEvents(const std::vector<smf::ChunkEvent>& original, std::vector<smf::ChunkEvent> saved,
                      const TimeCheck& sameTime, const char* what)
{
    SCOPED_TRACE(what);
    auto has = [&](uint8_t type) {
        return std::any_of(original.begin(), original.end(), [&](const smf::ChunkEvent& e) { return e.bytes[0] == 0xFF && e.bytes[1] == type; });
    };
    for (uint8_t added : {uint8_t(0x20), uint8_t(0x03)}) {
        if (has(added)) continue;
        const auto writers = std::find_if(saved.begin(), saved.end(), [&](const smf::ChunkEvent& e) { return e.bytes[1] == added; });
        if (writers != saved.end() && writers->time == 0) saved.erase(writers);
    }
    ASSERT_EQ(saved.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
        EXPECT_EQ(saved[i].bytes, original[i].bytes) << "event " << i;
        EXPECT_TRUE(sameTime(original[i].time, saved[i].time)) << "event " << i << " at " << original[i].time << " saved at " << saved[i].time;
    }
}

// A saved file holds every track of the original that carried an event, in
// order, and in each every note, name and text and every event the store
// does not act on, by its bytes, at its time (TimeCheck). A format 1 file's
// conductor chunk keeps its own such events; its texts and music come first
// in the first track chunk, named as the song.
void ExpectEverythingKept(const smf::Bytes& original, const smf::Bytes& saved, bool originalTimeBase)
{
    const smf::ChunkListing before = smf::ListTrackChunks(original);
    const smf::ChunkListing after = smf::ListTrackChunks(saved);
    ASSERT_FALSE(after.chunks.empty());
    const TimeCheck sameTime{before.division, after.division, originalTimeBase && before.division <= 192};
    const bool conductorChunk = before.format == 1;
    std::vector<std::pair<smf::TrackChunk, bool>> expected;  // chunk, is a conductor chunk
    for (size_t c = conductorChunk ? 1 : 0; c < before.chunks.size(); ++c)
        if (before.chunks[c].carriesEvent) expected.emplace_back(before.chunks[c], !conductorChunk);
    const std::vector<smf::TrackChunk> tracks(after.chunks.begin() + (after.format == 1 ? 1 : 0), after.chunks.end());
    if (conductorChunk) {
        const smf::TrackChunk& conductor = before.chunks[0];
        EXPECT_EQ(after.chunks[0].texts.size(), 0u);
        ExpectSameEvents(Unplayed(conductor, true), Unplayed(after.chunks[0], true), sameTime, "the conductor");
        if (!conductor.texts.empty() || tracks.size() == expected.size() + 1) {
            smf::TrackChunk moved;
            if (const std::string name = KeptName(conductor.names); !name.empty()) moved.names = {name};
            moved.texts = conductor.texts;
            for (const smf::ChunkEvent& e : conductor.events)
                if (e.bytes[0] >= 0x80 && e.bytes[0] <= 0x9F) moved.events.push_back(e);
            expected.insert(expected.begin(), {moved, false});
        }
    }
    ASSERT_EQ(tracks.size(), expected.size());
    for (size_t t = 0; t < tracks.size(); ++t) {
        SCOPED_TRACE("track " + std::to_string(t));
        const auto& [chunk, isConductor] = expected[t];
        EXPECT_EQ(tracks[t].names, chunk.names);
        EXPECT_EQ(tracks[t].texts, chunk.texts);
        ExpectSameEvents(Unplayed(chunk, isConductor), Unplayed(tracks[t], isConductor), sameTime, "what is not played");
        ExpectSameEvents(Notes(chunk), Notes(tracks[t]), sameTime, "notes");
    }
}

// An untouched save, in the file's own division and at 192 per quarter,
// keeps every event where it stood (ExpectEverythingKept), and saving the
// saved song changes nothing: the set-up a load inserts, an expression
// controller among it, goes in once.
TEST(SaveRoundTrip, AnUntouchedSaveKeepsEveryEventWhereItStoodAndASecondSaveChangesNothing)
{
    ASSERT_TRUE(EnsureSongStore());
    std::vector<std::pair<std::string, smf::Bytes>> songs = SongsWithCredits();
    for (auto& song : SongsOffTheGrid()) songs.push_back(std::move(song));
    const size_t generated = songs.size();
    const std::vector<std::filesystem::path> corpus = smf::CorpusFiles();
    for (const auto& file : corpus) songs.emplace_back(file.string(), ReadFileBytes(file.string()));
    const int32_t savedOptions = gAfterLoadingOptions;
    gAfterLoadingOptions = kAfterLoadingResetControllers | kAfterLoadingInsertMissing;
    ScratchFolder folder;
    const std::string original = folder.File("original.mid"), saved = folder.File("saved.mid"), again = folder.File("again.mid");
    for (const bool originalTimeBase : {true, false}) {
        SCOPED_TRACE(originalTimeBase ? "in the file's own division" : "at 192 per quarter");
        gSaveFileInOriginalTimeBase = originalTimeBase;
        for (size_t i = 0; i < songs.size(); ++i) {
            const auto& [name, bytes] = songs[i];
            SCOPED_TRACE(name);
            ASSERT_TRUE(smf::WriteBytes(original, bytes));
            if (!PLoadMIDI(nullptr, original.c_str(), true, true) || !gSongLoaded) {
                EXPECT_GE(i, generated) << "a song made here loads";
                continue;
            }
            ASSERT_TRUE(PSaveMIDI(nullptr, saved.c_str(), 0));
            ExpectEverythingKept(bytes, ReadFileBytes(saved), originalTimeBase);
            ASSERT_TRUE(PLoadMIDI(nullptr, saved.c_str(), true, true));
            ASSERT_TRUE(PSaveMIDI(nullptr, again.c_str(), 0));
            EXPECT_EQ(ReadFileBytes(again), ReadFileBytes(saved));
        }
    }
    gSaveFileInOriginalTimeBase = false;
    gAfterLoadingOptions = savedOptions;
    // Real files are where the quirks are: without them only the songs made here were checked.
    if (corpus.empty()) GTEST_SKIP() << smf::NoCorpus();
}

// A real guitar piece keeps its tempo changes, a ritardando among them, in
// its second track: they play at their ticks as FluidSynth plays them, the
// time shown follows, and a save keeps them, in the first track. Where the
// conductor has a tempo of its own on the same tick, its tempo is the one
// (FluidSynth takes the later track's there), and the other stays in its
// track as it was.
TEST(SaveRoundTrip, TempoChangesOfALaterTrackArePlayedShownAndSaved)
{
    constexpr uint32_t q = 480;
    // FluidSynth's player takes up each tempo on its next 2 ms step, our
    // sequencer passes every 2 ms: a few steps apart over a few changes.
    constexpr double kSlackMs = 10;
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, uint32_t>> conductor, later;  // beat, microseconds per quarter
        int32_t songTempo;                                            // BPM x 100 shown for the song
        bool onTheConductorsTick;
    } cases[] = {
        {"beside the conductor's", {{0, 500000}, {4, 400000}}, {{2, 545455}, {3, 600000}, {5, 750000}, {6, 857143}}, 12000, false},
        {"the song's only ones", {}, {{0, 600000}, {3, 666667}, {5, 1000000}}, 10000, false},
        {"one on the conductor's tick", {{0, 500000}, {4, 400000}}, {{3, 600000}, {4, 1000000}, {6, 857143}}, 12000, true},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        smf::TrackBuilder conductor, guitar;
        conductor.TrackName(0, "Romance");
        uint32_t at = 0;
        for (const auto& [beat, us] : c.conductor) conductor.Tempo(beat * q - at, us), at = beat * q;
        guitar.TrackName(0, "Guitar");
        std::vector<std::pair<uint32_t, uint32_t>> later = c.later;
        at = 0;
        for (uint32_t beat = 0; beat < 8; ++beat) {
            for (; !later.empty() && later.front().first == beat; later.erase(later.begin()))
                guitar.Tempo(beat * q - at, later.front().second), at = beat * q;
            guitar.NoteOn(beat * q - at, 0, 60 + int(beat), 90).NoteOff(q / 2, 0, 60 + int(beat));
            at = beat * q + q / 2;
        }
        const std::string path = folder.File("romance.mid");
        ASSERT_TRUE(smf::FileBuilder(1, q).Track(conductor.EndOfTrack()).Track(guitar.EndOfTrack()).WriteTo(path));
        const auto heard = FluidNoteOnTimes(path, kTimingRate);
        ASSERT_TRUE(heard.has_value());
        ASSERT_EQ(heard->size(), 8u);

        enginetest::PlaybackHarness h;
        ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true));
        EXPECT_EQ(gSongTempo, c.songTempo);
        if (c.onTheConductorsTick) {
            int32_t tempo = 0;
            TempoAtTick(kSongStartTick + 4 * kTicksPerQuarter, &tempo);
            EXPECT_EQ(tempo, 15000);
        } else {
            for (int beat = 0; beat < 8; ++beat)
                EXPECT_NEAR(TickToMilliseconds(kSongStartTick + beat * kTicksPerQuarter), (*heard)[size_t(beat)], kSlackMs) << "beat " << beat;
            LocateSong(kSongStartTick, 0);
            h.play();
            h.runMs(int64_t(heard->back()) + 1000);
            std::vector<int64_t> played;
            for (const enginetest::SentMessage& m : h.take())
                if ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0) played.push_back(m.ms);
            ASSERT_EQ(played.size(), 8u);
            for (size_t beat = 0; beat < 8; ++beat) EXPECT_NEAR(double(played[beat]), (*heard)[beat], kSlackMs) << "beat " << beat;
        }

        const std::string saved = folder.File("saved.mid");
        ASSERT_TRUE(PSaveMIDI(nullptr, saved.c_str(), 0));
        const auto heardSaved = FluidNoteOnTimes(saved, kTimingRate);
        ASSERT_TRUE(heardSaved.has_value());
        ASSERT_EQ(heardSaved->size(), 8u);
        for (size_t beat = 0; beat < 8; ++beat) EXPECT_NEAR((*heardSaved)[beat], (*heard)[beat], kSlackMs) << "beat " << beat;
        const smf::ChunkListing listing = smf::ListTrackChunks(ReadFileBytes(saved));
        ASSERT_EQ(listing.chunks.size(), 2u);
        auto tempos = [](const smf::TrackChunk& chunk) {
            return std::count_if(chunk.events.begin(), chunk.events.end(), [](const smf::ChunkEvent& e) { return e.bytes[0] == 0xFF && e.bytes[1] == 0x51; });
        };
        EXPECT_EQ(tempos(listing.chunks[0]), long(c.conductor.size() + c.later.size()) - (c.onTheConductorsTick ? 1 : 0));
        EXPECT_EQ(tempos(listing.chunks[1]), c.onTheConductorsTick ? 1 : 0);
    }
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

// A sequence-name edit changes the song's name in the file and in the
// store: a later save writes the new name first, in place of the name event
// it came from, and keeps the others.
TEST(SaveRoundTrip, ASaveAfterASequenceNameEditWritesTheNewNameInPlaceOfTheOld)
{
    ASSERT_TRUE(EnsureSongStore());
    ScratchFolder folder;
    const std::string path = folder.File("song.mid"), saved = folder.File("saved.mid");
    ASSERT_TRUE(smf::FileBuilder(1, 96)
                    .Track(smf::TrackBuilder().TrackName(0, "  ").TrackName(0, "Old").TrackName(0, "Movement").EndOfTrack())
                    .Track(smf::TrackBuilder().TrackName(0, "Piano").NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack())
                    .WriteTo(path));
    ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true));
    std::strcpy(gSongStore->slots[0].name, "New");
    ASSERT_TRUE(PSaveMIDI(nullptr, saved.c_str(), 0));
    const smf::ChunkListing listing = smf::ListTrackChunks(ReadFileBytes(saved));
    ASSERT_EQ(listing.chunks.size(), 2u);
    EXPECT_EQ(listing.chunks[0].names, (std::vector<std::string>{"New", "  ", "Movement"}));
    EXPECT_EQ(listing.chunks[1].names, (std::vector<std::string>{"Piano"}));
    EXPECT_EQ(ListedSequenceName(saved), "New");
}

} // namespace
