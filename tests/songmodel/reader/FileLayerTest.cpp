/*
 * Checks the file functions, the buffered CRWCache on top of plain files, and the way messages
 * reach a sink or the headless record. The file tests work on real files in a temporary directory,
 * so sizes and contents can be compared with what is on disk. The cache tests place their data
 * around kBufferSize, because stepping back, reading past the end and flushing behave differently
 * at a block edge. The last test uses a record shared by the whole program, so it clears it before
 * and after.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <numeric>

#include "TempDir.h"
#include "songmodel/PortableFile.h"
#include "songmodel/RWCache.h"
#include "songmodel/SongAlerts.h"

namespace {

// The term i / 256 shifts the pattern by one every 256 bytes, as i * 7 alone would repeat at that
// distance. Bytes one cache block of 8192 apart thus differ by 32, and data from the wrong block
// is noticed.
smf::Bytes Counting(size_t n)
{
    smf::Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
    return bytes;
}

TEST(PortableFile, OpenFlagsPickTheModeInOrder)
{
    TempDir dir;
    std::string path = dir.Write("f.bin", {1, 2, 3, 4});

    // 0x300 carries both read bits: the read-write one wins, so writing works.
    PFile both(path.c_str(), kPFileReadWrite | kPFileRead);
    ASSERT_TRUE(both.opened);
    // Overwrites the first byte in place, so the size stays 4.
    EXPECT_EQ(PWriteFile(both.stream, "\x09", 1), 1);
    EXPECT_EQ(PGetFileSize(both.stream), 4);

    PFile readOnly(path.c_str(), kPFileRead);
    ASSERT_TRUE(readOnly.opened);
    EXPECT_EQ(PWriteFile(readOnly.stream, "x", 1), -1);
    uint8_t got[8] = {};
    // A short read returns the bytes it got, here 4 of 8. With nothing left the next read returns
    // -1, not 0.
    EXPECT_EQ(PReadFile(readOnly.stream, got, 8), 4);
    // The 9 comes from the stream above, which is still open, so the write has already reached the
    // file.
    EXPECT_EQ(got[0], 9);
    EXPECT_EQ(PReadFile(readOnly.stream, got, 8), -1);

    PFile none;
    // A mode the function does not know gives -1, while a failed open gives the system's error
    // number.
    EXPECT_EQ(POpenFile(path.c_str(), 0x800, none), -1);
    EXPECT_EQ(POpenFile(dir.File("missing").c_str(), kPFileRead, none), ENOENT);
}

TEST(PortableFile, PositionsAndSize)
{
    TempDir dir;
    std::string path = dir.Write("f.bin", Counting(100));
    PFile file(path.c_str(), kPFileRead);
    ASSERT_TRUE(file.opened);
    // The second argument is the origin: 0 the start, 1 the current position, 2 the end. Moving to
    // 10 and then on by 5 gives the 15 expected below.
    EXPECT_EQ(PSetFilePosition(file.stream, 0, 10), 0);
    EXPECT_EQ(PSetFilePosition(file.stream, 1, 5), 0);
    int64_t at = -1;
    EXPECT_EQ(PTellFile(file.stream, at), 0);
    EXPECT_EQ(at, 15);
    EXPECT_EQ(PGetFileSize(file.stream), 100);
    EXPECT_EQ(PTellFile(file.stream, at), 0);
    EXPECT_EQ(at, 15);  // the size is read without moving
    EXPECT_EQ(PSetFilePosition(file.stream, 2, -1), 0);
    // PSeekFile returns the new position, unlike PSetFilePosition, which returns 0 on success. One
    // byte before the end of 100 is 99.
    EXPECT_EQ(PSeekFile(file.stream, 0, SEEK_CUR), 99);
    EXPECT_EQ(PSetFilePosition(file.stream, 3, 0), -1);
    EXPECT_EQ(PSetEndOfFile(file.stream, 3), 0);
    EXPECT_EQ(PGetFileSize(file.stream), 100);
}

// A FIFO or a device is never opened: either would block or never end.
TEST(PortableFile, OnlyRegularFilesOpen)
{
    TempDir dir;
    std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero"), dir.File("")}) {
        PFile file(path.c_str(), kPFileRead);
        EXPECT_FALSE(file.opened) << path;
        EXPECT_EQ(file.stream, nullptr) << path;
    }
}

TEST(RWCache, ReadsPastTheEndAsZerosAndTellsTheLogicalPosition)
{
    TempDir dir;
    std::string path = dir.Write("f.bin", {1, 2, 3, 4});
    CRWCache cache(0);
    ASSERT_TRUE(cache.Open(path.c_str()));
    uint8_t got[10];
    // The filler shows that Read itself writes the zeros past the end and does not leave the
    // buffer untouched.
    std::fill(std::begin(got), std::end(got), 0xAA);
    // Read reports the full count even past the end, so its result does not reveal where the file
    // stops; FileSize still gives 4.
    EXPECT_EQ(cache.Read(got, 10), 10);
    EXPECT_EQ(smf::Bytes(got, got + 10), (smf::Bytes{1, 2, 3, 4, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cache.Tell(), 10);
    EXPECT_EQ(cache.FileSize(), 4);
    EXPECT_FALSE(CRWCache(0).Open(dir.File("missing").c_str()));
}

TEST(RWCache, StepBackAcrossABlockEdgeRereadsTheSameBytes)
{
    TempDir dir;
    smf::Bytes content = Counting(3 * CRWCache::kBufferSize);
    std::string path = dir.Write("f.bin", content);
    CRWCache cache(0);
    ASSERT_TRUE(cache.Open(path.c_str()));
    smf::Bytes first(CRWCache::kBufferSize + 1);
    cache.Read(first.data(), static_cast<int32_t>(first.size()));  // one byte into the second block
    // From 8193 back to 8190 crosses into the first block, which the buffer no longer holds.
    cache.StepBack(3);
    EXPECT_EQ(cache.Tell(), CRWCache::kBufferSize - 2);
    uint8_t again[3];
    cache.Read(again, 3);
    EXPECT_EQ(smf::Bytes(again, again + 3), smf::Bytes(content.begin() + 8190, content.begin() + 8193));
    // Twice in a row, and within the buffer.
    cache.StepBack(2);
    // The two steps add up to 3, from 8193 to 8190 again.
    cache.StepBack(1);
    EXPECT_EQ(cache.ReadByte(), content[8190]);
    // ReadByte left the position at 8191, so this skip lands on 8191 + 8192.
    cache.Skip(CRWCache::kBufferSize);
    EXPECT_EQ(cache.ReadByte(), content[8191 + 8192]);
}

TEST(RWCache, StepBackNearTheEndStillReadsZerosPastIt)
{
    TempDir dir;
    smf::Bytes content = Counting(CRWCache::kBufferSize + 5);
    std::string path = dir.Write("f.bin", content);
    CRWCache cache(0);
    ASSERT_TRUE(cache.Open(path.c_str()));
    cache.Skip(CRWCache::kBufferSize + 8);  // 3 zeros past the end
    cache.StepBack(CRWCache::kBufferSize);
    smf::Bytes tail(CRWCache::kBufferSize);
    cache.Read(tail.data(), CRWCache::kBufferSize);
    // The file has 8197 bytes and the position went to 8200 and back to 8. The block therefore
    // holds the 8189 bytes from there to the end, then 3 zeros.
    EXPECT_EQ(smf::Bytes(tail.begin(), tail.begin() + (CRWCache::kBufferSize - 3)),
              smf::Bytes(content.begin() + 8, content.end()));
    EXPECT_EQ(tail.back(), 0);
}

TEST(RWCache, WriterFlushesWhenTheBufferOverflowsAndAtClose)
{
    TempDir dir;
    std::string path = dir.File("out.bin");
    smf::Bytes content = Counting(CRWCache::kBufferSize + 1);
    {
        CRWCache cache(CRWCache::kWriteMode);
        ASSERT_TRUE(cache.Open(path.c_str()));
        cache.Write(content.data(), CRWCache::kBufferSize);
        // A buffer that is exactly full is still held in memory; the next byte forces it out, and
        // that byte then waits in the buffer.
        EXPECT_EQ(std::filesystem::file_size(path), 0u);
        cache.Write(content.data() + CRWCache::kBufferSize, 1);
        EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(CRWCache::kBufferSize));
        EXPECT_EQ(cache.written, CRWCache::kBufferSize + 1);
        EXPECT_EQ(cache.counted, CRWCache::kBufferSize + 1);
        // The caller may reset this counter at will, and it then counts on from 0.
        cache.counted = 0;
        cache.Write("ab", 2);
        EXPECT_EQ(cache.counted, 2);
        cache.Seek(1);  // flushes, then overwrites from byte 1
        EXPECT_EQ(cache.written, 0);
        cache.Write("Z", 1);
    }  // the destructor closes and flushes
    // The expected file is the 8193 counted bytes plus "ab", with byte 1 replaced after the seek.
    content.insert(content.end(), {'a', 'b'});
    content[1] = 'Z';
    smf::Bytes back(std::filesystem::file_size(path));
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(back.data(), 1, back.size(), f), back.size());
    std::fclose(f);
    EXPECT_EQ(back, content);
}

class RecordingSink : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

TEST(SongAlerts, MessagesGoToTheInstalledSinkElseTheHeadlessRecord)
{
    ClearRecordedSongAlerts();
    EXPECT_EQ(ShowMessageBox(nullptr, "headless", nullptr, 3), -1);
    EXPECT_EQ(RecordedSongAlerts(), std::vector<std::string>{"headless"});

    RecordingSink sink;
    SetSongAlertSink(&sink);
    EXPECT_EQ(ShowMessageBox(nullptr, "info", "caption", 5), -1);
    // The type decides the answer: 0x20 returns 1 from the sink, while types 3 and 5 return -1.
    EXPECT_EQ(ShowMessageBox(nullptr, "question", nullptr, 0x20), 1);
    // The sink lives on the stack, so it has to be uninstalled before the test returns.
    SetSongAlertSink(nullptr);
    EXPECT_EQ(sink.texts, (std::vector<std::string>{"info", "question"}));
    // The record has not grown, because an installed sink takes the messages instead of it.
    EXPECT_EQ(RecordedSongAlerts(), std::vector<std::string>{"headless"});
    ClearRecordedSongAlerts();
}

}  // namespace
