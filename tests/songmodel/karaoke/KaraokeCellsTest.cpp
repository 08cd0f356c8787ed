/*
 * Checks how SysEx messages are told apart and their text read, using cells taken from the song
 * store. KaraokeBytes composes a message, StoredSysEx builds a song around it and returns its
 * cell, and the tests pass that cell to the predicates or, through LineRead, to the lyric reader.
 * The builds share slot 0, so each cell is used before the next song is built. SplitString is
 * tested apart, on plain strings.
 */
#include <string>
#include <vector>

#include "KaraokeSong.h"
#include "songmodel/KaraokeCells.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/SongStore.h"
#include "support/songmodel/SongBuilder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes KaraokeBytes(uint8_t type, const std::string& text)
{
    Bytes b{0xF0, 0x00, 0x20, 0x24, 0x00, type};
    for (char c : text) b.push_back(uint8_t(c));
    b.push_back(0xF7);
    return b;
}

// The first event cell of track 0 of a song holding just this SysEx.
EventCell* StoredSysEx(const Bytes& bytes)
{
    SongBuilder song;
    song.sysEx(0, 3840, bytes).build();
    return gSongStore->slots[0].tracks[0].first;
}

struct SysExCase {
    const char* what;
    Bytes bytes;
    bool karaoke;
    int type;          // -1 when not karaoke
    bool hasText;
    std::string text;  // at most 256 bytes read
};

class KaraokeSysExCells : public ::testing::TestWithParam<SysExCase> {};

TEST_P(KaraokeSysExCells, AreToldApartAndTheirTextRead)
{
    const SysExCase& c = GetParam();
    EventCell* cell = StoredSysEx(c.bytes);
    uint8_t type = 0;
    // The empty type list sets no limit: types 1, 4, 5, 6, 8 and 9 all match in the cases below.
    // The type is compared only after a match.
    EXPECT_EQ(IsKaraokeSysExOfTypes(cell, {}, &type), c.karaoke) << c.what;
    if (c.karaoke) {
        EXPECT_EQ(type, c.type) << c.what;
    }
    EXPECT_EQ(IsKaraokeTextSysEx(cell), c.karaoke && c.type >= 4 && c.type <= 7) << c.what;
    EXPECT_EQ(IsKaraokeChordSysEx(cell), c.karaoke && c.type == 1) << c.what;
    EXPECT_EQ(IsKaraokeSysExMarker(cell), c.karaoke && (c.type == 8 || c.type == 9)) << c.what;
    // No case expects this start value, so a read that reports success without writing the text
    // fails the comparison.
    std::string text = "unchanged";
    EXPECT_EQ(ReadKaraokeSysExText(cell, text, 256), c.hasText) << c.what;
    if (c.hasText) {
        EXPECT_EQ(text, c.text) << c.what;
    }
}

// The text with the NUL is built with an explicit length of 5; from the bare literal the string
// would end at "ab" and the case would prove nothing.
INSTANTIATE_TEST_SUITE_P(
    Cells, KaraokeSysExCells,
    ::testing::Values(SysExCase{"lyric line", KaraokeBytes(4, "Hello world"), true, 4, true, "Hello world"},
                      SysExCase{"chord", KaraokeBytes(1, "Am7"), true, 1, true, "Am7"},
                      SysExCase{"timing mark", KaraokeBytes(8, ""), true, 8, false, ""},
                      SysExCase{"mark 9", KaraokeBytes(9, ""), true, 9, false, ""},
                      SysExCase{"text cut at 256 bytes", KaraokeBytes(5, std::string(300, 'x')), true, 5, true,
                                std::string(256, 'x')},
                      SysExCase{"a stray NUL ends the text", KaraokeBytes(6, std::string("ab\0cd", 5)), true, 6, true,
                                "ab"},
                      SysExCase{"header cut short", {0xF0, 0x00, 0x20, 0x24, 0xF7}, false, -1, false, ""},
                      SysExCase{"other maker", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x04, 0x41, 0xF7}, false, -1, false, ""}));

TEST(XFChordCells, SysExIsKnownByItsFirstFourBytes)
{
    EXPECT_TRUE(IsXFChordSysEx(StoredSysEx({0xF0, 0x43, 0x7E, 0x02, 0x31, 0x00, 0x31, 0x00, 0xF7})));
    // Here the end byte 0xF7 stands where the fourth identifying byte, 0x02, should be, so three
    // matching bytes are not enough.
    EXPECT_FALSE(IsXFChordSysEx(StoredSysEx({0xF0, 0x43, 0x7E, 0xF7})));
    EXPECT_FALSE(IsXFChordMeta(StoredSysEx({0xF0, 0x43, 0x7E, 0x02, 0x31, 0x00, 0x31, 0x00, 0xF7})));
}

CKaraokeEvent LineRead(const std::string& text)
{
    EventCell* cell = StoredSysEx(KaraokeBytes(5, text));
    CKaraokeModel model;
    ReadKaraokeSysExLyrics(model, cell);
    // "(none)" stands for a line that gave no event, which keeps a dropped line distinct from an
    // empty one.
    return model.events.empty() ? CKaraokeEvent{"(none)", 0} : model.events[0];
}

TEST(KaraokeSysExLines, EndWithExactlyOneCarriageReturn)
{
    EXPECT_EQ(LineRead("Hello").text, "Hello\r");
    EXPECT_EQ(LineRead("Hello\n").text, "Hello\r");
    EXPECT_EQ(LineRead(std::string(253, 'a')).text, std::string(253, 'a') + "\r");
    // With 254 characters the return takes the place of the last one, where 253 still had it
    // added. The 400 end up as 256 bytes, 255 and the return.
    EXPECT_EQ(LineRead(std::string(254, 'a')).text, std::string(253, 'a') + "\r");
    EXPECT_EQ(LineRead(std::string(400, 'a')).text, std::string(255, 'a') + "\r");
    EXPECT_EQ(LineRead("?").text, "?\r");
    EXPECT_EQ(LineRead("?????").text, "(none)");
    EXPECT_EQ(LineRead("?a?b?c?").text, "(none)");
    EXPECT_EQ(LineRead("a????").text, "a????\r");
}

TEST(SplitString, DropsEmptyPiecesUnlessAsked)
{
    using Words = std::vector<std::string>;
    EXPECT_EQ(SplitString("Hello  world\r", ' ', false), (Words{"Hello", "world\r"}));
    // Four separators make five pieces, the empty ones at both ends included. Empty input gives
    // one empty piece when they are kept and none otherwise.
    EXPECT_EQ(SplitString(" a  b ", ' ', true), (Words{"", "a", "", "b", ""}));
    EXPECT_EQ(SplitString("", ' ', false), Words{});
    EXPECT_EQ(SplitString("", ' ', true), Words{""});
}

}  // namespace
