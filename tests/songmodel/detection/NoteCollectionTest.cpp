// Collecting the notes of the song as the analysis sees them: grid starts,
// lengths held by the pedal, pitches after pitch bend, programs.

#include "DetectionSong.h"

#include <random>

#include "songmodel/ChannelRoles.h"
#include "songmodel/EventChain.h"
#include "songmodel/NoteCollection.h"
#include "songmodel/SongStore.h"

namespace {

struct Collected {
    int32_t start;
    int32_t length;
    int pitch;
    bool operator==(const Collected&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Collected& n)
{
    return out << "{" << n.start << " " << n.length << " " << n.pitch << "}";
}

class NoteCollectionTest : public DetectionTest {
protected:
    std::vector<Collected> Collect(int channel)
    {
        analyser_.Clear();
        for (int t = 0; t < kSyncTrack; ++t) CollectTrackNotes(analyser_, t);
        std::vector<Collected> notes;
        for (const auto& [start, n] : analyser_.notes[size_t(channel)]) notes.push_back({start, n.length, n.pitch});
        return notes;
    }
};

TEST_F(NoteCollectionTest, OnsetsSnapToTheGrid)
{
    struct Case {
        int32_t offset;  // from 3072
        int32_t length;
        Collected expected;
    };
    const Case cases[] = {
        {0, 96, {3072, 96, 60}},
        {23, 96, {3072, 119, 60}},   // up to 23 ticks late: back to the grid point, longer
        {24, 96, {3120, 72, 60}},    // 24 or more: on to the next point, shorter
        {47, 10, {3120, 9, 60}},
        {38, 5, {3120, 0, 60}},      // never shorter than nothing
    };
    for (const Case& c : cases) {
        SongBuilder song;
        song.note(1, kSongStartTick + c.offset, c.length, 0, 60, 100);
        song.build();
        EXPECT_EQ(Collect(0), std::vector<Collected>{c.expected}) << "offset " << c.offset;
    }
}

TEST_F(NoteCollectionTest, NotesWithoutNoteOffAndDrumNotesAreLeftOut)
{
    SongBuilder song;
    song.noteOn(1, 3072, 0, 60, 100).note(1, 3264, 96, 0, 62, 100).note(2, 3072, 96, 9, 36, 100);
    song.build();
    EXPECT_EQ(Collect(0), (std::vector<Collected>{{3264, 96, 62}}));
    EXPECT_TRUE(Collect(9).empty());
}

TEST_F(NoteCollectionTest, NotesPairWithTheirNoteOffsAsTheChainDoes)
{
    // Nested repeats, unended notes and two channels on one track: every
    // note-on finds the note-off the chain search finds, or none with it.
    std::mt19937 random(7);
    SongBuilder song;
    for (int i = 0; i < 400; ++i) {
        const int32_t tick = kSongStartTick + int32_t(random() % 2000);
        const int channel = int(random() % 2);
        const int note = 60 + int(random() % 3);
        if (random() % 2) song.noteOn(1, tick, channel, note, 90);
        else if (random() % 2) song.noteOff(1, tick, channel, note);
        else song.message(1, tick, uint8_t(0x80 | channel), uint8_t(note), 64);
    }
    song.build();
    TrackEvents events(1);
    int paired = 0, unpaired = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        EventCell* cell = events.cell(i);
        if ((cell->status & 0xF0) != 0x90 || cell->data2 == 0) continue;
        EventCell* expected = FindNoteOff(cell);
        const int32_t off = events.noteOff(i);
        EXPECT_EQ(off == TrackEvents::kNone ? nullptr : events.cell(size_t(off)), expected) << "event " << i;
        (expected ? paired : unpaired)++;
    }
    EXPECT_GT(paired, 20);
    EXPECT_GT(unpaired, 5);
}

TEST_F(NoteCollectionTest, SustainPedalHoldsNotes)
{
    struct Case {
        const char* name;
        int32_t press, release;  // pedal down and up, -1 for none
        int32_t expectedLength;
    };
    const Case cases[] = {
        {"pedal down before the note: held to the release", 3000, 3600, 528},
        {"pedal down before, released during the note", 3000, 3100, 96},
        {"pressed during the note, released after it", 3100, 3600, 528},
        {"pressed and released during the note", 3100, 3150, 96},
        {"pressed after the note", 3200, 3600, 96},
    };
    for (const Case& c : cases) {
        SongBuilder song;
        song.controller(1, c.press, 0, 64, 127).controller(1, c.release, 0, 64, 0);
        song.note(1, 3072, 96, 0, 60, 100);
        song.build();
        const auto notes = Collect(0);
        ASSERT_EQ(notes.size(), 1u) << c.name;
        EXPECT_EQ(notes[0].length, c.expectedLength) << c.name;
    }
}

TEST_F(NoteCollectionTest, PitchBendMovesThePitchBySemitonesOfTheRange)
{
    struct Case {
        int value14;
        int range;
        int semitones;
    };
    const Case cases[] = {
        {8192, 2, 0}, {16383, 2, 2}, {0, 2, -2}, {12288, 2, 1},
        {10240, 2, 1},    // half a semitone up rounds away from zero
        {6144, 2, -1},    // and so does half a semitone down
        {16383, 12, 12}, {0, 24, -24},
        {16383, 0, 0},    // a range of 0 bends nothing
    };
    for (const Case& c : cases) {
        const EventCell cell{3072, 0, 0xE0, uint8_t(c.value14 & 0x7F), uint8_t(c.value14 >> 7)};
        EXPECT_EQ(PitchBendSemitones(&cell, c.range), c.semitones) << c.value14 << " at range " << c.range;
    }

    // A bend range of 12 set through registered parameter 0/0, then a full
    // bend up before one note and during another.
    SongBuilder song;
    song.controller(1, 3072, 0, 101, 0).controller(1, 3072, 0, 100, 0).controller(1, 3072, 0, 6, 12);
    song.controller(1, 3072, 0, 38, 0);
    song.note(1, 3072, 96, 0, 60, 100);
    song.pitchBend(1, 3200, 0, 16383).note(1, 3264, 96, 0, 60, 100);
    song.note(1, 3456, 192, 0, 40, 100).pitchBend(1, 3500, 0, 8192);
    song.build();
    EXPECT_EQ(Collect(0), (std::vector<Collected>{{3072, 96, 60}, {3264, 96, 72}, {3456, 192, 40}}));
}

TEST_F(NoteCollectionTest, ProgramsSeenPerChannel)
{
    SongBuilder song;
    song.program(1, 3072, 0, 47).program(1, 3840, 0, 47);  // sent again: still one program
    song.program(1, 3072, 1, 0).program(1, 3840, 1, 5);
    song.program(1, 3072, 9, 12);
    song.build();
    Collect(0);
    EXPECT_EQ(analyser_.programs[0], 47);
    EXPECT_EQ(analyser_.programs[1], -2);
    EXPECT_EQ(analyser_.programs[9], -1);
    EXPECT_EQ(analyser_.programs[2], -1);
}

}  // namespace
