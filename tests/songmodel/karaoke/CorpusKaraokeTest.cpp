#include <cstdlib>
#include <filesystem>
#include <string>

#include "KaraokeSong.h"

namespace {

std::string CorpusDir()
{
    const char* dir = std::getenv("ORV_CORPUS_DIR");
    return dir ? dir : ORV_CORPUS_DIR;
}

std::string CorpusFile(const std::string& name)
{
    return CorpusDir() + "/edge-cases/" + name;
}

TEST_F(KaraokeTest, CorpusKarFileGivesItsTitleAndLyricLines)
{
    std::string path = CorpusFile("test-karaoke-kar.mid");
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "corpus file " << path << " is not here";
    LoadPath(path);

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
    std::string base = CorpusDir();
    if (!std::filesystem::exists(base)) GTEST_SKIP() << "corpus folder " << base << " is not here";
    int files = 0;
    for (const char* folder : {"/edge-cases", "/damaged"}) {
        std::filesystem::path dir = base + folder;
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() != ".mid") continue;
            ++files;
            std::string path = entry.path().string();
            if (PLoadMIDIQuietly(path)) Rebuild();
            for (const CKaraokeLine& l : model_.lines) EXPECT_FALSE(l.syllables.empty()) << path;
        }
    }
    EXPECT_GT(files, 0);
}

}  // namespace
