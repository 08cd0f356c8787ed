#pragma once
// Reads an audio file (the export's rendered AIFF) as linear PCM in a client format,
// converting rate, channel count and sample type from the file's as it goes.

#include "engine/FileDecoderBase.h"
#include "platform/audio/AudioFileReader.h"

class CExtAudioFileRead : public CFileDecoderBase {
public:
    CExtAudioFileRead() = default;
    ~CExtAudioFileRead() override { Close(); }

    OSStatus OpenURLWithFormat(const std::string& url, double sampleRate, int32_t channels, int32_t bits) override;
    // As OpenURLWithFormat, with the rate and channel count never above the file's own.
    OSStatus OpenURL(const std::string& url, double sampleRate, int32_t channels, int32_t bits) override;
    OSStatus Close() override;
    void SetLengthInFrames(uint64_t frames) override { mLengthInFrames = frames; }
    // 1 when no file is open.
    uint64_t GetLengthInFrames() override;
    void Seek(uint64_t frame) override;
    void SeekAndNotify(uint64_t frame, CFileDecoderListener* listener) override;
    uint64_t GetPosition() override { return mPosition; }
    // Fills the whole buffer: what was read, then silence.
    OSStatus Read(uint32_t* frames, void* buffer, uint32_t bufferBytes) override;
    std::optional<std::string> CopyTitle() override { return PrivateCopyInfoCFString("title"); }
    std::optional<std::string> CopyArtist() override { return PrivateCopyInfoCFString("artist"); }
    std::optional<std::string> CopyAlbum() override { return PrivateCopyInfoCFString("album"); }

private:
    std::optional<std::string> PrivateCopyInfoCFString(const char* key);

    audio::AudioFileReader mFile;
    double mRateRatio = 1.0;  // client rate / file rate
};
