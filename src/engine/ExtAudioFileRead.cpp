/*
 * Reads an audio file as linear PCM in the sample rate, channel count and sample size the caller
 * asks for. Opening fixes that client format and the ratio between client and file rate. Length
 * and seek use the ratio to convert between the two frame counts, while reading delivers client
 * frames and fills what is left of the buffer with silence. The length query, seek and read each
 * take the mutex around their call on the shared file reader.
 */
#include "engine/ExtAudioFileRead.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Opens the file; the failing status is logged.
OSStatus OpenFile(audio::AudioFileReader& file, const std::string& url)
{
    const OSStatus status = file.open(url);
    if (status) LogOSStatus("ExtAudioFileOpenURL() failed error: %s\n", status);
    return status;
}

}  // namespace

// Opens with exactly the format given, even if that means converting upwards; OpenURL is the
// variant that limits the request to what the file has.
OSStatus CExtAudioFileRead::OpenURLWithFormat(const std::string& url, double sampleRate, int32_t channels, int32_t bits)
{
    Close();
    mBytesPerSample = bits / 8;
    mLengthInFrames = 0;
    mPosition = 0;
    if (OSStatus status = OpenFile(mFile, url)) return status;
    mFileFormat = mFile.fileFormat();
    mClientSampleRate = sampleRate;
    // Client frames per file frame: a 44100 Hz file read at 22050 Hz gives 0.5. An unknown file
    // rate counts as no conversion.
    mRateRatio = mFileFormat.sampleRate > 0 ? sampleRate / mFileFormat.sampleRate : 1.0;

    ClearStreamFormat(&mClientFormat);
    mClientFormat.sampleRate = sampleRate;
    mClientFormat.formatID = audio::kFormatLinearPCM;
    if (bits == 32 || bits == 64) {
        mClientFormat.formatFlags = audio::kFormatFlagIsFloat | audio::kFormatFlagIsPacked;
    } else if (bits == 16) {
        mClientFormat.formatFlags = audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsPacked;
    } else {
        // Other sizes carry no signed flag, so 8-bit samples are unsigned; Read relies on this
        // when it picks the silence value.
        mClientFormat.formatFlags = audio::kFormatFlagIsPacked;
    }
    mClientFormat.framesPerPacket = 1;
    // For PCM a packet is one frame: two channels of 16 bits make 4 bytes.
    mClientFormat.bytesPerFrame = mClientFormat.bytesPerPacket = static_cast<uint32_t>(channels * bits / 8);
    mClientFormat.channelsPerFrame = static_cast<uint32_t>(channels);
    mClientFormat.bitsPerChannel = static_cast<uint32_t>(bits);
    if (OSStatus status = mFile.setClientFormat(mClientFormat)) {
        LogOSStatus("ExtAudioFileSetProperty() kExtAudioFileProperty_ClientDataFormat failed error: %s\n", status);
        Close();  // a reader that cannot deliver the format asked for is not open
        return status;
    }
    // Set last, once the format is accepted; Read takes zero channels as a sign that nothing is
    // open.
    mChannels = channels;
    return 0;
}

// Opens the file once just to learn its format, then again with the lower of each value. Asking
// for 48000 Hz stereo from a 44100 Hz mono file gives 44100 Hz mono.
OSStatus CExtAudioFileRead::OpenURL(const std::string& url, double sampleRate, int32_t channels, int32_t bits)
{
    Close();
    if (OSStatus status = OpenFile(mFile, url)) return status;
    const audio::StreamDescription file = mFile.fileFormat();
    mFile.close();
    return OpenURLWithFormat(url, std::min(file.sampleRate, sampleRate),
                             std::min(static_cast<int32_t>(file.channelsPerFrame), channels), bits);
}

OSStatus CExtAudioFileRead::Close()
{
    if (!mFile.isOpen()) return 0;
    const OSStatus status = mFile.close();
    // The fields are reset even if closing reports an error, which is still passed on to the
    // caller.
    mChannels = 0;
    mRateRatio = 1.0;
    ClearStreamFormat(&mFileFormat);
    ClearStreamFormat(&mClientFormat);
    mLengthInFrames = 0;
    mPosition = 0;
    mBytesPerSample = 0;
    return status;
}

