/*
 * Clears both formats at construction and turns a percentage into a frame for Seek: 50 of 400000
 * frames seeks to 200000.
 */
#include "engine/FileDecoderBase.h"

void ClearStreamFormat(audio::StreamDescription* format) { *format = audio::StreamDescription{}; }

CFileDecoderBase::CFileDecoderBase()
{
    ClearStreamFormat(&mFileFormat);
    ClearStreamFormat(&mClientFormat);
}

void CFileDecoderBase::SeekToPercentage(double percent)
{
    Seek(static_cast<uint64_t>(percent * 0.01 * static_cast<double>(GetLengthInFrames())));
}
