// Layout with the karaoke text drawer as the measurer: only what must hold
// for any font (every display line fits unless it is one word, nothing is
// lost, the wrapped parts follow each other).

#include "LyricLines.h"

#include "platform/graphics/ImageContext.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "player/karaoke/PKaraokeTextDrawer.h"
#include "songmodel/TextEncoding.h"

#include <gtest/gtest.h>

namespace {

std::string WithoutSpaces(std::string s)
{
    std::erase(s, ' ');
    return s;
}

} // namespace

TEST(LayoutWithTheDrawer, EveryLineFitsAndNothingIsLost)
{
    InstallKaraokeDrawerMeasurer();
    struct View {
        Rect rect;
        int lines;
    } views[] = {{Rect{0, 0, 768, 1024}, 18}, {Rect{0, 0, 320, 480}, 12}, {Rect{0, 0, 1024, 768}, 30}};
    for (const auto& v : views) {
        SCOPED_TRACE(testing::Message() << v.rect.right << "x" << v.rect.bottom << "/" << v.lines);
        std::vector<CKaraokeLine> lines = {
            MakeLine({{3072, "My "}, {3100, "song"}}),
            WordLine("Wonderful", 14, 4000),
            MakeLine({{6000, "One single syllable holding a whole sentence of information text, far too long"}}, 1),
            WordLine("la", 60, 8000),
            MakeLine({{12000, "Supercalifragilisticexpialidocious-and-then-some-more-of-it-without-any-break"}}),
        };
        std::string before;
        for (const auto& l : lines) before += WithoutSpaces(l.text);

        KaraokeChordList chords;
        KaraokeLayoutContext context{chords};
        PKaraokeLanguage lang(0);
        LayoutKaraokeLines(context, v.rect, lang, v.lines, lines);

        std::string after;
        gfx::ImageContext bitmap({8, 8});
        PKaraokeTextDrawer drawer(bitmap.context(), v.rect, lang, v.lines, nullptr, true);
        int32_t previousTick = 0;
        for (const auto& l : lines) {
            after += WithoutSpaces(l.text);
            bool oneWord = l.text.find(' ') == std::string::npos;
            EXPECT_TRUE(drawer.FitsOnLine(l.text) || oneWord) << l.text;
            EXPECT_GE(l.tick, previousTick);
            previousTick = l.tick;
        }
        EXPECT_EQ(after, before);
        EXPECT_GT(lines.size(), 5u);  // the long lines were wrapped or split
    }
    InstallKaraokeTextMeasurer(nullptr);
}
