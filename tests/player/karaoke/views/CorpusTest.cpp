// Files from outside: every file of the shared corpus that loads is laid
// out and drawn in every display type, at its start, in its middle and past
// its end, without a crash or a sanitizer report.

#include "ViewFixtures.h"

#include "platform/graphics/ImageContext.h"
#include "player/karaoke/KaraokeDrawerMeasurer.h"
#include "songmodel/LyricExtraction.h"
#include "songmodel/MidiFileReader.h"
#include "songmodel/SongStore.h"

#include "support/smf/Corpus.h"

#include <filesystem>

using namespace views_test;

class CorpusViews : public ViewTest {};

TEST_F(CorpusViews, EveryLoadableFileDrawsInEveryType)
{
    const std::vector<std::filesystem::path> files = smf::CorpusFiles("");
    if (files.empty()) GTEST_SKIP() << smf::NoCorpus();
    InstallKaraokeDrawerMeasurer();
    const Rect rect{0, 0, 320, 480};
    gfx::ImageContext image({480, 320});
    int loaded = 0, withLyrics = 0;
    for (const auto& file : files) {
        const std::string path = file.string();
        if (!PLoadMIDI(nullptr, path.c_str(), true, true)) continue;
        ++loaded;
        ApplyLyricsSettings(model);
        if (model.source != kLyricSourceNone) ++withLyrics;
        const int32_t end = model.lines.empty() ? kSongStartTick : model.lines.back().tick;
        for (int type = 0; type < kKaraokeDisplayTypeCount; ++type) {
            SCOPED_TRACE(testing::Message() << path << ", type " << type);
            auto view = CreateKaraokeView({model, colors}, type, nullptr, rect);
            view->Setup(0, rect, 12, 4, true);
            for (int32_t tick : {0, kSongStartTick, (kSongStartTick + end) / 2, end + 100000})
                view->Draw(image.context(), tick);
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(withLyrics, 0) << "the corpus holds a karaoke file";
}
