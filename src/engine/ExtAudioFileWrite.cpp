/*
 * Splits interleaved 16-bit samples into one plane per channel and hands the planes to a platform
 * writer that encodes them in the file's own format. Create finishes an earlier file, derives the
 * file format from the type code, opens the writer, gives it the client format and then stores the
 * tags, so SetInfo has to come first. ExtAudioFileWrite can then run repeatedly on the same plane
 * buffers until Close finishes the file. mClosed, not a null mFile, marks that end, because the
 * writer object outlives Close.
 */
#include "engine/ExtAudioFileWrite.h"

#include <cstdio>
#include <new>

namespace {

constexpr uint32_t kPackedSignedBigEndian =
    audio::kFormatFlagIsBigEndian | audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsPacked;
constexpr uint32_t kPackedSignedLittleEndian = audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsPacked;

}  // namespace

void CExtAudioFileWrite::SetInfo(const char* title, const char* artist, const char* album)
{
    if (title) mTitle = title;
    if (artist) mArtist = artist;
    if (album) mAlbum = album;
}

void CExtAudioFileWrite::SetFileFormat(double sampleRate, int32_t channels, int32_t bits, uint32_t fileType)
{
    mFileFormat = audio::StreamDescription{};
    mFileFormat.sampleRate = sampleRate;
    mFileFormat.channelsPerFrame = static_cast<uint32_t>(channels);
    auto linearPcm = [&](uint32_t flags) {
        // Integer division drops bits beyond a whole byte: 16 stays 16, 20 becomes 16. Two
        // channels of 16 bits then give 16 * 2 / 8 = 4 bytes per frame.
        const auto wholeBytes = static_cast<uint32_t>(bits / 8 * 8);
        mFileFormat.formatID = audio::kFormatLinearPCM;
        mFileFormat.formatFlags = flags;
        mFileFormat.bitsPerChannel = wholeBytes;
        mFileFormat.bytesPerFrame = mFileFormat.bytesPerPacket = wholeBytes * mFileFormat.channelsPerFrame / 8;
        mFileFormat.framesPerPacket = 1;
    };
    switch (fileType) {
    // A compressed format has no fixed sample size, so bits is not used here; AAC codes 1024
    // frames to a packet.
    case audio::kFileTypeM4A:
        mFileFormat.formatID = audio::kFormatMPEG4AAC;
        mFileFormat.formatFlags = audio::kMPEG4ObjectAACLowComplexity;
        mFileFormat.framesPerPacket = 1024;
        break;
    case audio::kFileTypeAIFC: mFileFormat.formatID = audio::kFormatIMA4; break;
    case audio::kFileTypeAIFF:
    case audio::kFileTypeNext:
    case audio::kFileTypeSoundDesigner2:
    case audio::kFileTypeCAF: linearPcm(kPackedSignedBigEndian); break;
    // WAVE stores its samples little-endian, unlike the PCM types above.
    case audio::kFileTypeWAVE: linearPcm(kPackedSignedLittleEndian); break;
    default: break;  // nothing set: the file cannot be created
    }
}

