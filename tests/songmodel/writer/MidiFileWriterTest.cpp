/*
 * Builds songs in memory, saves them through PSaveMIDI and checks the file, mostly byte for byte
 * against one put together by FileBuilder and TrackBuilder. The tempo tests load the saved file
 * again instead and read the conductor's tempo list. A test first builds the song, then calls
 * PrepareSave with the format and the ticks per quarter note, and saves last; changes to the
 * global playing state come between the last two. Song tick 3072 becomes time 0 in the file.
 */
#include "SaveFixture.h"
#include "songmodel/ConductorLists.h"
#include "songmodel/EventChain.h"
#include "songmodel/MidiFileReading.h"
#include "songmodel/MidiFileWriter.h"
#include "support/songmodel/SongBuilder.h"

namespace {

using smf::Bytes;
using smf::FileBuilder;
using smf::TrackBuilder;

smf::SettingsRecord Settings(int16_t transpose = 0)
{
    smf::SettingsRecord record;
    record.transpose = transpose;
    return record;
}

// Saves the current song and returns the file's bytes. A failed save is reported but does not stop
// the test, because ASSERT cannot be used in a function that returns a value.
Bytes Saved(const ScratchFolder& folder)
{
    const std::string path = folder.File("saved.mid");
    EXPECT_TRUE(PSaveMIDI(nullptr, path.c_str(), 0));
    return ReadFileBytes(path);
}

TEST(MidiFileWriter, Format1WritesAConductorChunkAndOneChunkPerTrack)
{
    SongBuilder song;
    song.songName("Song").tempo(3072, 12000).timeSignature(3072, 3, 4).keySignature(3072, 1, false);
    song.trackName(0, "Piano").note(0, 3072, 96, 0, 60, 100);
    song.trackName(1, "Drums").note(1, 3072, 96, 9, 36, 100);
    song.program(2, 3072, 0, 5).program(2, 3072, 1, 6).lyric(2, 3072 + 48, "caf\xE9");
    song.trackName(3, "Words by");  // a track of credits alone
    song.note(63, 3072, 96, 0, 70, 100); // the generated sync track is never saved
    // The file's own events the store keeps by their bytes; the conductor's
    // that opened the file stand before the settings.
    song.kept(-1, {3072, 0, 0xFF, 0x54, 0, std::string("\x60\x01\x02\x03\x04")});
    song.kept(1, {3072, 0, 0xFF, 0x21, 0, "\x02"});
    // The five zero bytes are made by count, as a plain string literal would end at the first of
    // them.
    song.kept(3, {3072, 0, 0xFF, 0x21, 0, "\x03"}).kept(3, {3072, 0, 0xFF, 0x54, 0, std::string(5, '\0')});
    song.build();
    PrepareSave(1, 192);

    TrackBuilder conductor, piano, drums, mixed, credits;
    // At equal times the conductor's events have a fixed order: name, kept events, settings, key,
    // tempo, signature. The tempo is in microseconds per quarter note, 60000000 / 120 = 500000,
    // and the signature's denominator is a power of two, so 2 stands for 4.
    conductor.TrackName(0, "Song").Meta(0, 0x54, {0x60, 1, 2, 3, 4}).Settings(0, Settings()).KeySignature(0, 1, 0)
        .Tempo(0, 500000).TimeSignature(0, 3, 2, 24, 8).EndOfTrack();
    // Meta event 0x20 names the channel of a track. Piano and drums play on one channel each and
    // get it; the track with channels 0 and 1 and the one without channel events do not. A note's
    // end is written as a note-on with velocity 0, which lets it share the running status of the
    // note before it.
    piano.Meta(0, 0x20, {0}).TrackName(0, "Piano").NoteOn(0, 0, 60, 100).Running(96, {60, 0}).EndOfTrack();
    drums.Meta(0, 0x20, {9}).TrackName(0, "Drums").Meta(0, 0x21, {2}).NoteOn(0, 9, 36, 100).Running(96, {36, 0}).EndOfTrack();
    mixed.Program(0, 0, 5).Program(0, 1, 6).Lyric(48, "caf\xE9").EndOfTrack();
    credits.TrackName(0, "Words by").Meta(0, 0x21, {3}).Meta(0, 0x54, {0, 0, 0, 0, 0}).EndOfTrack();
    ScratchFolder folder;
    EXPECT_EQ(Saved(folder), FileBuilder(1, 192).Track(conductor).Track(piano).Track(drums).Track(mixed).Track(credits).Build());
}

TEST(MidiFileWriter, Format0InterleavesConductorEventsFirstAtEqualTimes)
{
    SongBuilder song;
    song.tempo(3072, 12000).tempo(3072 + 192, 6000);
    song.trackName(0, "Lead").note(0, 3072, 192, 0, 60, 100).note(0, 3072 + 192, 96, 0, 62, 90);
    // After the tempo and the signature at the start, as a file had them.
    song.kept(0, {3072, 2, 0xFF, 0x21, 0, "\x04"}).kept(0, {3072, 2, 0xFF, 0x54, 0, std::string("\x20\0\0\0\0", 5)});
    song.build();
    PrepareSave(0, 192);

    TrackBuilder only;
    // At time 192 the tempo comes first, then the end of note 60, then the start of note 62. A
    // meta event ends running status, so the note-on after the tempo carries its status byte
    // again, while the two after it do without.
    only.TrackName(0, "Lead").Settings(0, Settings()).Tempo(0, 500000).TimeSignature(0, 4, 2, 24, 8)
        .Meta(0, 0x20, {0}).Meta(0, 0x21, {4}).Meta(0, 0x54, {0x20, 0, 0, 0, 0}).NoteOn(0, 0, 60, 100)
        .Tempo(192, 1000000).NoteOn(0, 0, 60, 0).Running(0, {62, 90}).Running(96, {62, 0}).EndOfTrack();
    ScratchFolder folder;
    EXPECT_EQ(Saved(folder), FileBuilder(0, 192).Track(only).Build());
}

// Song ticks are 192 to the quarter note, so 96 of them become 240 at 480. The 10 percent speeds
// 120 BPM up to 132, or 454545 microseconds. The song's transpose of 2 moves note 60 to 62 but
// leaves the drum note on channel 9 at 36, and the settings record holds the sum with
// gFileTranspose, 3.
TEST(MidiFileWriter, DivisionTempoChangeAndTransposeAreFoldedIn)
{
    SongBuilder song;
    song.tempo(3072, 12000).note(0, 3072 + 96, 96, 0, 60, 100).note(1, 3072 + 96, 96, 9, 36, 100).build();
    PrepareSave(1, 480);
    gPlayerState->tempoChangePercent = 10;
    gCurrentSong->transpose = 2;
    gFileTranspose = 1;

    TrackBuilder conductor, melody, drums;
    conductor.Settings(0, Settings(3)).Tempo(0, 454545).TimeSignature(0, 4, 2, 24, 8).EndOfTrack(); // 132.00 BPM
    melody.Meta(0, 0x20, {0}).NoteOn(240, 0, 62, 100).Running(240, {62, 0}).EndOfTrack();
    drums.Meta(0, 0x20, {9}).NoteOn(240, 9, 36, 100).Running(240, {36, 0}).EndOfTrack();
    ScratchFolder folder;
    EXPECT_EQ(Saved(folder), FileBuilder(1, 480).Track(conductor).Track(melody).Track(drums).Build());
}

TEST(MidiFileWriter, AFormat0SongOfSeveralTracksIsSavedAsFormat1)
{
    SongBuilder song;
    song.note(0, 3072, 96, 0, 60, 100).note(1, 3072, 96, 1, 64, 100).build();
    PrepareSave(0, 192);
    ScratchFolder folder;
    Bytes bytes = Saved(folder);
    // The header is 14 bytes long; its numbers have the high byte first, so the low bytes of
    // format and chunk count are at 9 and 11.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes[9], 1);  // format
    EXPECT_EQ(bytes[11], 3); // conductor chunk and two tracks
}

// A track name alone does not make a song worth saving. The save must fail before it touches the
// target, so a file already there keeps its contents.
TEST(MidiFileWriter, AnEmptySongWritesNothing)
{
    SongBuilder song;
    song.trackName(0, "named but empty").build();
    PrepareSave(1, 192);
    ScratchFolder folder;
    const std::string path = folder.File("keep.mid");
    const Bytes original = {'k', 'e', 'e', 'p'};
    ASSERT_TRUE(smf::WriteBytes(path, original));
    EXPECT_FALSE(PSaveMIDI(nullptr, path.c_str(), 0));
    EXPECT_EQ(ReadFileBytes(path), original);
}

// A file holds whole microseconds per quarter note, so 123.45 BPM, about 486026.7 of them, has to
// come back as 12345 after rounding. The loaded list has one more entry than was written: the
// opening tempo also stands at tick 0.
TEST(MidiFileWriter, HundredthsOfABpmAndTempoChangesSurviveASave)
{
    SongBuilder song;
    song.tempo(3072, 12345).tempo(3072 + 768, 9876).tempo(3072 + 1536, 99999).note(0, 3072, 2000, 0, 60, 100).build();
    PrepareSave(1, 192);
    ScratchFolder folder;
    const std::string path = folder.File("tempo.mid");
    ASSERT_TRUE(PSaveMIDI(nullptr, path.c_str(), 0));
    ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true));
    EXPECT_EQ(gSongTempo, 12345);
    std::vector<std::pair<int32_t, int32_t>> tempos;
    for (EventCell* c = gConductorLists[0].tempo.first; !IsEndCell(c); c = NextCell(c)) tempos.emplace_back(c->tick, UnpackTempo(c));
    EXPECT_EQ(tempos, (std::vector<std::pair<int32_t, int32_t>>{{0, 12345}, {3072, 12345}, {3840, 9876}, {4608, 99999}}));
}

