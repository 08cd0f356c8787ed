/*
 * Builds lyric lines and chords in code, sets up views over them and checks the rows they draw. A
 * test fills `model`, then MakeView creates a view and runs its first layout, and Draw hands back
 * a new recording for ExpectRow and RowsDrawn to read. The song store is global: one environment
 * creates it for the whole run, and the ViewTest constructor resets the song before each test.
 */
#include "ViewFixtures.h"

#include "songmodel/KaraokeTextMeasurer.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/MusicNames.h"
#include "songmodel/SongStore.h"

#include <filesystem>
#include <unistd.h>

namespace views_test {

namespace {

class SongStoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(InitSongStore()); }
    void TearDown() override { ShutdownSongStore(); }
};

// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SongStoreEnvironment);

} // namespace

// Returns the first match if a row was drawn twice. The pointer leads into `rows`, so recording
// another row can invalidate it.
const DrawnRow* RecordingSink::At(int row) const&
{
    for (const DrawnRow& r : rows)
        if (r.row == row) return &r;
    return nullptr;
}

CKaraokeLine MakeLine(int32_t tick, std::initializer_list<const char*> syllables, bool info)
{
    CKaraokeLine line;
    line.tick = tick;
    line.displayTick = tick;
    line.info = info;
    int32_t t = tick;
    for (const char* s : syllables) {
        line.syllables.emplace_back(s, t, info);
        line.text += s;
        // An empty syllable takes its 100 ticks too, which AddLines relies on for its placeholder.
        t += 100;
    }
    return line;
}

std::shared_ptr<CKaraokeChordEvent> MakeChord(const char* text, int32_t tick, bool literal)
{
    return std::make_shared<CKaraokeChordEvent>(text, tick, MusicKey{}, literal);
}

ViewTest::ViewTest() : mMeasurer(InstalledKaraokeTextMeasurer())
{
    ResetSong();
    gSongLoaded = true;
    gFileTranspose = 0;
    gChordUseGermanH = 0;  // English chord names in every test
    if (gCurrentSong) gCurrentSong->transpose = 0;
    model.source = kLyricSourceTextEvents;
}

ViewTest::~ViewTest()
{
    InstallKaraokeTextMeasurer(mMeasurer);
    gSongLoaded = false;
    gFileTranspose = 0;
}

void ViewTest::AddLines(int count)
{
    for (int i = 0; i < count; ++i) {
        std::string n = std::to_string(i);
        CKaraokeLine line = MakeLine(4000 + 600 * i, {"Line ", "", "of ", "the ", "song"});
        // The number is made at run time, so it replaces the empty second syllable. The line's
        // text was joined before that and must be set again to match the syllables.
        line.syllables[1].text = n + " ";
        line.text = "Line " + n + " of the song";
        model.lines.push_back(line);
    }
}

std::unique_ptr<PKaraokeViewBase> ViewTest::MakeView(int type, int lines, int chordsPerRow, Rect rect)
{
    auto view = CreateKaraokeView({model, colors}, type, nullptr, rect);
    view->Setup(0, rect, lines, chordsPerRow, true);
    return view;
}

RecordingSink ViewTest::Draw(PKaraokeViewBase& view, int32_t tick)
{
    RecordingSink sink(colors);
    view.DrawRows(sink, tick);
    return sink;
}

// A missing row ends only this helper; the calling test goes on.
void ExpectRow(const RecordingSink& sink, int row, const Expected& e)
{
    SCOPED_TRACE(testing::Message() << "row " << row);
    const DrawnRow* r = sink.At(row);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text, e.text);
    std::vector<std::pair<int, int>> runs;
    for (size_t i = 0; i < r->colors.size(); ++i) runs.emplace_back(r->colors[i], r->lengths[i]);
    EXPECT_EQ(runs, e.runs);
}

std::vector<int> RowsDrawn(const RecordingSink& sink)
{
    std::vector<int> rows;
    for (const DrawnRow& r : sink.rows) rows.push_back(r.row);
    return rows;
}

void LoadViewSong(CKaraokeModel& model)
{
    // Tests run side by side: each process writes its own copy.
    std::string path = (std::filesystem::path(testing::TempDir()) /
                        ("view_song_" + std::to_string(getpid()) + ".mid")).string();
    ASSERT_TRUE(karaoke::ViewSong().WriteTo(path));
    ASSERT_TRUE(PLoadMIDI(nullptr, path.c_str(), true, true));
    ApplyLyricsSettings(model);
    std::filesystem::remove(path);
    ASSERT_EQ(model.lines.size(), size_t(karaoke::kViewSongLines));
}

} // namespace views_test
