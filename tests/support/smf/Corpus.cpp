/*
 * Finds the corpus and lists or looks up its files, working the folder out afresh on each call.
 * The file system is asked through error codes, so a missing or unreadable folder gives an empty
 * answer and not an exception.
 */
#include "support/smf/Corpus.h"

#include <algorithm>
#include <cstdlib>

namespace smf {
namespace fs = std::filesystem;

namespace {

fs::path ConfiguredFolder()
{
    const char* fromEnvironment = std::getenv("ORV_CORPUS_DIR");
    // A variable that is set but empty counts as not set.
    return fromEnvironment && *fromEnvironment ? fs::path(fromEnvironment) : fs::path(ORV_CORPUS_DIR);
}

} // namespace

std::optional<fs::path> CorpusFolder()
{
    const fs::path folder = ConfiguredFolder();
    std::error_code error;
    if (!fs::is_directory(folder, error)) return std::nullopt;
    // Stops at the first regular file, at any depth.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error)) return folder;
    return std::nullopt;
}

std::vector<fs::path> CorpusFiles(const std::string& extension)
{
    std::vector<fs::path> files;
    const auto folder = CorpusFolder();
    if (!folder) return files;
    std::error_code error;
    // Extensions are compared exactly, so ".mid" passes over ".MID". A folder that can't be
    // entered ends the walk, and the files found so far are kept.
    for (fs::recursive_directory_iterator it(*folder, error), end; !error && it != end; it.increment(error))
        if (it->is_regular_file(error) && (extension.empty() || it->path().extension() == extension))
            files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<fs::path> CorpusFile(const std::string& relative)
{
    const auto folder = CorpusFolder();
    if (!folder) return std::nullopt;
    std::error_code error;
    const fs::path file = *folder / relative;
    return fs::is_regular_file(file, error) ? std::optional(file) : std::nullopt;
}

std::string NoCorpus(const std::string& relative)
{
    const std::string folder = ConfiguredFolder().string();
    // Tells a corpus that lacks this one file from no corpus at all.
    if (!relative.empty() && CorpusFolder()) return "the corpus has no " + relative + " (at " + folder + ")";
    return "no third-party MIDI files at " + folder + " (ORV_CORPUS_DIR): the checks that need them are skipped";
}

} // namespace smf
