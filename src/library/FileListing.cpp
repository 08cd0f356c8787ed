#include "library/FileListing.h"

#include "library/LibraryPaths.h"
#include "engine/SoundBankName.h"
#include "platform/foundation/FileManager.h"
#include "songmodel/MidiFileProbe.h"

#include <algorithm>

namespace {

// The listings read tens of thousands of names; a folder tree deeper than
// this is a loop someone built on purpose (links are never followed anyway).
constexpr int kMaxTreeDepth = 64;
constexpr int32_t kSoundBankNameBufferSize = 200;

bool IsHidden(const std::string& name) { return !name.empty() && name.front() == '.'; }

bool HasExtension(const std::string& name, std::initializer_list<const char*> extensions)
{
    const std::string extension = fnd::PathExtension(name);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const char* wanted) { return EqualsIgnoringCase(extension, wanted); });
}

std::optional<std::vector<std::string>> SortedNames(const std::string& folder)
{
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names) return std::nullopt;
    std::sort(names->begin(), names->end(),
              [](const std::string& a, const std::string& b) { return CompareNamesCaseInsensitive(a, b) < 0; });
    return names;
}

void WalkTree(const std::string& folder, const std::string& relativeFolder, int depth,
              std::vector<std::string>& out)
{
    if (depth > kMaxTreeDepth) return;
    auto names = SortedNames(folder);
    if (!names) return;
    for (const auto& name : *names) {
        if (IsHidden(name)) continue;
        const std::string path = folder + "/" + name;
        const std::string relative = relativeFolder + name;
        if (fnd::FileManager::isDirectory(path)) {
            out.push_back(relative + "/");
            WalkTree(path, relative + "/", depth + 1, out);
        } else if (HasExtension(name, {"mid", "kar"})) {
            out.push_back(relative);
        }
    }
}

}  // namespace

std::optional<FolderListing> createSortedFileListAndCollectDLSFiles(const std::string& folder, bool showAllFiles, bool collectSoundBanks)
{
    auto names = SortedNames(folder);
    if (!names) return std::nullopt;
    FolderListing listing;
    for (const auto& name : *names) {
        if (IsHidden(name)) continue;
        const std::string path = folder + "/" + name;
        auto attributes = fnd::FileManager::attributesOfItem(path);
        if (!attributes) continue;   // gone since the folder was read
        if (attributes->isDirectory) {
            listing.entries.push_back(name + "/");
        } else if (HasExtension(name, {"dls", "sf2"})) {
            if (collectSoundBanks && IsSoundBankFile(path)) listing.soundBanks.push_back(path);
        } else {
            int format = 0;
            if (showAllFiles || ProbeMidiFileFormat(path.c_str(), format)) listing.entries.push_back(name);
        }
    }
    return listing;
}

std::vector<std::string> recursivelyCreateSortedMidiFileList(const std::string& root)
{
    std::vector<std::string> out;
    out.reserve(1000);
    std::string folder = root;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    WalkTree(folder, "", 0, out);
    return out;
}

SplitEntry extractFilenameAndMore(const std::string& entry)
{
    SplitEntry split;
    std::string path = entry;
    if (!path.empty() && path.back() == '/') {
        split.isFolder = true;
        path.pop_back();
    }
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        split.fileName = path;
    } else {
        split.fileName = path.substr(slash + 1);
        split.parentFolder = path.substr(0, slash);
    }
    return split;
}

bool IsSoundBankFile(const std::string& path)
{
    char name[kSoundBankNameBufferSize];
    uint8_t isBank = 0;
    ReadSoundBankName(path.c_str(), name, kSoundBankNameBufferSize, &isBank);
    return isBank != 0;
}