// Above about 547 BPM the microseconds of a tempo are fewer than its
// hundredths of a BPM: whatever a file's tempo read as, its save reads back
// as the same, so a save of the saved file writes the same bytes.
TEST(MidiFileWriter, EveryTempoAFileCanHoldComesBackFromASave)
{
    SongBuilder song;
    std::vector<int32_t> written;
    // Each value is first turned into the tempo a load would give, so the song starts from tempi
    // that a file can really hold. The range runs from about 1111 BPM down to 546, and the changes
    // stand 24 ticks apart.
    for (uint32_t us = 54000; us < 110000; us += 101) {
        const int32_t tempo = TempoFromMicroseconds(us);
        song.tempo(3072 + int32_t(written.size()) * 24, tempo);
        written.push_back(tempo);
    }
    song.note(0, 3072, 96, 0, 60, 100).build();
    PrepareSave(1, 192);
    ScratchFolder folder;
    const std::string path = folder.File("fast.mid");
    ASSERT_TRUE(PSaveMIDI(nullptr, path.c_str(), 0));
    ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true));
    std::vector<int32_t> read;
    // Starts at the second cell, because the first is the opening tempo at tick 0, which is not in
    // the written list.
    for (EventCell* c = NextCell(gConductorLists[0].tempo.first); !IsEndCell(c); c = NextCell(c)) read.push_back(UnpackTempo(c));
    EXPECT_EQ(read, written);
}

