// The description of an audio stream as files and converters exchange it: 40 bytes, in the
// field order of the platform this layer stands in for.
#pragma once

#include <cstdint>

namespace audio {

struct StreamDescription {
    double sampleRate = 0;
    uint32_t formatID = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(StreamDescription) == 40);

constexpr uint32_t FourChar(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

// Format ids.
inline constexpr uint32_t kFormatLinearPCM = FourChar("lpcm");
inline constexpr uint32_t kFormatMPEG4AAC = FourChar("aac ");
inline constexpr uint32_t kFormatIMA4 = FourChar("ima4");

// Linear PCM flags.
inline constexpr uint32_t kFormatFlagIsFloat = 1u << 0;
inline constexpr uint32_t kFormatFlagIsBigEndian = 1u << 1;
inline constexpr uint32_t kFormatFlagIsSignedInteger = 1u << 2;
inline constexpr uint32_t kFormatFlagIsPacked = 1u << 3;
inline constexpr uint32_t kFormatFlagIsNonInterleaved = 1u << 5;

// The MPEG-4 audio object type carried in an AAC description's flags.
inline constexpr uint32_t kMPEG4ObjectAACLowComplexity = 2;

// File types.
inline constexpr uint32_t kFileTypeM4A = FourChar("m4af");
inline constexpr uint32_t kFileTypeAIFC = FourChar("AIFC");
inline constexpr uint32_t kFileTypeAIFF = FourChar("AIFF");
inline constexpr uint32_t kFileTypeNext = FourChar("NeXT");
inline constexpr uint32_t kFileTypeSoundDesigner2 = FourChar("Sd2f");
inline constexpr uint32_t kFileTypeCAF = FourChar("caff");
inline constexpr uint32_t kFileTypeWAVE = FourChar("WAVE");

}  // namespace audio
