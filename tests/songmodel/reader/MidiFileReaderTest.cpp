/*
 * Builds MIDI files in memory, loads them through the reader and compares the song store, the
 * player state and the alerts shown with what is expected. Short cases are rows of one table run
 * by a single parameterised test. The others stand alone because they load several files, need
 * longer set-up or look at the event block pool. A load fills global state that the checks read,
 * so a check always speaks of the load just before it. File ticks are scaled to 192 per quarter
 * note and offset by kStart: at division 96 a delta of 96 lands 192 ticks further on.
 */
#include <gtest/gtest.h>

#include <functional>
#include <tuple>

#include "LoadedSong.h"
#include "engine/PlayerState.h"
#include "songmodel/EventBlockPool.h"
#include "songmodel/EventChain.h"
#include "songmodel/KeptEvents.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

namespace {

using smf::Bytes;
using smf::FileBuilder;
using smf::TrackBuilder;

// An event with delta 0 at the head of a chunk is stored at this tick, so expected ticks are
// written as offsets from it.
constexpr int32_t kStart = 3072;
// Goes with a load that returns false; kLoadedSome is its counterpart for a load that returns true
// with the song cut short. Texts are compared whole, so line breaks and punctuation count.
const char* const kTooLong = "This file is too long!\nCan't load it.";
const char* const kLoadedSome = "This file is too long!\nDid load as much as possible.";
const char* const kUnknown = "Unknown message!!\nLoading interrupted!.";
const char* const kNoHeader = "File lacks header chunk.";

// The smallest chunk that gives a track with music. With the default length at division 96 the
// note-off is stored 192 ticks after the note-on, inside the first 4/4 bar, which puts the song
// end at kStart + 768.
TrackBuilder OneNote(int channel = 0, uint32_t length = 96)
{
    return TrackBuilder().NoteOn(0, channel, 60, 100).NoteOff(length, channel, 60).EndOfTrack();
}

// Does not close the track: a builder passed without EndOfTrack() gives a chunk that just stops,
// and several failure rows rely on that.
Bytes Format0(const TrackBuilder& track, int division = 96)
{
    return FileBuilder(0, division).Track(track).Build();
}

// The delta that puts an event just past the last tick a song may hold.
uint32_t PastLastTick(int division)
{
    // Inverts the scaling of the reader and adds one quarter note. At division 96: 16770048 * 96 /
    // 192 + 96 = 8385120, which is read back as 0xFFF000 + 192. The product needs 64 bits, since
    // at division 480 it is about 8 billion.
    return static_cast<uint32_t>((int64_t(0xFFF000) - kStart) * division / 192 + division);
}

// One row of the table. Rows are filled by position, so the order of the fields matters, and a row
// that sets quiet has to give a check as well.
struct LoadCase {
    const char* name;
    // A function rather than the bytes, so that a file is built only when its own test runs.
    std::function<Bytes()> file;
    // What Load() returns. True does not promise a playable song: a file without events loads and
    // still leaves gSongLoaded false.
    bool loads;
    // The full list of alerts in the order shown. An empty list is a claim too: the load must show
    // nothing, even when it fails.
    std::vector<std::string> messages;
    // Runs after refused loads as well, which lets a row check that no tracks were left behind.
    // Null means there is nothing more to look at.
    std::function<void()> check = nullptr;
    bool quiet = false;
};

// GoogleTest prints parameters through this operator in its reports; with it a row shows as its
// name.
std::ostream& operator<<(std::ostream& out, const LoadCase& c) { return out << c.name; }

// The rows on finding the header count bytes: a prefix of 197 puts the last letter of MThd at byte
// 201, the furthest place where it is still found, and one byte more loses it. Rows with false and
// an empty list are files that fail without telling the user.
const LoadCase kCases[] = {
    {"Format0Division480",
     [] {
         return Format0(TrackBuilder().Tempo(0, 500000).NoteOn(0, 2, 60, 100).NoteOff(480, 2, 60).EndOfTrack(),
                        480);
     },
     true, {},
     [] {
         // At division 480 a delta of 480 is one quarter note, hence 192. The low four bits of the
         // status carry the channel, so channel 2 gives 0x92 and 0x82.
         EXPECT_EQ(TrackEvents(0), (std::vector<StoredEvent>{{kStart, 0x92, 60, 100}, {kStart + 192, 0x82, 60, 0}}));
         // Both events use channel 2, so the track takes it. Tracks with mixed channels, or with
         // none, get 16.
         EXPECT_EQ(gSongStore->slots[0].tracks[0].channel, 2);
         EXPECT_EQ(gLoadedFileFormat, 0);
         EXPECT_EQ(gSaveDivision, 192);
         // The last event is at kStart + 192, and the end is rounded up to the close of that 4/4
         // bar, 4 * 192 = 768 ticks. The loop end follows the song end.
         EXPECT_EQ(gPlayerState->songEnd.load(), kStart + 768);
         EXPECT_EQ(gPlayerState->loopEnd.load(), kStart + 768);
         EXPECT_TRUE(gSongLoaded.load());
     }},
    {"Format1Division96ConductorChunkLeavesItsTrackFree",
     [] {
         // The first chunk has a name, a tempo and a signature but nothing stored as a track
         // event, so it becomes song data and the second chunk gets track 0.
         return FileBuilder(1, 96)
             .Track(TrackBuilder().TrackName(0, "Song").Tempo(0, 600000).TimeSignature(0, 3, 2).EndOfTrack())
             .Track(TrackBuilder().TrackName(0, "Piano").NoteOn(0, 0, 60, 90).NoteOff(96, 0, 60)
                        .NoteOn(0, 1, 64, 90).NoteOff(96, 1, 64).EndOfTrack())
             .Build();
     },
     true, {},
     [] {
         EXPECT_EQ(TracksInUse(), std::vector<int>{0});
         EXPECT_STREQ(gSongStore->slots[0].name, "Song");
         EXPECT_STREQ(gSongStore->slots[0].tracks[0].name, "Piano");
         EXPECT_EQ(gSongStore->slots[0].tracks[0].channel, 16);  // two channels
         EXPECT_EQ(TrackEvents(0).back().tick, kStart + 384);
         // Tempo is kept in hundredths of a beat per minute: 60000000 / 600000 = 100, stored as
         // 10000. The first tempo is listed at tick 0 and again at kStart, so the ticks ahead of
         // the start are covered as well.
         EXPECT_EQ(TempoCells(), (std::vector<ConductorCell>{{0, 0xF1, 10000, 0}, {kStart, 0xF1, 10000, 0}}));
         // The file gives the denominator as a power of two, here 2, while the cell holds the
         // value itself, 4.
         EXPECT_EQ(SignatureCells(), (std::vector<ConductorCell>{{kStart, 0xF2, 3, 4}}));
         EXPECT_EQ(gSongTempo, 10000);
         EXPECT_EQ(gLoadedFileFormat, 1);
         EXPECT_EQ(gPlayerState->songEnd.load(), kStart + 576);  // two bars of 3/4
     }},
    {"RunningStatusSurvivesMetaAndSysEx",
     [] {
         // Running() writes data bytes without a status. The reader has to hold 0x90 across the
         // text, the SysEx and the escape; if one of them cleared it, the next data byte would end
         // the load with kUnknown.
         return Format0(TrackBuilder()
                            .NoteOn(0, 0, 60, 100)
                            .Text(0, 0x01, "x")
                            .Running(0, {62, 101})
                            .SysEx(0, {0x7E, 0x7F, 0x09, 0x01})
                            .Running(0, {64, 102})
                            .Escape(0, {0xF8})
                            .Running(0, {65, 0})
                            .EndOfTrack());
     },
     true, {},
     [] {
         std::vector<StoredEvent> events = TrackEvents(0);
         // Stops the test here on a wrong count, because the lines below index into the list. The
         // text is at 1 and the SysEx at 3, which puts the running notes at 2, 4 and 5.
         ASSERT_EQ(events.size(), 6u);  // the text and the SysEx are stored, the escape is not
         EXPECT_EQ(events[2], (StoredEvent{kStart, 0x90, 62, 101}));
         EXPECT_EQ(events[4], (StoredEvent{kStart, 0x90, 64, 102}));
         // A note-on with velocity 0 keeps its status; it is not rewritten as 0x80.
         EXPECT_EQ(events[5], (StoredEvent{kStart, 0x90, 65, 0}));
     }},
    {"SysExWithAndWithoutClosingF7",
     [] {
         return Format0(TrackBuilder()
                            .SysEx(0, {0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41})
                            .SysEx(10, {0x43, 0x10, 0x4C}, false)
                            .SysEx(10, {0x43, 0x90, 0xF7, 0x4C})  // body bytes of 0x80 and more
                            .SysEx(10, {}, false)
                            .EndOfTrack());
     },
     true, {},
     [] {
         // The stored bytes start with 0xF0 and end in a single 0xF7 whether or not the file had
         // one. Body bytes of 0x80 and more become 0x7F, so 43 90 F7 4C is stored as 43 7F 7F 4C
         // and the 0xF7 inside cannot pass for the end. Each delta of 10 counts as 20 ticks.
         EXPECT_EQ(TrackEvents(0),
                   (std::vector<StoredEvent>{
                       {kStart, 0xF0, 0, 0, 0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
                       {kStart + 20, 0xF0, 0, 0, 0, {0xF0, 0x43, 0x10, 0x4C, 0xF7}},
                       {kStart + 40, 0xF0, 0, 0, 0, {0xF0, 0x43, 0x7F, 0x7F, 0x4C, 0xF7}},
                       {kStart + 60, 0xF0, 0, 0, 0, {0xF0, 0xF7}}}));
     }},
    {"SixtyFourChunksAndMoreWithNotices",
     [] {
         // The first chunk holds a note, so it is no conductor and takes a track like the others.
         // Seven of the 70 chunks find no room, yet the load succeeds.
         FileBuilder file(1, 96);
         for (int i = 0; i < 70; ++i) file.Track(OneNote(i % 16));
         return file.Build();
     },
     true,
     {"Can't load more than 63 tracks.", "Some tracks are not loaded!\nMaximum is 63 tracks."},
     [] { EXPECT_EQ(TracksInUse().size(), 63u); }},
    {"SixtyFourChunksQuiet",
     [] {
         // The same file with quiet set: the same 63 tracks, but neither notice.
         FileBuilder file(1, 96);
         for (int i = 0; i < 70; ++i) file.Track(OneNote(i % 16));
         return file.Build();
     },
     true, {}, [] { EXPECT_EQ(TracksInUse().size(), 63u); }, true},
    {"PastTheLastTickInTheLastChunkKeepsWhatCameBefore",
     [] {
         // Only the note-off lies past the limit, and no chunk follows it, so the load counts as a
         // success with a warning.
         return FileBuilder(1, 96)
             .Track(OneNote())
             .Track(TrackBuilder().NoteOn(0, 1, 50, 90).NoteOff(PastLastTick(96), 1, 50).EndOfTrack())
             .Build();
     },
     true, {kLoadedSome},
     [] {
         EXPECT_EQ(TracksInUse(), (std::vector<int>{0, 1}));
         // The note-on stays without a partner; the reader makes up no note-off for it.
         EXPECT_EQ(TrackEvents(1), (std::vector<StoredEvent>{{kStart, 0x91, 50, 90}}));
     }},
    {"PastTheLastTickInAnEarlierChunkRefusesTheFile",
     [] {
         // The same two chunks in the other order. With a chunk still to come, passing the limit
         // fails the whole load, and the tracks already read are cleared.
         return FileBuilder(1, 96)
             .Track(TrackBuilder().NoteOn(0, 1, 50, 90).NoteOff(PastLastTick(96), 1, 50).EndOfTrack())
             .Track(OneNote())
             .Build();
     },
     false, {kTooLong}, [] { EXPECT_TRUE(TracksInUse().empty()); }},
    {"PastTheLastTickAMetaRefusesTheFile",
     [] {
         // Standing in the last chunk does not help here: a lyric past the limit refuses the file
         // where a note-off would only cut it short.
         return FileBuilder(1, 96)
             .Track(TrackBuilder().NoteOn(0, 0, 1, 1).Lyric(PastLastTick(96), "a").EndOfTrack())
             .Build();
     },
     false, {kTooLong}},
    {"PastTheLastTickAnEndOfTrackJustEndsIt",
     [] {
         // An end of track stores nothing, so its tick is not held to the limit; the chunk closes
         // as usual and the next one is read.
         return FileBuilder(1, 480)
             .Track(TrackBuilder().NoteOn(0, 0, 60, 1).NoteOff(1, 0, 60).EndOfTrack(PastLastTick(480)))
             .Track(OneNote(3))
             .Build();
     },
     true, {}, [] { EXPECT_EQ(TracksInUse(), (std::vector<int>{0, 1})); }},
    {"HeaderEndingAtByte201Loads", [] { return FileBuilder(0, 96).Prefix(Bytes(197, 'x')).Track(OneNote()).Build(); },
     true, {}},
    {"HeaderEndingAtByte202IsNotFound",
     [] { return FileBuilder(0, 96).Prefix(Bytes(198, 'x')).Track(OneNote()).Build(); }, false, {kNoHeader}},
    {"ByteFFBeforeTheHeaderEndsTheSearch",
     [] { return FileBuilder(0, 96).Prefix({'a', 0xFF, 'b'}).Track(OneNote()).Build(); }, false, {kNoHeader}},
    {"BrokenPartialMatchIsNotRetried",  // "MMThd": the second M broke the match
     [] { return FileBuilder(0, 96).Prefix({'M'}).Track(OneNote()).Build(); }, false, {kNoHeader}},
    {"SmpteDivisionIsRefused", [] { return FileBuilder(0, 0xE728).Track(OneNote()).Build(); }, false,
     {"MIDI file delta-time must be specified as \"ticks\", can't handle this file."}},
    {"DivisionZeroFailsWithoutMessage", [] { return FileBuilder(0, 0).Track(OneNote()).Build(); }, false, {}},
    {"Format2IsRefused", [] { return FileBuilder(2, 96).Track(OneNote()).Build(); }, false,
     {"Not an MIDI file format 0 or 1."}},
    {"FirstChunkNotATrack", [] { return FileBuilder(1, 96).Chunk("XFIH", {1, 2, 3}).Track(OneNote()).Build(); },
     false, {"Invalid MIDI file! Missing MTrk header."}},
    {"JunkChunkAfterTheTracksEndsTheRead",
     [] { return FileBuilder(1, 96).Track(OneNote()).Chunk("XFKM", {1, 2}).Track(OneNote(5)).Build(); }, true, {},
     [] { EXPECT_EQ(TracksInUse(), std::vector<int>{0}); }},
    {"HeaderLongerThanSixIsSkipped",
     [] { return FileBuilder(0, 96).HeaderExtra({0xFF, 0xFF, 0xFF}).Track(OneNote()).Build(); }, true, {}},
    {"FewerChunksThanDeclaredKeepsThoseRead",
     [] { return FileBuilder(1, 96).DeclaredTrackCount(5).Track(OneNote()).Build(); }, true, {},
     [] { EXPECT_EQ(TracksInUse(), std::vector<int>{0}); }},
    {"TrackChunkOfLengthZeroFailsWithoutMessage",
     [] { return FileBuilder(1, 96).Track(OneNote()).Chunk("MTrk", {}).Build(); }, false, {},
     [] { EXPECT_TRUE(TracksInUse().empty()); }},
    {"TrackWithoutEndOfTrackFailsWithoutMessage",
     [] { return Format0(TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60)); }, false, {}},
    {"ChunkLongerThanTheFileWithEndOfTrackLoads",
     [] { return FileBuilder(0, 96).Track(OneNote(), 0x7FFFFFF0).Build(); }, true, {}},
    {"ChunkLongerThanTheFileWithoutEndOfTrackFails",
     [] { return FileBuilder(0, 96).Track(TrackBuilder().NoteOn(0, 0, 60, 100), 0xFFFFFFF0).Build(); }, false, {}},
    {"SysExLongerThanTheFileFails",
     [] { return Format0(TrackBuilder().NoteOn(0, 0, 60, 100).Raw({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01})); },
     false, {}},
    {"MetaLongerThanTheFileFails",
     [] { return Format0(TrackBuilder().Raw({0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 'a'})); }, false, {}},
    {"VariableLengthThatNeverEndsFails", [] { return Format0(TrackBuilder().Raw(Bytes(40, 0x80))); }, false, {}},
    {"CutInsideAnEventFails", [] { return Format0(TrackBuilder().Raw({0x00, 0x90, 0x3C})); }, false, {}},
    {"IllegalStatusInterruptsTheLoad",
     [] { return Format0(TrackBuilder().NoteOn(0, 0, 60, 100).Event(0, {0xF4}).EndOfTrack()); }, false, {kUnknown}},
    {"DataByteWithoutRunningStatusInterruptsTheLoad",
     [] { return Format0(TrackBuilder().Text(0, 0x01, "x").Running(0, {60, 100}).EndOfTrack()); }, false,
     {kUnknown}},
    {"MetaLengthsAreHonouredWhateverTheirType",
     [] {
         // The declared length alone says where the next event begins. A reader that assumed the
         // usual length for a type would lose its place and misread the note that follows. 09 27
         // C0 is 600000 microseconds, or 100 BPM, and the spare 0x55 is passed over.
         return Format0(TrackBuilder()
                            .Meta(0, 0x51, {0x09, 0x27, 0xC0, 0x55})  // 100 BPM with a spare byte
                            .Meta(0, 0x20, {0x01, 0x02})              // channel prefix of two bytes
                            .Meta(0, 0x51, {0x07, 0xA1})              // tempo too short: skipped
                            .Meta(0, 0x58, {4, 2, 24})                // signature of 3 bytes: skipped
                            .Meta(0, 0x59, {1, 0, 0})                 // key of 3 bytes: skipped
                            .NoteOn(0, 0, 60, 100)
                            .EndOfTrack());
     },
     true, {},
     [] {
         EXPECT_EQ(TrackEvents(0), (std::vector<StoredEvent>{{kStart, 0x90, 60, 100}}));
         EXPECT_EQ(TempoCells(), (std::vector<ConductorCell>{{0, 0xF1, 10000, 0}, {kStart, 0xF1, 10000, 0}}));
         // The short tempo was skipped, which leaves a single tempo and so no tempo changes to
         // follow.
         EXPECT_EQ(gPlayerState->tempoMapOn.load(), 0);
         // Without a usable signature 4/4 is entered at the start. Keys have no such default, so
         // their list stays empty.
         EXPECT_EQ(SignatureCells(), (std::vector<ConductorCell>{{kStart, 0xF2, 4, 4}}));
         EXPECT_TRUE(KeyCells().empty());
     }},
};

// Joins the loading fixture with the table: the fixture supplies Load() and alerts_, GetParam()
// the row.
class LoadCases : public LoadTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadCases, LoadsOrRefusesWithTheMessage)
{
    const LoadCase& c = GetParam();
    // The file is built here, inside the test. The checks are EXPECTs, so a wrong result still
    // lets the messages and the row's own check report.
    EXPECT_EQ(Load(c.file(), c.quiet), c.loads);
    EXPECT_EQ(alerts_.texts, c.messages);
    // Only the refusal is checked for all rows; a row that loads has to look at gSongLoaded itself
    // if it matters.
    if (!c.loads) {
        EXPECT_FALSE(gSongLoaded.load());
    }
    if (c.check) c.check();
}

