/*
 * Checks the two light readers that look into a MIDI file without loading it: ProbeMidiFileFormat,
 * which accepts or refuses a file and tells its format, and ScanMidiFileInfo, which collects name,
 * tempo and key from the start of the first track. The cases are built in memory with FileBuilder
 * and TrackBuilder and written to a temporary directory, as both functions take a path. Scan wraps
 * the second reader and returns its outputs as one value to compare. The scan table ends with a
 * check that no message was recorded.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>


#include "TempDir.h"
#include "songmodel/MidiFileProbe.h"
#include "songmodel/SongAlerts.h"

namespace {

using smf::Bytes;
using smf::FileBuilder;
using smf::TrackBuilder;

// One note of 96 ticks with a proper end of track, so a refusal in the table below comes from the
// header or from what stands before it.
TrackBuilder Note()
{
    return TrackBuilder().NoteOn(0, 0, 60, 100).NoteOff(96, 0, 60).EndOfTrack();
}

TEST(ProbeMidiFileFormat, TellsMidiFilesAndTheirFormat)
{
    TempDir dir;
    // Other bytes before the header are skipped, as the 100 of junk show, but a 0xFF there refuses
    // the file. A division with its top bit set, such as 0xE250, means SMPTE time and is refused,
    // while a division of 0 passes this check.
    struct {
        const char* name;
        Bytes bytes;
        bool accepted;
        int format;
    } cases[] = {
        {"format 0", FileBuilder(0, 96).Track(Note()).Build(), true, 0},
        {"format 1 after junk", FileBuilder(1, 480).Prefix(Bytes(100, 'j')).Track(Note()).Build(), true, 1},
        {"division 0 passes", FileBuilder(0, 0).Track(Note()).Build(), true, 0},
        {"format 2", FileBuilder(2, 96).Track(Note()).Build(), false, 0},
        {"format 0xFFFF", FileBuilder(0xFFFF, 96).Track(Note()).Build(), false, 0},
        {"SMPTE division", FileBuilder(0, 0xE250).Track(Note()).Build(), false, 0},
        {"0xFF before the header", FileBuilder(0, 96).Prefix({0xFF}).Track(Note()).Build(), false, 0},
        {"empty", {}, false, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects -7, so a format of 0 has to be written by the call and cannot be a
        // leftover.
        int format = -7;
        EXPECT_EQ(ProbeMidiFileFormat(dir.Write("f.mid", c.bytes).c_str(), format), c.accepted) << c.name;
        // The format is compared only for accepted files; for the refused ones the 0 in the table
        // is a filler.
        if (c.accepted) {
            EXPECT_EQ(format, c.format) << c.name;
        }
    }
    int format = 0;
    EXPECT_FALSE(ProbeMidiFileFormat(dir.File("missing").c_str(), format));
}

TEST(ProbeMidiFileFormat, NeverReadsAFifoOrADevice)
{
    TempDir dir;
    std::string fifo = dir.File("pipe.mid");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int format = 0;
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
    // that tried would hang the test.
    EXPECT_FALSE(ProbeMidiFileFormat(fifo.c_str(), format));
    EXPECT_FALSE(ProbeMidiFileFormat("/dev/zero", format));
    MidiFileInfo info;
    info.requested = kMidiInfoTempo;
    EXPECT_FALSE(ScanMidiFileInfo(fifo.c_str(), info));
    EXPECT_FALSE(ScanMidiFileInfo("/dev/urandom", info));
}

// The result and the found bits are separate. A scan can fail after it has found a name, or
// succeed with nothing found.
struct Scanned {
    bool result;
    int32_t found;
    std::string name;
    int32_t tempo;
    int sharps;
    int minor;
};

Scanned Scan(const TempDir& dir, const Bytes& bytes, int32_t requested, int32_t nameSize = 64)
{
    std::string path = dir.Write("scan.mid", bytes);
    // The filler leaves no zero byte in the buffer, so a terminator has to come from the scan. At
    // least one byte is allocated even for a size of 0.
    std::vector<char> name(static_cast<size_t>(std::max(nameSize, 1)), 'z');
    MidiFileInfo info;
    info.requested = requested;
    info.found = 0x70;  // cleared by the scan
    info.name = name.data();
    info.nameSize = nameSize;
    bool result = ScanMidiFileInfo(path.c_str(), info);
    // The name is read only when its bit is set, since otherwise the buffer may hold no terminator
    // and building the string would run past it.
    return {result, info.found, (info.found & kMidiInfoName) ? std::string(info.name) : std::string(), info.tempo,
            info.sharps, info.minor};
}

constexpr int32_t kAll = kMidiInfoName | kMidiInfoTempo | kMidiInfoKey;

// Times are judged after rounding to 192 ticks per quarter note. A delta of 2 at division 960 is
// 0.4 of a tick and still time zero, while 1 at division 384 is 0.5 and rounds up to the next
// tick, so its tempo is not reported.
TEST(ScanMidiFileInfo, FindsWhatStandsAtTimeZeroOfTheFirstTrack)
{
    TempDir dir;
    // Some rows plant something behind the point where the scan should stop. The 0xF4 after the
    // tempo would be an illegal status, so success there shows that the scan ended once it had
    // everything requested. The name behind 5 MiB of SysEx lies past the 4 MiB limit, and the scan
    // fails without it.
    struct {
        const char* name;
        Bytes bytes;
        int32_t requested;
        // Tempo is in hundredths of a BPM: 400000 microseconds per quarter note are 150 BPM, so
        // 15000. Sharps are held to -7 at the low end, but the minor value is passed on as it
        // stands, 3 in that row.
        Scanned expected;
        // The size includes the terminator, so a buffer of 4 cuts "Longer" to "Lon".
        int32_t nameSize = 64;
    } cases[] = {
        {"all three", FileBuilder(1, 96).Track(TrackBuilder().TrackName(0, "My Song").Tempo(0, 400000)
                                                   .KeySignature(0, -2, 1).NoteOn(1, 0, 1, 1).EndOfTrack()).Build(),
         kAll, {true, kAll, "My Song", 15000, -2, 1}},
        {"stops once all requested are found",
         FileBuilder(0, 96).Track(TrackBuilder().Tempo(0, 500000).Raw({0x00, 0xF4})).Build(), kMidiInfoTempo,
         {true, kMidiInfoTempo, "", 12000, 0, 0}},
        {"ends at the first event after time zero",
         FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, "A").NoteOn(0, 0, 1, 1).Tempo(1, 500000).EndOfTrack())
             .Build(),
         kAll, {true, kMidiInfoName, "A", 0, 0, 0}},
        {"a delta below half a tick of 192 still counts as time zero, as the reader rounds it",
         FileBuilder(0, 960).Track(TrackBuilder().Tempo(2, 1000000).EndOfTrack()).Build(), kAll,
         {true, kMidiInfoTempo, "", 6000, 0, 0}},
        {"half a tick of 192 is the next tick",
         FileBuilder(0, 384).Track(TrackBuilder().Tempo(1, 1000000).EndOfTrack()).Build(), kAll,
         {true, 0, "", 0, 0, 0}},
        {"blank name is not a name",
         FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, " \t ").TrackName(0, "Real").EndOfTrack()).Build(),
         kMidiInfoName, {true, kMidiInfoName, "Real", 0, 0, 0}},
        {"name cut to the buffer", FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, "Longer").EndOfTrack()).Build(),
         kMidiInfoName, {true, kMidiInfoName, "Lon", 0, 0, 0}, 4},
        {"key held to seven", FileBuilder(0, 96).Track(TrackBuilder().KeySignature(0, -9, 3).EndOfTrack()).Build(),
         kMidiInfoKey, {true, kMidiInfoKey, "", 0, -7, 3}},
        {"short tempo and key are skipped by their length",
         FileBuilder(0, 96).Track(TrackBuilder().Meta(0, 0x51, {1}).Meta(0, 0x59, {1}).Tempo(0, 1000000).EndOfTrack())
             .Build(),
         kAll, {true, kMidiInfoTempo, "", 6000, 0, 0}},
        {"running status and SysEx on the way",
         FileBuilder(0, 96).Track(TrackBuilder().NoteOn(0, 0, 1, 1).Running(0, {2, 2}).SysEx(0, {1, 2})
                                      .Program(0, 1, 5).Running(0, {6}).Tempo(0, 1000000).EndOfTrack()).Build(),
         kAll, {true, kMidiInfoTempo, "", 6000, 0, 0}},
        {"runs past the chunk",
         FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, "N")).Build(), kAll,
         {false, kMidiInfoName, "N", 0, 0, 0}},
        {"chunk longer than the file",
         FileBuilder(0, 96).Track(TrackBuilder().TrackName(0, "N"), 1 << 30).Build(), kAll,
         {false, kMidiInfoName, "N", 0, 0, 0}},
        {"meta longer than the file",
         FileBuilder(0, 96).Track(TrackBuilder().Raw({0x00, 0xFF, 0x03, 0x8F, 0xFF, 0x7F, 'a'})).Build(), kAll,
         {false, 0, "", 0, 0, 0}},
        {"reads no further than 4 MiB into the track",
         FileBuilder(0, 96).Track(TrackBuilder().SysEx(0, Bytes(5 << 20, 0x11)).TrackName(0, "Late").EndOfTrack())
             .Build(),
         kMidiInfoName, {false, 0, "", 0, 0, 0}},
        {"first chunk not a track", FileBuilder(0, 96).Chunk("XXXX", {0, 0}).Build(), kAll, {false, 0, "", 0, 0, 0}},
        {"empty first track", FileBuilder(0, 96).Chunk("MTrk", {}).Build(), kAll, {false, 0, "", 0, 0, 0}},
        {"division 0", FileBuilder(0, 0).Track(TrackBuilder().TrackName(0, "N").EndOfTrack()).Build(), kAll,
         {false, 0, "", 0, 0, 0}},
        {"illegal status", FileBuilder(0, 96).Track(TrackBuilder().Event(0, {0xF2, 0, 0}).EndOfTrack()).Build(), kAll,
         {false, 0, "", 0, 0, 0}},
    };
    // The record is shared with other tests, so it is emptied first; what the last check sees can
    // then come only from these scans.
    ClearRecordedSongAlerts();
    for (const auto& c : cases) {
        Scanned got = Scan(dir, c.bytes, c.requested, c.nameSize);
        EXPECT_EQ(got.result, c.expected.result) << c.name;
        EXPECT_EQ(got.found, c.expected.found) << c.name;
        EXPECT_EQ(got.name, c.expected.name) << c.name;
        // Tempo and key are compared only when their bits are set; in the other rows the zeros are
        // fillers.
        if (got.found & kMidiInfoTempo) {
            EXPECT_EQ(got.tempo, c.expected.tempo) << c.name;
        }
        if (got.found & kMidiInfoKey) {
            EXPECT_EQ(got.sharps, c.expected.sharps) << c.name;
            EXPECT_EQ(got.minor, c.expected.minor) << c.name;
        }
    }
    EXPECT_TRUE(RecordedSongAlerts().empty());  // the scans never show anything
}

}  // namespace
