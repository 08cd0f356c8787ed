#pragma once
// Saving songs built in the store and reading the written bytes back.

#include "engine/PlayerState.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"
#include "support/foundation/TemporarySandbox.h"
#include "support/smf/SmfBuilder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

// Where a test keeps its files: the Documents folder of a fresh sandbox.
class ScratchFolder {
public:
    const std::string& path() const { return mPath; }
    std::string File(const std::string& name) const { return mPath + "/" + name; }

private:
    fndtest::TemporarySandbox mSandbox;
    std::string mPath = mSandbox.documents();
};

inline smf::Bytes ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return smf::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The save settings of a song loaded as `format` at `division`, with no edits.
inline void PrepareSave(int format, int division)
{
    gLoadedFileFormat = format;
    gSaveDivision = division;
    gFileTranspose = 0;
    gCurrentSong->transpose = 0;
    PlayerState& s = *gPlayerState;
    s.tempoChangePercent = 0;
    s.loopStart = 3072;
    s.loopEnd = 3072 + 768;
    s.loopOn = 0;
    for (int c = 0; c < 16; ++c) s.mutedChannels[c] = 0;
}