// The row name becomes part of the test name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(EdgeCases, LoadCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadTest, QuietAndSilentKeepBackTheirOwnMessages)
{
    FileBuilder many(1, 96);
    // 66 chunks against 63 tracks are enough to raise both notices.
    for (int i = 0; i < 66; ++i) many.Track(OneNote());
    EXPECT_TRUE(Load(many, false, true));  // silent does not hide the notices
    EXPECT_EQ(alerts_.texts.size(), 2u);
    // The second flag is quiet, the third silent. Format 2 is refused in both calls; silent holds
    // back the refusal text, while quiet alone lets it through.
    EXPECT_FALSE(Load(FileBuilder(2, 96).Track(OneNote()), true, true));
    EXPECT_TRUE(alerts_.texts.empty());
    EXPECT_FALSE(Load(FileBuilder(2, 96).Track(OneNote()), true, false));
    EXPECT_EQ(alerts_.texts.size(), 1u);

    // Calls the reader directly, since there are no bytes to load. Only the last text is compared,
    // as the one from the load before may still stand ahead of it.
    EXPECT_FALSE(PLoadMIDI(nullptr, dir_.File("missing.mid").c_str(), true, false));
    EXPECT_EQ(alerts_.texts.back(), "Could not open file");
}

TEST_F(LoadTest, ConductorListsTakeTheFirstTempoAndSignatureFromTheStart)
{
    // Tempo and signature first stand at bar 9; later changes keep their ticks.
    TrackBuilder conductor;
    conductor.Tempo(8 * 384, 400000)
        .TimeSignature(0, 2, 2)
        .KeySignature(0, -3, 1)
        .Tempo(96, 1000000)
        .TimeSignature(100, 3, 3)    // off the bar line: moves to the next one of 2/4
        .KeySignature(0, 9, 5)       // held to 7 sharps, minor 1
        .Tempo(0, 0)                 // 0 microseconds
        .EndOfTrack();
    ASSERT_TRUE(Load(FileBuilder(1, 96).Track(conductor).Track(OneNote())));
    // A 4/4 bar is 768 ticks, and the conductor's first delta of 8 * 384 file ticks doubles to 8 *
    // 768.
    const int32_t bar9 = kStart + 8 * 768;
    // The tempo of bar 9 is moved to the start, so bar 9 has no cell of its own. The next deltas
    // of 96 and 100 add up to 192 and 392 ticks. A tempo of 0 microseconds cannot be divided by
    // and ends up as 99999.
    EXPECT_EQ(TempoCells(), (std::vector<ConductorCell>{{0, 0xF1, 15000, 0},
                                                        {kStart, 0xF1, 15000, 0},
                                                        {bar9 + 192, 0xF1, 6000, 0},
                                                        {bar9 + 392, 0xF1, 99999, 0}}));
    EXPECT_EQ(gSongTempo, 15000);
    EXPECT_EQ(gPlayerState->tempoMapOn.load(), 1);
    // 2/4 bars are 384 ticks: the change 392 ticks after bar 9 moves on to
    // the second 2/4 bar line after it.
    EXPECT_EQ(SignatureCells(), (std::vector<ConductorCell>{{kStart, 0xF2, 2, 4}, {bar9 + 768, 0xF2, 3, 8}}));
    EXPECT_EQ(gPlayerState->hasSignatureChanges.load(), 1);
    // Keys are neither pulled to the start nor moved to a bar line. The second is held to the
    // range: 9 becomes 7 and mode 5 becomes 1.
    EXPECT_EQ(KeyCells(), (std::vector<ConductorCell>{{bar9, 0xF4, -3, 1}, {bar9 + 392, 0xF4, 7, 1}}));
}

