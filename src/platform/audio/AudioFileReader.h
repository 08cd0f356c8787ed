// Reads an audio file (AIFF, WAVE, CAF, AU, FLAC and the other formats libsndfile knows)
// as linear PCM in a client format of the caller's choice: its own sample rate, channel
// count and sample type, converted from the file's as it is read.
#pragma once

#include "platform/audio/AudioStatus.h"
#include "platform/audio/StreamDescription.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace audio {

class AudioFileReader {
public:
    AudioFileReader();
    ~AudioFileReader();
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // kFileNotFoundErr, kInvalidFileErr (not audio, or damaged) or kNoErr.
    Status open(const std::string& path);
    Status close();
    bool isOpen() const;

    // The file's own format. Until a client format is set, reads deliver this rate and
    // channel count as 16-bit signed integers.
    StreamDescription fileFormat() const;
    // Interleaved packed linear PCM: unsigned 8-bit, signed 16-bit, or float of 32 or 64
    // bits, at any rate and with 1 to 8 channels; kUnsupportedDataFormatErr otherwise.
    Status setClientFormat(const StreamDescription& client);
    StreamDescription clientFormat() const;

    // In frames of the file's own rate.
    Status lengthFrames(int64_t* frames) const;
    Status seek(int64_t fileFrame);
    // Frames an encoder put before the audio (none for the formats read here).
    int64_t primingFrames() const { return 0; }

    // Reads up to *frames client frames into `buffer` (interleaved); *frames becomes the
    // count read, 0 at the end of the file.
    Status read(uint32_t* frames, void* buffer, size_t bufferBytes);

    // "title", "artist" or "album" as the file holds it.
    std::optional<std::string> info(const std::string& key) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace audio
