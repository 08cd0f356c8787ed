#include "songmodel/SequenceNameEdit.h"

#include "platform/foundation/AtomicFile.h"
#include "songmodel/MidiFileReading.h"
#include "songmodel/MidiFileWriter.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

constexpr uint32_t kHeaderLength = 6;
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kMetaSequenceName = 0x03;
constexpr uint8_t kMetaEndOfTrack = 0x2F;

// Reads the file's bytes in [position, end); every read past the end fails.
class FileBytes {
public:
    FileBytes(const std::string& bytes, size_t position, size_t end) : mBytes(bytes), mPosition(position), mEnd(end) {}

    bool Byte(uint8_t& byte)
    {
        if (mPosition >= mEnd) return false;
        byte = static_cast<uint8_t>(mBytes[mPosition++]);
        return true;
    }
    bool BigEndian(int count, uint32_t& value)
    {
        value = 0;
        for (uint8_t byte = 0; count-- > 0;) {
            if (!Byte(byte)) return false;
            value = (value << 8) | byte;
        }
        return true;
    }
    bool VariableLength(uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            uint8_t byte = 0;
            if (!Byte(byte)) return false;
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) return true;
        }
        return true;
    }
    bool Skip(uint64_t n)
    {
        if (n > mEnd - mPosition) return false;
        mPosition += n;
        return true;
    }
    size_t Position() const { return mPosition; }
    bool AtEnd() const { return mPosition >= mEnd; }

private:
    const std::string& mBytes;
    size_t mPosition;
    size_t mEnd;
};

// Where the name goes in a track chunk's body: the bytes of the name event
// it replaces, from the status byte (its delta time stays), or an empty span
// at the start to insert it there.
struct Span {
    size_t from;
    size_t to;
};

// Nullopt when the events up to the place cannot be read.
std::optional<Span> FindNamePlace(FileBytes& in, int division)
{
    const Span atStart{in.Position(), in.Position()};
    std::optional<DeltaTimeScale> scale;
    if (division > 0) scale.emplace(division);
    uint64_t fileTicks = 0;
    uint8_t runningStatus = 0;
    while (!in.AtEnd()) {
        uint32_t delta = 0;
        if (!in.VariableLength(delta)) return std::nullopt;
        fileTicks += delta;
        // Names later than time 0 are not the one the lists show: the new one
        // goes in front of them.
        if ((scale ? scale->StoreTicks(fileTicks) : fileTicks) != 0) return atStart;
        const size_t eventStart = in.Position();
        uint8_t status = 0;
        if (!in.Byte(status)) return std::nullopt;
        bool read = true;
        if (status < 0x80) {
            if (runningStatus == 0) return std::nullopt;
            read = in.Skip(HasSecondDataByte(runningStatus) ? 1 : 0);
        } else if (status < 0xF0) {
            runningStatus = status;
            read = in.Skip(HasSecondDataByte(status) ? 2 : 1);
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            read = in.VariableLength(length) && in.Skip(length);
        } else if (status == kMeta) {
            uint8_t type = 0;
            uint32_t length = 0;
            if (!in.Byte(type) || !in.VariableLength(length)) return std::nullopt;
            if (type == kMetaEndOfTrack) return atStart;
            if (!in.Skip(length)) return std::nullopt;
            if (type == kMetaSequenceName) return Span{eventStart, in.Position()};
        } else {
            return std::nullopt;  // a status no file may hold
        }
        if (!read) return std::nullopt;
    }
    return atStart;
}

void PutBigEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>(value >> (24 - 8 * i));
}

uint32_t LittleEndianAt(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + size_t(i)]);
    return value;
}

void PutLittleEndian32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>(value >> (8 * i));
}

// A RIFF "RMID" file holds the MIDI file as its "data" chunk: where that
// chunk's size stands, when the MIDI header at `midiAt` lies inside it.
std::optional<size_t> RiffDataSizeAt(const std::string& bytes, size_t midiAt)
{
    constexpr size_t kFirstChunk = 12;  // "RIFF", its size, "RMID"
    if (bytes.size() < kFirstChunk || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "RMID") != 0)
        return std::nullopt;
    for (size_t at = kFirstChunk; at + 8 <= bytes.size() && at <= midiAt;) {
        const uint64_t size = LittleEndianAt(bytes, at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            if (midiAt < at + 8 || midiAt >= at + 8 + size) return std::nullopt;
            return at + 4;
        }
        at += 8 + size + (size & 1);  // chunks are padded to an even length
    }
    return std::nullopt;
}