TEST_F(LoadTest, SignatureChangesMoveOntoTheBarLinesOfTheSignatureBefore)
{
    TrackBuilder conductor;
    // Deltas are file ticks at division 96, so 4 * 96 is one full 4/4 bar, 768 song ticks.
    conductor.TimeSignature(0, 4, 2)
        .TimeSignature(4 * 96, 3, 2)  // on the bar line of 4/4: stays
        .TimeSignature(100, 2, 2)     // inside a 3/4 bar: on to the next 3/4 bar line
        .TimeSignature(0, 6, 3)       // where the one before stood: with it, after its move
        .EndOfTrack();
    ASSERT_TRUE(Load(FileBuilder(1, 96).Track(conductor).Track(OneNote())));
    // The third change falls 200 ticks into a 3/4 bar of 576 and moves to its end. The fourth had
    // the same tick in the file, so it goes along, and both cells are kept in file order.
    EXPECT_EQ(SignatureCells(), (std::vector<ConductorCell>{{kStart, 0xF2, 4, 4},
                                                            {kStart + 768, 0xF2, 3, 4},
                                                            {kStart + 768 + 576, 0xF2, 2, 4},
                                                            {kStart + 768 + 576, 0xF2, 6, 8}}));
}

TEST_F(LoadTest, DenominatorsOutsideTheRangeAreHeld)
{
    // Powers up to 5 give their value and 6 is held to 32, but from 8 on the result is 1, not 32.
    // The first pair spells out its type so that the bare braces after it can be deduced.
    for (auto [power, expected] : {std::pair{0, 1}, {5, 32}, {6, 32}, {8, 1}, {16, 1}, {200, 1}}) {
        // The numerator is 0 in each of these files, and the expected cell shows it raised to 1.
        ASSERT_TRUE(Load(Format0(TrackBuilder().TimeSignature(0, 0, power).NoteOn(0, 0, 1, 1).EndOfTrack())));
        EXPECT_EQ(SignatureCells(), (std::vector<ConductorCell>{{kStart, 0xF2, 1, expected}})) << power;
    }
}

