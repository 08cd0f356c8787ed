#pragma once
// The third-party MIDI files the robustness tests and benchmarks read. They are
// not part of the project: a clone alone has none, and a test that needs them
// checks what it can without them and then skips, saying so.
//
// The folder is ORV_CORPUS_DIR from the environment when set, else the one the
// build was configured with; a folder that is missing or holds no file counts
// as none.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace smf {

std::optional<std::filesystem::path> CorpusFolder();
// Every regular file below the folder with that extension (any when empty), sorted; none without a corpus.
std::vector<std::filesystem::path> CorpusFiles(const std::string& extension = ".mid");
// One file of it by its path inside the folder, when it is there.
std::optional<std::filesystem::path> CorpusFile(const std::string& relative);
// What a test says when it skips for want of the corpus (or of one file of it).
std::string NoCorpus(const std::string& relative = {});

} // namespace smf