// The data chunk grew (or shrank) by `grown` bytes: its size and the RIFF
// size follow, and the pad byte that keeps an odd-sized chunk even goes or
// comes with it.
void FollowInRiff(std::string& bytes, size_t dataSizeAt, int64_t grown)
{
    const uint32_t oldSize = LittleEndianAt(bytes, dataSizeAt);
    const uint32_t newSize = uint32_t(int64_t(oldSize) + grown);
    const size_t dataEnd = dataSizeAt + 4 + newSize;
    const bool hadPad = (oldSize & 1) && dataEnd < bytes.size();
    const bool needsPad = (newSize & 1) != 0;
    int64_t change = grown;
    if (hadPad && !needsPad) {
        bytes.erase(dataEnd, 1);
        --change;
    } else if (needsPad && !hadPad) {
        bytes.insert(dataEnd, 1, '\0');
        ++change;
    }
    PutLittleEndian32(bytes, dataSizeAt, newSize);
    PutLittleEndian32(bytes, 4, uint32_t(int64_t(LittleEndianAt(bytes, 4)) + change));
}

} // namespace

bool SetSequenceNameInFileBytes(std::string& bytes, std::string_view name, std::string& reason)
{
    size_t next = 0;
    int32_t searched = 0;
    const bool found = MatchMidiHeader(
        [&] { return next < bytes.size() ? static_cast<uint8_t>(bytes[next++]) : uint8_t{0}; }, searched);
    if (!found) {
        reason = "has no MIDI file header";
        return false;
    }
    FileBytes header(bytes, size_t(searched), bytes.size());
    uint32_t headerLength = 0, format = 0, tracks = 0, division = 0;
    if (!header.BigEndian(4, headerLength) || !header.BigEndian(2, format) || !header.BigEndian(2, tracks) ||
        !header.BigEndian(2, division) || (headerLength > kHeaderLength && !header.Skip(headerLength - kHeaderLength))) {
        reason = "ends inside its MIDI file header";
        return false;
    }
    const size_t chunkAt = header.Position();
    uint32_t chunkLength = 0;
    if (bytes.compare(chunkAt, 4, "MTrk") != 0 || !header.Skip(4) || !header.BigEndian(4, chunkLength)) {
        reason = "has no track chunk after its header";
        return false;
    }
    const size_t bodyAt = header.Position();
    const size_t bodyEnd = bodyAt + std::min<size_t>(chunkLength, bytes.size() - bodyAt);
    FileBytes body(bytes, bodyAt, bodyEnd);
    const std::optional<Span> place = FindNamePlace(body, static_cast<int16_t>(division));
    if (!place) {
        reason = "has a first track that cannot be read";
        return false;
    }

    const auto [from, to] = *place;
    MidiFileBytes event;
    if (from == to) event.Put(0);  // its delta time: at the start
    event.Put(kMeta);
    event.Put(kMetaSequenceName);
    WriteVariableLength(event, uint32_t(name.size()));
    event.Put(name.data(), name.size());
    const int64_t grown = int64_t(event.Size()) - int64_t(to - from);
    const int64_t newLength = int64_t(chunkLength) + grown;
    if (newLength < 0 || newLength > int64_t(UINT32_MAX)) {
        reason = "has a first track too long for the name";
        return false;
    }
    const std::optional<size_t> riffDataSizeAt = RiffDataSizeAt(bytes, size_t(searched) - 4);
    bytes.replace(from, to - from, event.Bytes());
    PutBigEndian32(bytes, chunkAt + 4, uint32_t(newLength));
    if (riffDataSizeAt) FollowInRiff(bytes, *riffDataSizeAt, grown);
    return true;
}

bool WriteSequenceNameIntoFile(const std::string& path, std::string_view name, std::string* error)
{
    std::string bytes;
    if (!fnd::ReadWholeFile(path, bytes, error)) return false;
    std::string reason;
    if (!SetSequenceNameInFileBytes(bytes, name, reason)) {
        if (error) *error = "\"" + path + "\" " + reason;
        return false;
    }
    return fnd::WriteFileAtomically(path, bytes, error);
}
