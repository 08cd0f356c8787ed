#pragma once
// Writes song slot 0 back to a Standard MIDI File: the conductor lists in the
// first track, the program's own settings meta event, and the current edits
// (mixer changes already in the song, the tempo change folded into every
// tempo, the transpose into the notes of non-drum channels).

#include <cstdint>
#include <string>

// The bytes of a file being written. The whole file is built in memory, so
// that the file on disk is replaced in one step or not at all.
class MidiFileBytes {
public:
    void Put(uint8_t byte) { mBytes.push_back(char(byte)); }
    void Put(const void* data, size_t n) { mBytes.append(static_cast<const char*>(data), n); }
    void PutBigEndian32(uint32_t value);
    void PutBigEndian16(uint16_t value);
    // Overwrites 4 bytes at `offset` (a chunk length placeholder).
    void PatchBigEndian32(size_t offset, uint32_t value);
    size_t Size() const { return mBytes.size(); }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

// Writes slot 0 to `path` (mode 0, the only mode). The file is replaced
// atomically: on any failure the result is false, an existing file is left
// as it was and `error` says what happened. False too when no track holds an
// event.
bool PSaveMIDI(void* owner, const char* path, int mode, std::string* error = nullptr);
// The bytes PSaveMIDI writes; false when no track holds an event.
bool BuildMidiFileBytes(MidiFileBytes& out);

void WriteSongSettingsMeta(MidiFileBytes& out, uint32_t delta);
void WriteMetaEventHeader(MidiFileBytes& out, uint32_t delta, uint8_t status, uint8_t type, uint32_t length);
void WriteVariableLength(MidiFileBytes& out, uint32_t value);

// Big-endian file fields from host values and back.
uint32_t SwapBytes32(uint32_t value);
uint16_t SwapBytes16(uint16_t value);
// The index of the highest set bit: 4 gives 2, 8 gives 3; -1 for 0.
int DenominatorExponent(int denominator);
// Sound banks store little-endian fields, as this host does.
uint32_t LittleEndian32(uint32_t value);