// Length in client frames, asked of the file once and then cached, with 0 meaning not yet known.
// It returns 1 when no file is open, and 0 if the query fails.
uint64_t CExtAudioFileRead::GetLengthInFrames()
{
    if (!mFile.isOpen()) return 1;
    if (mLengthInFrames != 0) return mLengthInFrames;
    std::lock_guard lock(mMutex);
    int64_t frames = 0;
    if (OSStatus status = mFile.lengthFrames(&frames)) {
        LogOSStatus("ExtAudioFileGetProperty() kExtAudioFileProperty_FileLengthFrames failed error: %s\n", status);
        return mLengthInFrames;
    }
    // Adding 0.5 rounds to the nearest frame: 1001 file frames at a ratio of 0.5 become 501.
    mLengthInFrames = static_cast<uint64_t>(static_cast<double>(frames) * mRateRatio + 0.5);
    return mLengthInFrames;
}

void CExtAudioFileRead::Seek(uint64_t frame)
{
    if (!mFile.isOpen()) return;
    mPosition = frame;
    std::lock_guard lock(mMutex);
    // From client to file frames: frame 11025 at a ratio of 0.5 is file frame 22050. The priming
    // frames a compressed file has before its first real sample are skipped on top.
    const auto fileFrame = static_cast<int64_t>(static_cast<double>(frame) / mRateRatio) + mFile.primingFrames();
    if (OSStatus status = mFile.seek(fileFrame)) LogOSStatus("ExtAudioFileSeek() failed error: %s\n", status);
}

void CExtAudioFileRead::SeekAndNotify(uint64_t frame, CFileDecoderListener* listener)
{
    Seek(frame);
    if (listener && mbNotify) listener->FileDecoderNotify(1);
}

// On entry *frames is the number wanted, on return the number delivered. The entire buffer is
// always written when the pointers are valid, so it can be played even after an error or at the
// end of the file.
OSStatus CExtAudioFileRead::Read(uint32_t* frames, void* buffer, uint32_t bufferBytes)
{
    if (!frames || !buffer) return audio::kParamErr;
    const uint32_t frameBytes = static_cast<uint32_t>(mChannels * mBytesPerSample);
    // Unsigned 8-bit samples rest at the middle value 0x80; for the other formats silence is all
    // zero bytes.
    const int silence = mBytesPerSample == 1 ? 0x80 : 0;
    if (frameBytes == 0) {  // nothing open: nothing to read
        *frames = 0;
        std::memset(buffer, silence, bufferBytes);
        return audio::kFileNotOpenErr;
    }
    // Limited to whole frames that fit: 4096 bytes at 4 bytes a frame allow at most 1024.
    uint32_t count = std::min(*frames, bufferBytes / frameBytes);
    OSStatus status;
    {
        std::lock_guard lock(mMutex);
        status = mFile.read(&count, buffer, bufferBytes);
    }
    if (status) {
        LogOSStatus("ExtAudioFileRead() failed error: %s\n", status);
        std::memset(buffer, silence, bufferBytes);
        *frames = 0;
        return status;
    }
    const uint32_t readBytes = count * frameBytes;
    if (readBytes < bufferBytes) std::memset(static_cast<uint8_t*>(buffer) + readBytes, silence, bufferBytes - readBytes);
    mPosition += count;
    *frames = count;
    return 0;
}

// Looks up one text entry of the open file by its key. With no file open the error is logged and
// no value is returned.
std::optional<std::string> CExtAudioFileRead::PrivateCopyInfoCFString(const char* key)
{
    if (!mFile.isOpen()) {
        LogOSStatus("PrivateCopyInfoCFString() ExtAudioFileGetProperty() kExtAudioFileProperty_AudioFilefailed error: %s\n",
                  audio::kFileNotOpenErr);
        return std::nullopt;
    }
    return mFile.info(key);
}
