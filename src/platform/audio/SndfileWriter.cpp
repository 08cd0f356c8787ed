// The PCM and IMA4 file types, through libsndfile.
#include "platform/audio/AudioFileWriter.h"

#include <sndfile.h>

#include <cerrno>

#include <vector>

namespace audio {
namespace {

// Turns a file type and stream description into a libsndfile format word, opens the file for
// writing with it, and feeds it 16-bit samples. CreateSndfileWriter checks everything before it
// touches the path, so an unsupported request returns null with a status and creates no file. The
// writer it returns owns the open handle until close, which the destructor also calls. Samples
// come in as one array per channel and are interleaved on the way to the file.
constexpr int kMaxChannels = 8;

struct Container { uint32_t fileType; int major; };
constexpr Container kContainers[] = {
    {kFileTypeAIFF, SF_FORMAT_AIFF}, {kFileTypeAIFC, SF_FORMAT_AIFF}, {kFileTypeWAVE, SF_FORMAT_WAV},
    {kFileTypeNext, SF_FORMAT_AU},   {kFileTypeCAF, SF_FORMAT_CAF},   {kFileTypeSoundDesigner2, SF_FORMAT_SD2},
};

// WAV holds 8-bit samples unsigned while the other containers here get them signed, hence the need
// for `major`. Any other depth gives 0, which SndfileFormat reports as an unsupported data format.
int PcmSubtype(uint32_t bits, int major)
{
    switch (bits) {
    case 8: return major == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
    case 16: return SF_FORMAT_PCM_16;
    case 24: return SF_FORMAT_PCM_24;
    case 32: return SF_FORMAT_PCM_32;
    default: return 0;
    }
}

// libsndfile's format word for the file type and format; 0 when there is none.
int SndfileFormat(uint32_t fileType, const StreamDescription& format, Status* status)
{
    int major = 0;
    for (const Container& c : kContainers) {
        if (c.fileType == fileType) major = c.major;
    }
    if (!major) {
        *status = kUnsupportedFileTypeErr;
        return 0;
    }
    int subtype = 0;
    // AIFF and AIFC share one libsndfile major format, so this test goes by the file type: IMA4 is
    // accepted for AIFC and refused for plain AIFF.
    if (format.formatID == kFormatIMA4 && fileType == kFileTypeAIFC) {
        subtype = SF_FORMAT_IMA_ADPCM;
    } else if (format.formatID == kFormatLinearPCM && !(format.formatFlags & kFormatFlagIsFloat)) {
        subtype = PcmSubtype(format.bitsPerChannel, major);
    }
    *status = subtype ? kNoErr : kUnsupportedDataFormatErr;
    return subtype ? major | subtype : 0;
}

class SndfileWriter final : public AudioFileWriter {
public:
    SndfileWriter(SNDFILE* file, const StreamDescription& format) : file_(file), format_(format) {}
    // The status of this close is lost; a caller that must know whether the file was completed
    // calls close itself first.
    ~SndfileWriter() override { close(); }

    Status setClientFormat(const StreamDescription& client) override
    {
        return detail::CheckClientFormat(client, format_);
    }

    Status setInfo(const std::string& key, const std::string& value) override
    {
        if (!file_) return kFileNotOpenErr;
        const int kind = key == "title" ? SF_STR_TITLE : key == "artist" ? SF_STR_ARTIST : key == "album" ? SF_STR_ALBUM : 0;
        if (!kind) return kParamErr;
        return sf_set_string(file_, kind, value.c_str()) == 0 ? kNoErr : kUnsupportedDataFormatErr;
    }

    Status write(uint32_t frames, const int16_t* const* channels) override
    {
        if (!file_) return kFileNotOpenErr;
        if (!channels) return kParamErr;
        const uint32_t fileChannels = format_.channelsPerFrame;
        // Widened before multiplying, so that a large block cannot wrap in 32 bits. The buffer is
        // a member so that its storage is reused between writes.
        interleaved_.resize(static_cast<size_t>(frames) * fileChannels);
        for (uint32_t f = 0; f < frames; ++f) {
            // In stereo, frame 3 lands at indexes 6 and 7.
            for (uint32_t c = 0; c < fileChannels; ++c) interleaved_[f * fileChannels + c] = channels[c][f];
        }
        // Cleared so that a failure below is not blamed on an error left by some earlier call.
        errno = 0;
        const sf_count_t written = sf_writef_short(file_, interleaved_.data(), frames);
        return written == static_cast<sf_count_t>(frames) ? kNoErr : SystemErrorOr(errno, kPermissionsErr);
    }

    Status close() override
    {
        if (!file_) return kNoErr;
        errno = 0;
        const int result = sf_close(file_);
        // Cleared even when closing failed, since the handle is gone either way: a second close
        // then does nothing, and later writes answer kFileNotOpenErr.
        file_ = nullptr;
        return result == 0 ? kNoErr : SystemErrorOr(errno, kPermissionsErr);
    }

private:
    SNDFILE* file_;
    StreamDescription format_;
    std::vector<int16_t> interleaved_;
};

}  // namespace

std::unique_ptr<AudioFileWriter> detail::CreateSndfileWriter(const std::string& path, uint32_t fileType,
                                                             const StreamDescription& fileFormat, Status* status)
{
    const int format = SndfileFormat(fileType, fileFormat, status);
    if (!format) return nullptr;
    if (fileFormat.channelsPerFrame < 1 || fileFormat.channelsPerFrame > kMaxChannels || fileFormat.sampleRate < 1) {
        *status = kUnsupportedDataFormatErr;
        return nullptr;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(fileFormat.sampleRate);
    info.channels = static_cast<int>(fileFormat.channelsPerFrame);
    info.format = format;
    // Catches combinations the container cannot hold even though the type and the sample format
    // are each known.
    if (!sf_format_check(&info)) {
        *status = kUnsupportedDataFormatErr;
        return nullptr;
    }
    errno = 0;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) {
        *status = SystemErrorOr(errno, kPermissionsErr);
        return nullptr;
    }
    *status = kNoErr;
    return std::make_unique<SndfileWriter>(file, fileFormat);
}

}  // namespace audio
