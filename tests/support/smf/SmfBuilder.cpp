/*
 * Turns calls into the raw bytes of a Standard MIDI File for tests. The typed track methods reduce
 * to Event or Meta, which write the delta time and then append through Raw to one growing buffer,
 * so the bytes stand in call order. FileBuilder copies a track's bytes when the track is added, so
 * later changes to that TrackBuilder do not reach the file. Build() joins prefix, header and
 * chunks without changing the builder, so it can be called again. Numbers are narrowed to their
 * field width, not checked.
 */
#include "support/smf/SmfBuilder.h"

#include <algorithm>
#include <cstdio>

namespace smf {

Bytes Vlq(uint32_t value)
{
    // The lowest seven bits go in first and without the continuation bit, because the reverse
    // below makes them the last byte. 200 gives 48, then 81, and comes out as 81 48; 0 still gives
    // one byte. A value above 28 bits takes a fifth byte.
    Bytes groups{static_cast<uint8_t>(value & 0x7F)};
    for (value >>= 7; value != 0; value >>= 7) groups.push_back(static_cast<uint8_t>(0x80 | (value & 0x7F)));
    std::reverse(groups.begin(), groups.end());
    return groups;
}

void AppendBigEndian(Bytes& out, uint32_t value, int byteCount)
{
    // Bits above byteCount bytes are dropped. 600000 in three bytes gives 09 27 C0.
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

Bytes SettingsRecordBytes(const SettingsRecord& record)
{
    Bytes out{0x00, 0x37, 0x71, 0x02, 0x41, 0x02, 0x41};
    AppendBigEndian(out, record.loopStart, 4);
    AppendBigEndian(out, record.loopEnd, 4);
    out.push_back(record.loopOn);
    out.insert(out.end(), std::begin(record.mutes), std::end(record.mutes));
    // A negative transpose is written in two's complement, -2 as FF FE.
    AppendBigEndian(out, static_cast<uint16_t>(record.transpose), 2);
    return out;
}

TrackBuilder& TrackBuilder::Event(uint32_t delta, std::initializer_list<uint8_t> bytes)
{
    // The conversion to Bytes picks the other overload; passing the list on as it is would call
    // this one again.
    return Event(delta, Bytes(bytes));
}

TrackBuilder& TrackBuilder::Event(uint32_t delta, const Bytes& bytes)
{
    Raw(Vlq(delta));
    return Raw(bytes);
}

TrackBuilder& TrackBuilder::Raw(const Bytes& bytes)
{
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
}

static uint8_t Status(int kind, int channel)
{
    // The mask keeps a channel above 15 from changing the message kind; 16 wraps to channel 0.
    return static_cast<uint8_t>(kind | (channel & 0x0F));
}

TrackBuilder& TrackBuilder::NoteOn(uint32_t delta, int channel, int note, int velocity)
{
    return Event(delta, {Status(0x90, channel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}

TrackBuilder& TrackBuilder::NoteOff(uint32_t delta, int channel, int note, int velocity)
{
    return Event(delta, {Status(0x80, channel), static_cast<uint8_t>(note), static_cast<uint8_t>(velocity)});
}

TrackBuilder& TrackBuilder::Control(uint32_t delta, int channel, int controller, int value)
{
    return Event(delta, {Status(0xB0, channel), static_cast<uint8_t>(controller), static_cast<uint8_t>(value)});
}

TrackBuilder& TrackBuilder::Program(uint32_t delta, int channel, int program)
{
    return Event(delta, {Status(0xC0, channel), static_cast<uint8_t>(program)});
}

TrackBuilder& TrackBuilder::Running(uint32_t delta, std::initializer_list<uint8_t> data)
{
    // The format cancels running status at a meta or system exclusive event, so the channel
    // message this relies on should come after the last of those.
    return Event(delta, data);
}

TrackBuilder& TrackBuilder::Meta(uint32_t delta, uint8_t type, const Bytes& data,
                                 std::optional<uint32_t> declaredLength)
{
    Event(delta, {0xFF, type});
    // An override changes only the number written. The data still follows in full, so a reader
    // that believes a larger length runs on into the next event.
    Raw(Vlq(declaredLength.value_or(static_cast<uint32_t>(data.size()))));
    return Raw(data);
}

TrackBuilder& TrackBuilder::Text(uint32_t delta, uint8_t type, std::string_view text)
{
    return Meta(delta, type, Bytes(text.begin(), text.end()));
}

TrackBuilder& TrackBuilder::Tempo(uint32_t delta, uint32_t microsecondsPerQuarter)
{
    Bytes data;
    AppendBigEndian(data, microsecondsPerQuarter, 3);
    return Meta(delta, 0x51, data);
}

TrackBuilder& TrackBuilder::TimeSignature(uint32_t delta, int numerator, int denominatorPower, int clocks,
                                          int thirtySeconds)
{
    return Meta(delta, 0x58,
                {static_cast<uint8_t>(numerator), static_cast<uint8_t>(denominatorPower),
                 static_cast<uint8_t>(clocks), static_cast<uint8_t>(thirtySeconds)});
}

TrackBuilder& TrackBuilder::KeySignature(uint32_t delta, int sharps, int minor)
{
    // Flats are negative and end up as a signed byte: -3 is written as FD.
    return Meta(delta, 0x59, {static_cast<uint8_t>(sharps), static_cast<uint8_t>(minor)});
}

TrackBuilder& TrackBuilder::Settings(uint32_t delta, const SettingsRecord& record, std::optional<size_t> keepBytes)
{
    Bytes data = SettingsRecordBytes(record);
    // The minimum lets resize only shorten the record, never pad it with zeros. Meta then writes
    // the shortened size, so the event itself stays well formed.
    if (keepBytes) data.resize(std::min(*keepBytes, data.size()));
    return Meta(delta, 0x7F, data);
}

TrackBuilder& TrackBuilder::EndOfTrack(uint32_t delta)
{
    return Meta(delta, 0x2F, {});
}

TrackBuilder& TrackBuilder::SysEx(uint32_t delta, const Bytes& body, bool closingF7)
{
    Bytes payload = body;
    // The closing F7 is part of the payload, so the length below counts it: a body of five bytes
    // is written with length 6.
    if (closingF7) payload.push_back(0xF7);
    Event(delta, {0xF0});
    Raw(Vlq(static_cast<uint32_t>(payload.size())));
    return Raw(payload);
}

TrackBuilder& TrackBuilder::Escape(uint32_t delta, const Bytes& bytes)
{
    Event(delta, {0xF7});
    Raw(Vlq(static_cast<uint32_t>(bytes.size())));
    return Raw(bytes);
}

FileBuilder& FileBuilder::Track(const TrackBuilder& track, std::optional<uint32_t> declaredLength)
{
    return Chunk("MTrk", track.bytes(), declaredLength);
}

FileBuilder& FileBuilder::Chunk(std::string_view tag, const Bytes& body, std::optional<uint32_t> declaredLength)
{
    // The tag fills exactly four bytes, padded with spaces when short and cut when long, so the
    // length field stays in its place.
    for (size_t i = 0; i < 4; ++i) chunks_.push_back(i < tag.size() ? static_cast<uint8_t>(tag[i]) : ' ');
    AppendBigEndian(chunks_, declaredLength.value_or(static_cast<uint32_t>(body.size())), 4);
    chunks_.insert(chunks_.end(), body.begin(), body.end());
    // Junk chunks count as well, so a header that is to count only the tracks needs
    // DeclaredTrackCount().
    ++chunkCount_;
    return *this;
}

FileBuilder& FileBuilder::Prefix(const Bytes& junk)
{
    prefix_ = junk;
    return *this;
}

FileBuilder& FileBuilder::DeclaredTrackCount(int count)
{
    trackCount_ = count;
    return *this;
}

FileBuilder& FileBuilder::HeaderExtra(const Bytes& extra)
{
    headerExtra_ = extra;
    return *this;
}

Bytes FileBuilder::Build() const
{
    Bytes out = prefix_;
    out.insert(out.end(), {'M', 'T', 'h', 'd'});
    // The three two-byte fields below make up the 6. Extra bytes are added to the length so that a
    // reader going by it skips them and lands on the first chunk.
    AppendBigEndian(out, static_cast<uint32_t>(6 + headerExtra_.size()), 4);
    AppendBigEndian(out, static_cast<uint32_t>(format_), 2);
    AppendBigEndian(out, static_cast<uint32_t>(trackCount_.value_or(chunkCount_)), 2);
    AppendBigEndian(out, static_cast<uint32_t>(division_), 2);
    out.insert(out.end(), headerExtra_.begin(), headerExtra_.end());
    out.insert(out.end(), chunks_.begin(), chunks_.end());
    return out;
}

bool FileBuilder::WriteTo(const std::string& path) const
{
    return WriteBytes(path, Build());
}

bool WriteBytes(const std::string& path, const Bytes& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed after a short write too, and
    // a failure to flush the last bytes counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

}  // namespace smf
