/*
 * Writes a test's song to a file in a temporary directory, loads it into the song store and has
 * the lyric extraction fill the fixture's model. The store is shared by the whole program, so a
 * rebuild reads whatever song was loaded last. The model is then flattened into plain lines and
 * chords that tests can compare and print.
 */
#include "KaraokeSong.h"

#include <filesystem>

#include "songmodel/ChordEvent.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

namespace {

class SongStoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(InitSongStore()); }
    void TearDown() override { ShutdownSongStore(); }
};

// GoogleTest owns the environment. Registering it from a static initialiser puts it in place
// before the tests run.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SongStoreEnvironment);

std::string Printable(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Line& line)
{
    return out << "{" << line.tick << " " << line.info << " \"" << Printable(line.text) << "\"}";
}

std::ostream& operator<<(std::ostream& out, const Chord& chord)
{
    return out << "{" << chord.tick << " \"" << chord.text << "\"}";
}

std::vector<Line> LinesOf(const CKaraokeModel& model)
{
    std::vector<Line> lines;
    for (const CKaraokeLine& l : model.lines) lines.push_back({l.tick, l.info, l.text});
    return lines;
}

std::vector<Chord> ChordsOf(const CKaraokeModel& model)
{
    std::vector<Chord> chords;
    for (const auto& c : model.chords) chords.push_back({c->tick, c->text});
    return chords;
}

KaraokeTest::KaraokeTest()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orv-karaoke-XXXXXX").string();
    // mkdtemp fills in the X's in place. If it fails, dir_ stays empty and the destructor removes
    // nothing.
    if (mkdtemp(pattern.data())) dir_ = pattern;
}

KaraokeTest::~KaraokeTest()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

void KaraokeTest::Load(const smf::FileBuilder& file)
{
    std::string path = dir_ + "/song.mid";
    ASSERT_TRUE(file.WriteTo(path));
    LoadPath(path);
}

void KaraokeTest::LoadPath(const std::string& path)
{
    ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true)) << path;
    Rebuild();
}

bool KaraokeTest::PLoadMIDIQuietly(const std::string& path)
{
    return PLoadMIDI(nullptr, path.c_str(), true, true);
}

// Needs no new load, so a test can change a setting and rebuild the same song.
void KaraokeTest::Rebuild()
{
    ApplyLyricsSettings(model_);
}
