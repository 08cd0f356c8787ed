#pragma once
// Shared pieces of the lyrics view tests: a row recorder standing in for the
// text drawer, lyric models made in code, and a karaoke song loaded through
// the real reader.

#include "player/karaoke/PKaraokeViewBase.h"
#include "songmodel/ChordEvent.h"
#include "songmodel/KaraokeTextMeasurer.h"
#include "support/karaokeviews/ViewSong.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace views_test {

// One DrawLine call as the view made it, with the colours then in force.
struct DrawnRow {
    int row;
    std::string text;
    std::vector<int> colors;
    std::vector<int> lengths;
    CKaraokeColors palette;
};

class RecordingSink final : public KaraokeRowSink {
public:
    explicit RecordingSink(const CKaraokeColors& colors) : mPalette(colors) {}
    void DrawLine(int row, std::string_view text, const KaraokeColorRuns& runs) override
    {
        rows.push_back({row, std::string(text), runs.colors, runs.lengths, mPalette});
    }
    void SetColors(const CKaraokeColors& colors) override { mPalette = colors; }
    // The row drawn on `row`, or null; only of a recording that lives on.
    const DrawnRow* At(int row) const&;
    const DrawnRow* At(int row) const&& = delete;

    std::vector<DrawnRow> rows;

private:
    CKaraokeColors mPalette;
};

inline constexpr int kSung = kKaraokeSungColor;
inline constexpr int kToSing = kKaraokeToSingColor;
inline constexpr int kAhead = kKaraokeNextPageColor;
inline constexpr int kInfo = kKaraokeInfoColor;

// A row as the tests write it: its text and its runs as (colour, length).
struct Expected {
    std::string text;
    std::vector<std::pair<int, int>> runs;
};
void ExpectRow(const RecordingSink& sink, int row, const Expected& e);
std::vector<int> RowsDrawn(const RecordingSink& sink);

// A lyric line of syllables 100 ticks apart from `tick`.
CKaraokeLine MakeLine(int32_t tick, std::initializer_list<const char*> syllables, bool info = false);
std::shared_ptr<CKaraokeChordEvent> MakeChord(const char* text, int32_t tick, bool literal = false);

// Each test starts with the song store empty, a song marked loaded, no
// transposition, English chord names, and its own model of text-event lyrics.
class ViewTest : public ::testing::Test {
protected:
    ViewTest();
    ~ViewTest() override;

    // `count` lines "Line <i> of the song" every 600 ticks from 4000, syllables 100 apart.
    void AddLines(int count);
    std::unique_ptr<PKaraokeViewBase> MakeView(int type, int lines, int chordsPerRow = 0,
                                               Rect rect = {0, 0, 768, 1024});
    RecordingSink Draw(PKaraokeViewBase& view, int32_t tick);
    // Mid-line in AddLines' line i, with "Line i of " sung.
    static int32_t MidLine(int i) { return 4000 + 600 * i + 250; }

    CKaraokeModel model;
    CKaraokeColors colors = CKaraokeColors::Defaults();

private:
    // Tests that lay out with the real drawer install it; the next test gets
    // the measurer back that it found.
    KaraokeTextMeasurer* mMeasurer;
};

// Loads the view song (support/karaokeviews) into slot 0 and builds the model from it.
void LoadViewSong(CKaraokeModel& model);

} // namespace views_test