// Variable-length numbers carry seven bits a byte, high bits first, with the top bit set on all
// but the last: 0x80 becomes 0x81 0x00. The cases sit on both sides of the length changes, up to
// the largest four-byte value.
TEST(MidiFileWriter, FieldHelpers)
{
    struct Case {
        uint32_t value;
        Bytes bytes;
    } cases[] = {
        {0, {0x00}},           {0x7F, {0x7F}},           {0x80, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}}, {0x4000, {0x81, 0x80, 0x00}}, {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const auto& c : cases) {
        MidiFileBytes out;
        WriteVariableLength(out, c.value);
        EXPECT_EQ(Bytes(out.Bytes().begin(), out.Bytes().end()), c.bytes) << c.value;
    }
    // Zero has no exponent and gives -1. A denominator that is no power of two goes down to the
    // next lower one, so 6 is written like 4.
    EXPECT_EQ(DenominatorExponent(0), -1);
    EXPECT_EQ(DenominatorExponent(1), 0);
    EXPECT_EQ(DenominatorExponent(4), 2);
    EXPECT_EQ(DenominatorExponent(6), 2);
    EXPECT_EQ(DenominatorExponent(32), 5);
    EXPECT_EQ(SwapBytes32(0x01020304), 0x04030201u);
    EXPECT_EQ(SwapBytes16(0x0102), 0x0201);
    EXPECT_EQ(LittleEndian32(0x01020304), 0x01020304u);
}

} // namespace
