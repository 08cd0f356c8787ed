#pragma once
// Standard MIDI File bytes for tests. A TrackBuilder collects events with
// their delta times exactly as written (nothing is added behind the caller's
// back: running status is used only where asked for, and a track without
// EndOfTrack() has none); a FileBuilder puts the header, track chunks, junk
// chunks and leading junk together. Lengths can be overridden so that damaged
// files are as easy to make as sound ones.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace smf {

using Bytes = std::vector<uint8_t>;

// The variable-length quantity of the format (up to 4 bytes for 28 bits).
Bytes Vlq(uint32_t value);
void AppendBigEndian(Bytes& out, uint32_t value, int byteCount);

// The program's own settings record (sequencer-specific meta, 34 data bytes:
// identifier 00 37 71, tag 02 41 02 41, loop start and end, loop flag, 16
// channel mutes, transpose).
struct SettingsRecord {
    uint32_t loopStart = 3072;
    uint32_t loopEnd = 3072 + 768;
    uint8_t loopOn = 0;
    uint8_t mutes[16] = {};
    int16_t transpose = 0;
};
Bytes SettingsRecordBytes(const SettingsRecord& record);

class TrackBuilder {
public:
    // Any bytes after a delta: a channel message, a running-status data pair,
    // or garbage.
    TrackBuilder& Event(uint32_t delta, std::initializer_list<uint8_t> bytes);
    TrackBuilder& Event(uint32_t delta, const Bytes& bytes);
    // Bytes with no delta in front (a VLQ that never ends, a cut event).
    TrackBuilder& Raw(const Bytes& bytes);

    TrackBuilder& NoteOn(uint32_t delta, int channel, int note, int velocity);
    TrackBuilder& NoteOff(uint32_t delta, int channel, int note, int velocity = 0);
    TrackBuilder& Control(uint32_t delta, int channel, int controller, int value);
    TrackBuilder& Program(uint32_t delta, int channel, int program);
    // Data bytes only: relies on the running status of the previous message.
    TrackBuilder& Running(uint32_t delta, std::initializer_list<uint8_t> data);

    // A meta event with its length written as the data's size, or as
    // `declaredLength` when given (a lying length).
    TrackBuilder& Meta(uint32_t delta, uint8_t type, const Bytes& data,
                       std::optional<uint32_t> declaredLength = std::nullopt);
    TrackBuilder& Text(uint32_t delta, uint8_t type, std::string_view text);
    TrackBuilder& TrackName(uint32_t delta, std::string_view name) { return Text(delta, 0x03, name); }
    TrackBuilder& Lyric(uint32_t delta, std::string_view text) { return Text(delta, 0x05, text); }
    TrackBuilder& Tempo(uint32_t delta, uint32_t microsecondsPerQuarter);
    TrackBuilder& TimeSignature(uint32_t delta, int numerator, int denominatorPower, int clocks = 24,
                                int thirtySeconds = 8);
    TrackBuilder& KeySignature(uint32_t delta, int sharps, int minor);
    TrackBuilder& Settings(uint32_t delta, const SettingsRecord& record,
                           std::optional<size_t> keepBytes = std::nullopt);
    TrackBuilder& EndOfTrack(uint32_t delta = 0);

    // F0, the length, the body and (unless told not to) the closing F7.
    TrackBuilder& SysEx(uint32_t delta, const Bytes& body, bool closingF7 = true);
    // F7 escape: the bytes are sent as they stand.
    TrackBuilder& Escape(uint32_t delta, const Bytes& bytes);

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

class FileBuilder {
public:
    FileBuilder(int format, int division) : format_(format), division_(division) {}

    FileBuilder& Track(const TrackBuilder& track, std::optional<uint32_t> declaredLength = std::nullopt);
    // Any chunk: a junk chunk, or an MTrk with bytes of one's own.
    FileBuilder& Chunk(std::string_view tag, const Bytes& body,
                       std::optional<uint32_t> declaredLength = std::nullopt);
    // Bytes before "MThd".
    FileBuilder& Prefix(const Bytes& junk);
    // Header fields that differ from what was built.
    FileBuilder& DeclaredTrackCount(int count);
    FileBuilder& HeaderExtra(const Bytes& extra);

    Bytes Build() const;
    // Writes the bytes to `path`; false when that failed.
    bool WriteTo(const std::string& path) const;

private:
    int format_;
    int division_;
    std::optional<int> trackCount_;
    Bytes prefix_;
    Bytes headerExtra_;
    Bytes chunks_;
    int chunkCount_ = 0;
};

bool WriteBytes(const std::string& path, const Bytes& bytes);

}  // namespace smf
