#include <filesystem>
#include <string>

#include "KaraokeSong.h"
#include "support/smf/Corpus.h"

namespace {

TEST_F(KaraokeTest, CorpusKarFileGivesItsTitleAndLyricLines)
{
    const auto path = smf::CorpusFile("edge-cases/test-karaoke-kar.mid");
    if (!path) GTEST_SKIP() << smf::NoCorpus("edge-cases/test-karaoke-kar.mid");
    LoadPath(path->string());

    EXPECT_EQ(model_.source, kLyricSourceTextEvents);
    ASSERT_GE(model_.lines.size(), 2u);
    EXPECT_EQ(model_.lines[0].text, "Mary Was A Little Lame");
    // The first syllable "\Ma" stands at the song start, where texts are
    // headers; its ".kar" mark makes it the song's first syllable.
    const CKaraokeLine* first = nullptr;
    for (size_t i = 1; i < model_.lines.size(); ++i) {
        if (model_.lines[i].info == 0 && !model_.lines[i].text.empty()) {
            first = &model_.lines[i];
            break;
        }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text.rfind("Mary was a little lame,", 0), 0u) << first->text;
    EXPECT_EQ(first->tick, 3072);
}

// Every corpus file, sound or damaged, gives a model without a crash.
TEST_F(KaraokeTest, EveryCorpusFileBuildsAModel)
{
    const std::vector<std::filesystem::path> files = smf::CorpusFiles();
    if (files.empty()) GTEST_SKIP() << smf::NoCorpus();
    for (const auto& file : files) {
        const std::string path = file.string();
        if (PLoadMIDIQuietly(path)) Rebuild();
        for (const CKaraokeLine& l : model_.lines) EXPECT_FALSE(l.syllables.empty()) << path;
    }
}

}  // namespace
