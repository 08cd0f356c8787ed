#pragma once
// Loading builder files into the real song store and reading the karaoke
// model that the lyric extraction makes of them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "songmodel/KaraokeModel.h"
#include "support/karaoke/KaraokeFiles.h"
#include "support/smf/SmfBuilder.h"

using namespace karaoke;

// One lyric line as the tests compare it.
struct Line {
    int32_t tick;
    int info;
    std::string text;
    bool operator==(const Line&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Line& line);

// One chord row entry.
struct Chord {
    int32_t tick;
    std::string text;
    bool operator==(const Chord&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Chord& chord);

std::vector<Line> LinesOf(const CKaraokeModel& model);
std::vector<Chord> ChordsOf(const CKaraokeModel& model);

// A model with the registered default settings, the store once per program.
class KaraokeTest : public ::testing::Test {
protected:
    KaraokeTest();
    ~KaraokeTest() override;

    // Loads the file into slot 0 and rebuilds the model from it.
    void Load(const smf::FileBuilder& file);
    void LoadPath(const std::string& path);
    // A load that may fail (damaged files); true when the song loaded.
    bool PLoadMIDIQuietly(const std::string& path);
    void Rebuild();

    CKaraokeModel model_;
    std::string dir_;
};

