// A sequence name put into a file's own bytes: where it goes, and that
// nothing else of the file changes.

#include "songmodel/SequenceNameEdit.h"
#include "support/smf/SmfBuilder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using smf::Bytes;
using smf::FileBuilder;
using smf::TrackBuilder;

// The range constructor keeps zero bytes, which MIDI headers and delta times are full of; a C
// string would end at the first one.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Ends the track, so a case adds its own events before passing it here. The second event has no
// status byte: {60, 0} reuses the note-on status, and velocity 0 ends the note after 96 ticks.
TrackBuilder Notes(TrackBuilder track)
{
    return track.NoteOn(0, 0, 60, 100).Running(96, {60, 0}).EndOfTrack();
}

// Each case builds its file twice with one function: with the old name, which is then edited, and
// with "New", which is the expected result. Comparing whole files also checks the track's length
// field and every delta time, not just the name.
TEST(SequenceNameEdit, TheNameTakesThePlaceOfTheFirstNameAtTimeZeroOrGoesFirst)
{
    struct Case {
        const char* what;
        std::function<FileBuilder(const std::string& firstName)> file;  // "" for the file as it was
        std::string before;  // the first name the file had ("" for none)
    } cases[] = {
        {"format 0, named", [](const std::string& n) { return FileBuilder(0, 96).Track(Notes(TrackBuilder().TrackName(0, n).Tempo(0, 500000))); }, "Old"},
        {"format 0, no name: it goes first, the first event keeps its delta",
         [](const std::string& n) {
             // An empty name writes no name event at all, so the file before the edit starts with
             // the tempo and the expected one has the name ahead of it, both at delta 0.
             TrackBuilder track;
             if (!n.empty()) track.TrackName(0, n);
             return FileBuilder(0, 96).Track(Notes(track.Tempo(0, 500000)));
         },
         ""},
        {"format 1: the conductor's first name; its second and the tracks' names stay",
         [](const std::string& n) {
             // Both conductor names are at time 0, but only the first follows the parameter, so an
             // edit that touched "Movement" or "Piano" would fail the comparison.
             return FileBuilder(1, 96)
                 .Track(TrackBuilder().TrackName(0, n).TrackName(0, "Movement").Tempo(0, 500000).EndOfTrack())
                 .Track(Notes(TrackBuilder().TrackName(0, "Piano")));
         },
         "Old"},
        {"a name after other events at time 0, with running status",
         [](const std::string& n) {
             // To reach the name, the edit has to step over a note without a status byte and a
             // SysEx of variable length; losing its place in either would miss the name.
             return FileBuilder(0, 96).Track(TrackBuilder()
                                                 .Tempo(0, 500000)
                                                 .NoteOn(0, 0, 60, 100)
                                                 .Running(0, {64, 100})
                                                 .SysEx(0, {0x7E, 0x7F, 0x09, 0x01})
                                                 .TrackName(0, n)
                                                 .NoteOff(96, 0, 60)
                                                 .EndOfTrack());
         },
         "Old"},
        {"a tick too small to be a step of the song is still time 0",
         [](const std::string& n) { return FileBuilder(0, 960).Track(Notes(TrackBuilder().Program(1, 0, 5).TrackName(0, n))); }, "Old"},
        {"a blank first name", [](const std::string& n) { return FileBuilder(0, 96).Track(Notes(TrackBuilder().TrackName(0, n).TrackName(0, "Old"))); }, "  "},
        {"a name of 200 bytes, its length in two bytes",
         [](const std::string& n) { return FileBuilder(0, 96).Track(Notes(TrackBuilder().TrackName(0, n))); }, std::string(200, 'o')},
        {"junk before the header and a longer header",
         [](const std::string& n) {
             // Only the four letters RIFF stand in front here, with no sizes after them, and they
             // are expected to come back unchanged.
             return FileBuilder(0, 96).Prefix({'R', 'I', 'F', 'F'}).HeaderExtra({1, 2}).Track(Notes(TrackBuilder().TrackName(0, n)));
         },
         "Old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Text(c.file(c.before).Build());
        std::string reason;
        ASSERT_TRUE(SetSequenceNameInFileBytes(bytes, "New", reason)) << reason;
        // The lengths have to follow the name: going from 200 bytes to 3 takes 197 bytes of text
        // and one of the two length bytes, so the track shrinks by 198.
        EXPECT_EQ(bytes, Text(c.file("New").Build()));
    }

    // Only the name at time 0 is the one the lists show: a later one stays,
    // and the new one goes first.
    auto later = [](bool renamed) {
        // The first name here is at tick 48, so the renamed file gains an event at the front and
        // still has "Later".
        TrackBuilder track;
        if (renamed) track.TrackName(0, "New");
        return FileBuilder(0, 96).Track(Notes(track.Tempo(0, 500000).Program(0, 0, 1).TrackName(48, "Later"))).Build();
    };
    std::string bytes = Text(later(false));
    std::string reason;
    ASSERT_TRUE(SetSequenceNameInFileBytes(bytes, "New", reason));
    EXPECT_EQ(bytes, Text(later(true)));
}

// A RIFF "RMID" file: the RIFF header, the MIDI file as the "data" chunk
// (with the pad byte an odd length needs), and an INFO list after it.
std::string Riff(const std::string& midi, bool withInfo)
{
    // Lowest byte first, as RIFF stores sizes: 300 becomes 0x2C 0x01 0x00 0x00. The braces make a
    // string of exactly four characters, zeros included.
    auto le32 = [](size_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    // The chunk's size is that of the MIDI data alone; the pad byte counts only in the outer RIFF
    // size.
    std::string body = "RMID" + std::string("data") + le32(midi.size()) + midi;
    if (midi.size() % 2) body += '\0';
    if (withInfo) body += "LIST" + le32(12) + "INFOINAM" + le32(3) + "Old" + '\0';
    return "RIFF" + le32(body.size()) + body;
}

// Programs that trust the wrapper read as much of the song as its sizes
// say: they follow the new name, and the pad byte goes or comes with the
// data's length.
TEST(SequenceNameEdit, ARiffWrappedFileKeepsItsSizesRight)
{
    const auto song = [](const std::string& name) {
        return Text(FileBuilder(0, 96).Track(Notes(TrackBuilder().TrackName(0, name))).Build());
    };
    for (const bool withInfo : {false, true}) {
        // The lengths 2 and 3 against 5 and 6 give every change of parity, so the pad byte is
        // added, dropped, kept and absent throughout.
        for (const std::string& before : {std::string("Od"), std::string("Odd")}) {
            for (const std::string& after : {std::string("Newer"), std::string("New!!!")}) {
                SCOPED_TRACE(before + " to " + after + (withInfo ? ", an INFO list after" : ""));
                std::string bytes = Riff(song(before), withInfo);
                std::string reason;
                ASSERT_TRUE(SetSequenceNameInFileBytes(bytes, after, reason)) << reason;
                // The list's own "Old" is the same in both files: it moves with the data's end but
                // is not renamed.
                EXPECT_EQ(bytes, Riff(song(after), withInfo));
            }
        }
    }
}

TEST(SequenceNameEdit, BytesThatAreNoMidiFileStayAsTheyWereAndSayWhy)
{
    const Bytes track = Notes(TrackBuilder().TrackName(0, "Old")).bytes();
    // The short header announces 6 bytes and has only one. In the two bad-event cases a valid name
    // follows the bad event, so finding a name further on must not count as success.
    struct Case {
        const char* what;
        Bytes file;
        std::string reason;
    } cases[] = {
        {"no header", {'n', 'o', 't', 'e', 's'}, "has no MIDI file header"},
        {"a header cut short", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0}, "ends inside its MIDI file header"},
        {"another chunk first", FileBuilder(0, 96).Chunk("XFIH", track).Build(), "has no track chunk after its header"},
        {"a status no file holds", FileBuilder(0, 96).Track(TrackBuilder().Event(0, {0xF4}).TrackName(0, "Old")).Build(),
         "has a first track that cannot be read"},
        {"a data byte with no status before it", FileBuilder(0, 96).Track(TrackBuilder().Event(0, {0x40, 0x40}).TrackName(0, "Old")).Build(),
         "has a first track that cannot be read"},
        {"a track cut inside its first event", FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, "Old"), 4).Build(),
         "has a first track that cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = Text(c.file);
        std::string reason;
        EXPECT_FALSE(SetSequenceNameInFileBytes(bytes, "New", reason));
        EXPECT_EQ(reason, c.reason);
        // A refused edit must leave the caller's string whole, so nothing may be written before
        // the track has proved readable.
        EXPECT_EQ(bytes, Text(c.file));
    }
}

} // namespace