TEST_F(LoadTest, NoteOrderIsRepairedPerTrackAndCountsTheExchangedOff)
{
    // Track 0: a note sounding when its own note-on and note-off arrive at one
    // tick; later a zero-length pair that must stay as it is.
    TrackBuilder first;
    // At tick 192 one note 60 is sounding when a second note-on and a note-off arrive. Left in
    // that order, the note-off would end the new note at once, so it is moved ahead of the
    // note-on.
    first.NoteOn(0, 0, 60, 100)
        .NoteOn(96, 0, 60, 101)
        .NoteOff(0, 0, 60)
        .NoteOff(96, 0, 60)
        .NoteOn(96, 0, 60, 102)
        .NoteOn(0, 0, 60, 0)
        .EndOfTrack();
    // Track 1, same ticks: its own order is kept.
    TrackBuilder second;
    // No note sounds on this track, though track 0 has one on the same key. An order kept across
    // tracks would swap this pair wrongly.
    second.NoteOn(96, 1, 60, 100).NoteOff(0, 1, 60).EndOfTrack();
    ASSERT_TRUE(Load(FileBuilder(1, 96).Track(first).Track(second)));
    // The moved note-off has to be counted: two note-ons and two note-offs leave nothing sounding
    // after tick 384. Were it missed, the pair at 576 would look like a repeat and be swapped too.
    EXPECT_EQ(TrackEvents(0), (std::vector<StoredEvent>{{kStart, 0x90, 60, 100},
                                                        {kStart + 192, 0x80, 60, 0},
                                                        {kStart + 192, 0x90, 60, 101},
                                                        {kStart + 384, 0x80, 60, 0},
                                                        {kStart + 576, 0x90, 60, 102},
                                                        {kStart + 576, 0x90, 60, 0}}));
    EXPECT_EQ(TrackEvents(1), (std::vector<StoredEvent>{{kStart + 192, 0x91, 60, 100}, {kStart + 192, 0x81, 60, 0}}));
}

