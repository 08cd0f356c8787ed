/*
 * Keeps one in-memory file for the whole process and rewrites it for each input. Before
 * InitFuzzLoad has run, writing fails and the path is empty.
 */
#include "support/fuzzload/FuzzLoad.h"

#include <cstdlib>
#include <string>

#include "songmodel/SongAlerts.h"
#include "songmodel/SongStore.h"
#include "support/smf/MemoryFile.h"

namespace {

class DiscardingSink : public SongAlertSink {
public:
    void ShowInfoAlert(const std::string&) override {}
};

smf::MemoryFile* gFile = nullptr;

}  // namespace

void InitFuzzLoad(const char* fileName)
{
    static DiscardingSink sink;
    SetSongAlertSink(&sink);
    if (!InitSongStore()) std::abort();
    // A static is built once, so a later call with another fileName keeps the first file.
    static smf::MemoryFile file(fileName);
    if (!file.valid()) std::abort();
    gFile = &file;
}

bool WriteFuzzFile(const uint8_t* data, size_t size) { return gFile && gFile->Write(data, size); }

const char* FuzzFilePath() { return gFile ? gFile->path().c_str() : ""; }
