#pragma once
// Writes interleaved 16-bit PCM into a new audio file that encodes it to the file's
// format: AAC in an "m4a" file for the audio export, or one of the PCM types.

#include "engine/FormatOSStatus.h"
#include "platform/audio/AudioFileWriter.h"

#include <memory>
#include <string>
#include <vector>

class CExtAudioFileWrite {
public:
    CExtAudioFileWrite() = default;
    ~CExtAudioFileWrite() { Close(); }
    CExtAudioFileWrite(const CExtAudioFileWrite&) = delete;
    CExtAudioFileWrite& operator=(const CExtAudioFileWrite&) = delete;

    // Each non-null string replaces the stored one; before Create to reach the file.
    void SetInfo(const char* title, const char* artist, const char* album);
    // Creates the file (an existing one is replaced) of the type: 'm4af', 'AIFC', 'AIFF',
    // 'NeXT', 'Sd2f', 'caff' or 'WAVE'; any other type is refused.
    OSStatus Create(const std::string& url, double sampleRate, int32_t channels, int32_t bits, uint32_t fileType);
    // -1 for no frames or no samples.
    OSStatus ExtAudioFileWrite(uint32_t frames, const int16_t* interleaved);
    // About how many frames the file will hold, as far as the writer can tell so far: the
    // m4a's encoders share the song out over cores by it. On the writing thread.
    void ExpectLength(uint64_t frames);
    // Finishes the file; its status tells whether the end of the file reached the disk.
    OSStatus Close();
    // From any thread while another one writes or closes (not during Create): the file
    // stops at once, unfinished; the writes and Close then fail. Its maker removes it.
    void Abandon();

    const audio::StreamDescription& FileFormat() const { return mFileFormat; }
    const audio::StreamDescription& ClientFormat() const { return mClientFormat; }

private:
    void SetFileFormat(double sampleRate, int32_t channels, int32_t bits, uint32_t fileType);

    // Kept after Close until the next Create, so that an Abandon during Close has a file to stop.
    std::unique_ptr<audio::AudioFileWriter> mFile;
    bool mClosed = true;
    audio::StreamDescription mClientFormat;
    audio::StreamDescription mFileFormat;
    uint32_t mFileType = 0;
    // The buffer list: one buffer per channel.
    uint32_t mBufferChannels = 0;
    uint32_t mBufferFrames = 0;
    std::vector<std::vector<int16_t>> mBuffers;
    std::string mTitle;
    std::string mArtist;
    std::string mAlbum;
};