TEST_F(LoadTest, TextsNamesAndSequencerSpecificEvents)
{
    std::string longText(300, 't');
    TrackBuilder track;
    track.TrackName(0, std::string(120, 'n'))
        .Lyric(0, "caf\xE9")
        .Text(0, 0x01, longText)
        .Text(0, 0x02, "(c)")
        .Text(0, 0x04, "Piano")
        .Text(0, 0x06, "Verse")
        .Text(0, 0x07, "Cue")
        .Meta(0, 0x7F, {0x43, 0x7B, 0x01, 0x05})             // stored for the chord and lyric code
        .Meta(0, 0x7F, {0x43, 0x7B, 0x01, 0x90, 0x05})       // another program's: kept by its bytes
        .Meta(0, 0x7F, Bytes(200, 0x11))                     // so is a long one
        .Meta(0, 0x0A, {1, 2, 3})                            // and an unknown meta
        .Program(0, 4, 0x85)                                 // data byte held to 0x7F
        .EndOfTrack();
    ASSERT_TRUE(Load(Format0(track)));
    std::vector<StoredEvent> events = TrackEvents(0);
    // The track name and the three events kept by their bytes are not among these eight.
    ASSERT_EQ(events.size(), 8u);
    // Builds the expected cell for a text. The kind is a code of the store, not the meta type:
    // type 0x04 is stored as 32, 0x06 as 8 and 0x07 as 16.
    auto text = [](uint8_t kind, std::string s) {
        return StoredEvent{kStart, 0xF3, 0, 0, kind, Bytes(s.begin(), s.end())};
    };
    EXPECT_EQ(events[0], text(4, "caf\xE9"));
    EXPECT_EQ(events[1], text(1, std::string(256, 't'))) << "what is shown of a long text";
    // The long text is the second event, hence one step on from the first.
    EXPECT_EQ(ReadEventTextBytes(NextEvent(gSongStore->slots[0].tracks[0].first)), longText) << "and all of it is kept";
    EXPECT_EQ(events[2], text(2, "(c)"));
    EXPECT_EQ(events[3], text(32, "Piano"));
    EXPECT_EQ(events[4], text(8, "Verse"));
    EXPECT_EQ(events[5], text(16, "Cue"));
    // The stored bytes put 0xF5, the meta type and the length ahead of the data, and the two data
    // fields repeat type and length.
    EXPECT_EQ(events[6], (StoredEvent{kStart, 0xF5, 0x7F, 4, 0, {0xF5, 0x7F, 4, 0x43, 0x7B, 0x01, 0x05}}));
    EXPECT_EQ(events[7], (StoredEvent{kStart, 0xC4, 0x7F, 0}));
    // Names are cut to 100 characters in the store, while the kept chain below still has all 120.
    // In a format 0 file the one chunk names both the song and its track.
    EXPECT_EQ(std::string(gSongStore->slots[0].tracks[0].name), std::string(100, 'n'));
    EXPECT_EQ(std::string(gSongStore->slots[0].name), std::string(100, 'n'));
    std::vector<std::pair<uint8_t, std::string>> kept;
    for (const KeptEvent& e : ReadKeptChain(gSongStore->slots[0].tracks[0].kept)) kept.emplace_back(e.type, e.data);
    // The kept events stand in file order, whatever their type.
    EXPECT_EQ(kept, (std::vector<std::pair<uint8_t, std::string>>{{0x03, std::string(120, 'n')},
                                                                   {0x7F, "\x43\x7B\x01\x90\x05"},
                                                                   {0x7F, std::string(200, 0x11)},
                                                                   {0x0A, "\x01\x02\x03"}}));
}

