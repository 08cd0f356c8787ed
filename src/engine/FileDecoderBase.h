/*
 * Keeps the state that file decoders share, with both formats, the length and the position, and
 * leaves opening, reading and seeking to the derived class. Rewind and SeekToPercentage end in the
 * derived Seek, the second after asking GetLengthInFrames. The Copy methods return nothing by
 * default, so a decoder without tags need not override them.
 */
#pragma once
// The abstract decoder the audio export reads rendered audio through: an audio file seen
// as a stream of frames in the client format the caller asked for.

#include "engine/FormatOSStatus.h"
#include "platform/audio/StreamDescription.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

void ClearStreamFormat(audio::StreamDescription* format);

// Told when a seek has been carried out (the value is 1).
class CFileDecoderListener {
public:
    virtual ~CFileDecoderListener() = default;
    virtual void FileDecoderNotify(int32_t value) = 0;
};

class CFileDecoderBase {
public:
    CFileDecoderBase();
    // Cannot close the file: Close is pure here and the derived part is already gone, so a derived
    // class has to call it in its own destructor.
    virtual ~CFileDecoderBase() = default;
    CFileDecoderBase(const CFileDecoderBase&) = delete;
    CFileDecoderBase& operator=(const CFileDecoderBase&) = delete;

    virtual const audio::StreamDescription* GetClientFormat() { return &mClientFormat; }
    virtual const audio::StreamDescription* GetFileFormat() { return &mFileFormat; }
    virtual OSStatus OpenURLWithFormat(const std::string& url, double sampleRate, int32_t channels, int32_t bits) = 0;
    virtual OSStatus OpenURL(const std::string& url, double sampleRate, int32_t channels, int32_t bits) = 0;
    virtual OSStatus Close() = 0;
    // An exact comparison; it also holds before opening, when both formats are cleared alike.
    virtual bool IsSameSampleRate() { return mFileFormat.sampleRate == mClientFormat.sampleRate; }
    virtual void SetLengthInFrames(uint64_t frames) = 0;
    virtual uint64_t GetLengthInFrames() = 0;
    // Falls back to 44100 while no client rate is set, so a caller can divide by the result.
    virtual double GetSampleRate() { return mClientSampleRate == 0 ? 44100.0 : mClientSampleRate; }
    virtual int32_t GetChannels() { return mChannels; }
    // Takes 0 to 100 and does not clamp; the product is truncated to a whole frame.
    virtual void SeekToPercentage(double percent);
    virtual void Rewind() { Seek(0); }
    virtual void Seek(uint64_t frame) = 0;
    virtual void SeekAndNotify(uint64_t frame, CFileDecoderListener* listener) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual OSStatus Read(uint32_t* frames, void* buffer, uint32_t bufferBytes) = 0;
    virtual void SetNotify(bool notify) { mbNotify = notify; }
    virtual std::optional<std::string> CopyTitle() { return std::nullopt; }
    virtual std::optional<std::string> CopyArtist() { return std::nullopt; }
    virtual std::optional<std::string> CopyAlbum() { return std::nullopt; }

protected:
    std::mutex mMutex;
    audio::StreamDescription mFileFormat;
    audio::StreamDescription mClientFormat;
    uint64_t mLengthInFrames = 0;  // client frames; 0 = not yet known
    int32_t mChannels = 0;
    double mClientSampleRate = 0;
    uint64_t mPosition = 0;        // client frames
    int32_t mBytesPerSample = 0;
    uint8_t mbNotify = 0;
};
