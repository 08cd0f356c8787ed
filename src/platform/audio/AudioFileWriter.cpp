/*
 * Picks one of two writers by file type and holds the client-format check declared for them.
 */
#include "platform/audio/AudioFileWriter.h"

namespace audio {

std::unique_ptr<AudioFileWriter> AudioFileWriter::Create(const std::string& path, uint32_t fileType,
                                                         const StreamDescription& fileFormat, Status* status)
{
    // Gives the code below a place to write its status when the caller passed a null pointer.
    Status ignored;
    Status& result = status ? *status : ignored;
    if (path.empty()) {
        result = kParamErr;
        return nullptr;
    }
    if (fileType == kFileTypeM4A) return detail::CreateAacWriter(path, fileFormat, &result);
    return detail::CreateSndfileWriter(path, fileType, fileFormat, &result);
}

Status detail::CheckClientFormat(const StreamDescription& client, const StreamDescription& file)
{
    const uint32_t wanted = kFormatFlagIsSignedInteger | kFormatFlagIsNonInterleaved;
    // Both flags must be set, and others may be too. Rates must match exactly; two client channels
    // pass for a mono file, one for a stereo file does not.
    if (client.formatID != kFormatLinearPCM || (client.formatFlags & wanted) != wanted || client.bitsPerChannel != 16 ||
        client.channelsPerFrame < 1 || client.channelsPerFrame > 8 || client.sampleRate != file.sampleRate ||
        client.channelsPerFrame < file.channelsPerFrame) {
        return kUnsupportedDataFormatErr;
    }
    return kNoErr;
}

}  // namespace audio