// Files keep their credits in tracks of a name alone, or a name and a port:
// each chunk that carried anything is a track in its place, even one whose
// events the store does not act on, and those are kept by their bytes. The
// conductor chunk of a format 1 file is the song's, and a chunk of nothing
// but its end is nothing.
TEST_F(LoadTest, EveryChunkThatCarriedAnEventIsATrackInItsPlace)
{
    const Bytes smpte = {0x61, 0x02, 0x03, 0x04, 0x05};
    ASSERT_TRUE(Load(FileBuilder(1, 96)
                         .Track(TrackBuilder().TrackName(0, "Conductor").Tempo(0, 500000).Meta(0, 0x21, {3}).Meta(0, 0x54, smpte).EndOfTrack())
                         .Track(TrackBuilder().TrackName(0, "Empty").Meta(0, 0x7F, Bytes(200, 1)).EndOfTrack())
                         .Track(TrackBuilder().EndOfTrack())
                         .Track(TrackBuilder()
                                    .TrackName(0, "  ")
                                    .TrackName(0, "Credits")
                                    .TrackName(0, "Second")
                                    .Meta(0, 0x21, {1})
                                    .Meta(0, 0x21, {2})
                                    .Meta(0, 0x54, {1, 2, 3, 4})
                                    .KeySignature(0, 2, 0)  // the conductor's keys alone are the song's
                                    .EndOfTrack())
                         .Track(TrackBuilder().Meta(0, 0x54, smpte).NoteOn(0, 9, 36, 100).NoteOff(96, 9, 36).EndOfTrack())));
    const SongSlot& slot = gSongStore->slots[0];
    EXPECT_EQ(TracksInUse(), (std::vector<int>{0, 1, 2}));
    EXPECT_STREQ(slot.name, "Conductor");
    using Kept = std::tuple<uint8_t, std::string, bool>;  // meta type, data, gave the listed name
    // Reduces a kept chain to what the rows compare and checks on the way that each entry is a
    // meta event at the start tick.
    auto kept = [](EventCell* first) {
        std::vector<Kept> events;
        for (const KeptEvent& e : ReadKeptChain(first)) {
            EXPECT_EQ(e.status, 0xFF);
            EXPECT_EQ(e.tick, kStart);
            events.emplace_back(e.type, e.data, (e.flags & kKeptNameGiver) != 0);
        }
        return events;
    };
    const std::string smpteText(smpte.begin(), smpte.end());
    // The tempo is missing here on purpose: the store acts on it, so it is not kept by its bytes.
    EXPECT_EQ(kept(slot.conductorKept),
              (std::vector<Kept>{{0x03, "Conductor", true}, {0x21, "\x03", false}, {0x54, smpteText, false}}));
    struct Expected {
        const char* name;
        bool holdsEvents;
        int channel;
        std::vector<Kept> kept;
    } expected[] = {
        {"Empty", false, 16, {{0x03, "Empty", true}, {0x7F, std::string(200, 1), false}}},
        {"Credits", false, 16,
         {{0x03, "  ", false}, {0x03, "Credits", true}, {0x03, "Second", false}, {0x21, "\x01", false},
          {0x21, "\x02", false}, {0x54, "\x01\x02\x03\x04", false}, {0x59, std::string("\x02\0", 2), false}}},
        {"", true, 9, {{0x54, smpteText, false}}},
    };
    // Three tracks come from five chunks: the conductor goes to the song, and the chunk with
    // nothing but its end takes no track.
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(t);
        const TrackHeader& track = slot.tracks[t];
        EXPECT_STREQ(track.name, expected[t].name);
        EXPECT_EQ(HoldsEvents(track), expected[t].holdsEvents);
        EXPECT_EQ(track.channel, expected[t].channel);
        EXPECT_EQ(kept(track.kept), expected[t].kept);
    }
    EXPECT_TRUE(gSongLoaded.load());
    EXPECT_EQ(gPlayerState->songEnd.load(), kStart + 768) << "the empty tracks add nothing to the song";
}

