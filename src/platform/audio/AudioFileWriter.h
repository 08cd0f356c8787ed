// Writes a new audio file from 16-bit signed PCM, one buffer per channel: AAC in an MPEG-4
// ("m4af") file through FFmpeg, and AIFF, AIFC with IMA4, WAVE, AU, CAF and Sound
// Designer II through libsndfile.
#pragma once

#include "platform/audio/AudioStatus.h"
#include "platform/audio/StreamDescription.h"

#include <cstdint>
#include <memory>
#include <string>

namespace audio {

class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;

    // Creates the file (an existing one is replaced) of the type holding the format;
    // nullptr with *status set when the type or format cannot be written.
    static std::unique_ptr<AudioFileWriter> Create(const std::string& path, uint32_t fileType,
                                                   const StreamDescription& fileFormat, Status* status);

    // Signed 16-bit linear PCM, non-interleaved, at the file's rate. With more client
    // channels than the file has, the file takes the first ones.
    virtual Status setClientFormat(const StreamDescription& client) = 0;
    // "title", "artist" or "album"; before the first write.
    virtual Status setInfo(const std::string& key, const std::string& value) = 0;
    // `channels` holds one buffer of `frames` samples for each client channel.
    virtual Status write(uint32_t frames, const int16_t* const* channels) = 0;
    // About how many frames the file will hold, as far as its writer can tell so far; a
    // writer that shares the coding out over cores plans by it.
    virtual void expectLength(int64_t /*frames*/) {}
    // Finishes the file; a writer closed with an error leaves whatever it wrote.
    virtual Status close() = 0;
    // From any thread, also while another one is in write(): the writer stops what it is
    // doing at once, and write() and close() then fail; the file is left as it is, for
    // whoever made it to remove. Writers that write as they are handed the audio have
    // nothing to stop.
    virtual void abandon() {}
};

namespace detail {
std::unique_ptr<AudioFileWriter> CreateAacWriter(const std::string& path, const StreamDescription& fileFormat, Status* status);
std::unique_ptr<AudioFileWriter> CreateSndfileWriter(const std::string& path, uint32_t fileType,
                                                     const StreamDescription& fileFormat, Status* status);
// Checks a client format against the file's; the client's channel count on success.
Status CheckClientFormat(const StreamDescription& client, const StreamDescription& file);
}  // namespace detail

}  // namespace audio
