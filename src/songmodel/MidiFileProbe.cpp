#include "songmodel/MidiFileProbe.h"

#include <algorithm>
#include <cstring>

#include "songmodel/EventCell.h"
#include "songmodel/MidiFileReading.h"
#include "songmodel/MusicNames.h"
#include "songmodel/RWCache.h"
#include "songmodel/TimeBase.h"

namespace {

constexpr int32_t kHeaderLength = 6;
// The scan runs for every file of a list: it reads at most this much of the
// first track, so no file, however large, holds a list up. What it looks for
// stands at time zero, in the first few hundred bytes of real files.
constexpr int64_t kMaxScanBytes = 4 << 20;

// Header fields read after "MThd".
struct MidiHeader {
    int32_t length = 0;
    uint16_t format = 0;
    uint16_t tracks = 0;
    int16_t division = 0;
};

MidiHeader ReadHeaderFields(CRWCache& cache)
{
    MidiHeader header;
    header.length = ReadBigEndian32(cache);
    header.format = static_cast<uint16_t>(ReadBigEndian16(cache));
    header.tracks = static_cast<uint16_t>(ReadBigEndian16(cache));
    header.division = ReadBigEndian16(cache);
    return header;
}

bool Wanted(const MidiFileInfo& info, int32_t bit)
{
    return (info.requested & bit) && !(info.found & bit);
}

// Reads the meta event's data into the info where it is wanted; every meta
// is left by its declared length.
void ScanMeta(TrackBytes& in, uint8_t type, int64_t length, MidiFileInfo& info)
{
    CRWCache& cache = in.cache();
    int64_t used = 0;
    if (type == 0x03 && Wanted(info, kMidiInfoName) && info.name && info.nameSize > 0) {
        int64_t copy = length < info.nameSize - 1 ? length : info.nameSize - 1;
        cache.Read(info.name, static_cast<int32_t>(copy));
        info.name[copy] = 0;
        used = copy;
        if (IsBlankString(info.name))
            info.name[0] = 0;
        else
            info.found |= kMidiInfoName;
    } else if (type == 0x51 && Wanted(info, kMidiInfoTempo) && length >= 3) {
        ReadTempoBPM(cache, info.tempo);
        used = 3;
        info.found |= kMidiInfoTempo;
    } else if (type == 0x59 && Wanted(info, kMidiInfoKey) && length >= 2) {
        info.sharps = static_cast<int8_t>(Clamp<int>(static_cast<int8_t>(cache.ReadByte()), -7, 7));
        info.minor = cache.ReadByte();
        used = 2;
        info.found |= kMidiInfoKey;
    }
    cache.Skip(length - used);
}

}  // namespace

namespace {

// After the header fields: the header check of ProbeMidiFileFormat.
bool IsPlayableHeader(const MidiHeader& header, int& format)
{
    if (header.format > 1) return false;
    // A division of 0 passes here; the loader refuses it.
    if (header.division < 0) return false;
    format = header.format;
    return true;
}

// After the header fields: the rest of ScanMidiFileInfo.
bool ScanFirstTrack(CRWCache& cache, const MidiHeader& header, MidiFileInfo& info)
{
    if (header.division <= 0) return false;
    if (header.length > kHeaderLength) cache.Skip(header.length - kHeaderLength);

    uint8_t tag[4];
    cache.Read(tag, 4);
    uint32_t chunkLength = static_cast<uint32_t>(ReadBigEndian32(cache));
    if (std::memcmp(tag, "MTrk", 4) != 0 || chunkLength == 0) return false;

    const int64_t chunkStart = cache.Tell();
    TrackBytes in(cache, std::min(cache.FileSize(), chunkStart + kMaxScanBytes));
    // The song start as the reader sees it, so that what is listed is what a
    // load takes from there.
    const DeltaTimeScale scale(header.division);
    uint64_t deltaSum = 0;
    uint8_t runningStatus = 0;
    while (in.Tell() - chunkStart < static_cast<int64_t>(chunkLength)) {
        deltaSum += in.VariableLength();
        if (scale.StoreTicks(deltaSum) != 0) return true;
        uint8_t status = in.Next();
        if (in.CutShort()) return false;
        if (status < 0x80) {
            if (runningStatus == 0) return false;
            if (HasSecondDataByte(runningStatus)) in.Next();
        } else if (status < 0xF0) {
            runningStatus = status;
            in.Next();
            if (HasSecondDataByte(status)) in.Next();
        } else if (status == 0xF0 || status == 0xF7) {
            in.Skip(in.VariableLength());
        } else if (status == 0xFF) {
            uint8_t type = in.Next();
            int64_t length = in.VariableLength();
            if (type == 0x2F) return true;
            if (!in.Has(length)) return false;
            ScanMeta(in, type, length, info);
            if (info.found == info.requested) return true;
        } else {
            return false;  // a status the reader refuses too
        }
        if (in.CutShort()) return false;
    }
    return false;
}

}  // namespace

bool ProbeMidiFileFormat(const char* path, int& format)
{
    return ProbeAndScanMidiFile(path, format, nullptr, nullptr);
}

const char* UnplayableFormatMessage(const char* path)
{
    CRWCache cache(0);
    if (!path || !cache.Open(path)) return nullptr;
    int32_t searched = 0;
    if (!FindMidiHeader(cache, searched)) return nullptr;
    return ReadHeaderFields(cache).format > 1 ? kNotFormat01Message : nullptr;
}

bool ScanMidiFileInfo(const char* path, MidiFileInfo& info)
{
    info.found = 0;
    CRWCache cache(0);
    if (!path || !cache.Open(path)) return false;
    int32_t searched = 0;
    if (!FindMidiHeader(cache, searched)) return false;
    return ScanFirstTrack(cache, ReadHeaderFields(cache), info);
}

bool ProbeAndScanMidiFile(const char* path, int& format, MidiFileInfo* info, bool* scanned)
{
    if (info) info->found = 0;
    if (scanned) *scanned = false;
    CRWCache cache(0);
    if (!path || !cache.Open(path)) return false;
    int32_t searched = 0;
    if (!FindMidiHeader(cache, searched)) return false;
    const MidiHeader header = ReadHeaderFields(cache);
    if (!IsPlayableHeader(header, format)) return false;
    if (info) {
        const bool ok = ScanFirstTrack(cache, header, *info);
        if (scanned) *scanned = ok;
    }
    return true;
}