// 63 tracks hold a file's chunks, and a format 1 file's conductor takes one
// of them when it holds a text: its 63 other chunks then need one too many.
// A track that holds no event gives way to music, and the order stays.
TEST_F(LoadTest, ATrackWithoutEventsGivesWayToMusicAtTheTrackLimit)
{
    // Puts the track of a name alone before, among and after the music, since it has to give way
    // wherever it stands.
    for (int emptyAt : {0, 20, 62}) {
        SCOPED_TRACE(emptyAt);
        FileBuilder file(1, 96);
        file.Track(TrackBuilder().TrackName(0, "Song").Text(0, 0x01, "words").Tempo(0, 500000).EndOfTrack());
        for (int t = 0; t < 62; ++t) {
            if (t == emptyAt) file.Track(TrackBuilder().TrackName(0, "credits").EndOfTrack());
            file.Track(TrackBuilder().TrackName(0, "t" + std::to_string(t)).NoteOn(0, t % 16, 60, 100).NoteOff(96, t % 16, 60).EndOfTrack());
        }
        // The loop above ends at 61, so the position after the last track needs its own line.
        if (emptyAt == 62) file.Track(TrackBuilder().TrackName(0, "credits").EndOfTrack());
        ASSERT_TRUE(Load(file, true));
        ASSERT_EQ(TracksInUse().size(), 63u);
        EXPECT_STREQ(gSongStore->slots[0].tracks[0].name, "Song");
        // The conductor holds a text and so takes track 0; the music follows from track 1 without
        // a gap where the credits stood.
        for (int t = 0; t < 62; ++t) EXPECT_EQ(std::string(gSongStore->slots[0].tracks[t + 1].name), "t" + std::to_string(t));
    }
}