OSStatus CExtAudioFileWrite::Create(const std::string& url, double sampleRate, int32_t channels, int32_t bits, uint32_t fileType)
{
    // A file still open is finished before its writer is replaced; the status of that close is
    // dropped.
    Close();
    mFileType = fileType;
    SetFileFormat(sampleRate, channels, bits, fileType);
    mClientFormat = audio::StreamDescription{};
    mClientFormat.sampleRate = sampleRate;
    mClientFormat.formatID = audio::kFormatLinearPCM;
    // Non-interleaved sizes describe a single channel's buffer, so a frame is 2 bytes whatever the
    // channel count.
    mClientFormat.formatFlags = audio::kFormatFlagIsSignedInteger | audio::kFormatFlagIsNonInterleaved;
    mClientFormat.bytesPerPacket = 2;
    mClientFormat.framesPerPacket = 1;
    mClientFormat.bytesPerFrame = 2;
    mClientFormat.channelsPerFrame = static_cast<uint32_t>(channels);
    mClientFormat.bitsPerChannel = 16;

    OSStatus status = 0;
    mFile = audio::AudioFileWriter::Create(url, fileType, mFileFormat, &status);
    // Without a writer the object counts as closed, and later writes return kFileNotOpenErr. The
    // failures further down leave the file open, for Close, the next Create or the destructor to
    // finish.
    mClosed = !mFile;
    if (!mFile) {
        LogOSStatus("AudioFileCreateWithURL() failed %s\n", status);
        return status;
    }
    if ((status = mFile->setClientFormat(mClientFormat))) {
        LogOSStatus("ExtAudioFileSetProperty() kExtAudioFileProperty_ClientDataFormat failed %s\n", status);
        return status;
    }
    // Tags go only into these two types; for the others the stored strings are not used.
    if (fileType == audio::kFileTypeM4A || fileType == audio::kFileTypeCAF) {
        for (const auto& [key, value] : {std::pair{"title", &mTitle}, {"artist", &mArtist}, {"album", &mAlbum}}) {
            if (value->empty()) continue;
            if ((status = mFile->setInfo(key, *value))) {
                LogOSStatus("AudioFileSetProperty() kAudioFilePropertyInfoDictionary failed %s\n", status);
                return status;
            }
        }
    }
    return 0;
}

OSStatus CExtAudioFileWrite::ExtAudioFileWrite(uint32_t frames, const int16_t* interleaved)
{
    if (frames == 0 || !interleaved) return -1;
    if (!mFile || mClosed) return audio::kFileNotOpenErr;
    const uint32_t channels = mClientFormat.channelsPerFrame;
    // The planes are rebuilt only for another channel count or a longer block: after 1024 frames,
    // a block of 512 reuses them and one of 4096 does not. The sizes are zeroed first, so a failed
    // allocation can't leave them describing memory that isn't there.
    if (mBufferChannels != channels || mBufferFrames < frames) {
        mBuffers.clear();
        mBufferChannels = mBufferFrames = 0;
        try {
            mBuffers.assign(channels, std::vector<int16_t>(frames));
        } catch (const std::bad_alloc&) {
            mBuffers.clear();
            return -1;
        }
        mBufferChannels = channels;
        mBufferFrames = frames;
    }
    std::vector<const int16_t*> planes(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        int16_t* plane = mBuffers[c].data();
        // Frame f of channel c lies at f * channels + c: in stereo, frame 3 of channel 1 is sample
        // 7.
        for (uint32_t f = 0; f < frames; ++f) plane[f] = interleaved[f * channels + c];
        planes[c] = plane;
    }
    if (OSStatus status = mFile->write(frames, planes.data())) {
        // An abandoned file refuses its writes: that is the cancel, no failure to report.
        if (status != audio::kFileNotOpenErr) LogOSStatus("CExtAudioFileWrite::ExtAudioFileWrite() failed %s\n", status);
        return status;
    }
    return 0;
}

void CExtAudioFileWrite::ExpectLength(uint64_t frames)
{
    if (mFile && !mClosed) mFile->expectLength(static_cast<int64_t>(frames));
}

void CExtAudioFileWrite::Abandon()
{
    // mClosed is deliberately not tested: Close sets it before the writer has finished, and an
    // Abandon arriving then must still get through.
    if (mFile) mFile->abandon();
}

OSStatus CExtAudioFileWrite::Close()
{
    OSStatus status = 0;
    if (mFile && !mClosed) {
        // Set before the writer closes, so a second Close, such as the destructor's, skips the
        // writer and returns 0.
        mClosed = true;
        status = mFile->close();
        std::fflush(nullptr);
    }
    mBuffers.clear();
    mBufferChannels = mBufferFrames = 0;
    return status;
}