TEST_F(LoadTest, ASongWithoutEventsLoadsButIsNotPlayable)
{
    // The return value tells that the file was read, gSongLoaded that there is something to play.
    // Without events the song end falls back to the last tick, 0xFFF000.
    EXPECT_TRUE(Load(Format0(TrackBuilder().Tempo(0, 500000).EndOfTrack())));
    EXPECT_FALSE(gSongLoaded.load());
    EXPECT_EQ(gPlayerState->songEnd.load(), 0xFFF000);
}

// Each way a load can fail mid-track must give the track's blocks back:
// hundreds of failed loads of a track longer than a block keep the pool at
// the size one load needs.
TEST_F(LoadTest, FailedLoadsKeepNoBlocks)
{
    TrackBuilder notes;
    for (int i = 0; i < 200; ++i) notes.NoteOn(1, 0, 60, 100).NoteOff(1, 0, 60);
    // Copies are taken before notes is changed, because the builder calls append to the object
    // they are called on.
    TrackBuilder interrupted = notes;
    interrupted.Event(0, {0xF4});
    TrackBuilder cut = notes;
    TrackBuilder tooLong = notes;
    // This track goes into the first of two chunks below, since in the last chunk the same event
    // would only shorten the song and the load would succeed.
    tooLong.NoteOn(PastLastTick(96), 0, 1, 1).EndOfTrack();
    const Bytes files[] = {
        Format0(interrupted),
        Format0(cut),
        FileBuilder(1, 96).Track(tooLong).Track(OneNote()).Build(),
    };
    for (const Bytes& file : files) {
        ASSERT_FALSE(Load(file));
        // Read after one failed load, so that blocks taken for the first time are not counted as
        // lost.
        const int batches = gEventBlockPool.batchCount;
        for (int i = 0; i < 600; ++i) ASSERT_FALSE(Load(file));
        EXPECT_EQ(gEventBlockPool.batchCount, batches);
    }
    // A whole load after all the failures shows that the returned blocks can be used again.
    ASSERT_TRUE(Load(Format0(notes.EndOfTrack())));
    EXPECT_EQ(TrackEvents(0).size(), 400u);
}

TEST_F(LoadTest, RunningOutOfEventMemoryEndsTheLoadWithItsMessage)
{
    // More events than every block of the pool holds as it stands.
    const int pairs = gEventBlockPool.batchCount * kBatchBlocks * kLastEventCell / 2 + 1;
    TrackBuilder big;
    for (int i = 0; i < pairs; ++i) big.NoteOn(1, 0, 60, 100).NoteOff(1, 0, 60);
    const Bytes file = Format0(big.EndOfTrack());
    SetEventBlockBatchLimit(gEventBlockPool.batchCount);  // no further batch
    // The result is stored and the limit lifted before anything is checked, so a failed check
    // cannot leave the lower limit to later tests.
    const bool loaded = Load(file);
    SetEventBlockBatchLimit(kMaxBatches);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(alerts_.texts, std::vector<std::string>{"PLoadMIDI - Out of memory exception."});
    EXPECT_FALSE(gSongLoaded.load());
    ASSERT_TRUE(Load(file));  // the pool and the reader carry on
    EXPECT_EQ(TrackEvents(0).size(), 2u * pairs);
}

TEST_F(LoadTest, ALoadReplacesThePreviousSong)
{
    ASSERT_TRUE(Load(FileBuilder(1, 96).Track(OneNote()).Track(OneNote(1)).Track(OneNote(2))));
    // Fewer tracks than the song before: tracks 1 and 2 must be gone, not merely track 0
    // overwritten.
    ASSERT_TRUE(Load(Format0(OneNote(7))));
    EXPECT_EQ(TracksInUse(), std::vector<int>{0});
    EXPECT_EQ(TrackEvents(0).front().status, 0x97);
}

}  // namespace
