#include "library/PlaylistFile.h"

#include "library/LibraryPaths.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Sandbox.h"

#include <algorithm>
#include <cstdio>

namespace {

// "Magic" as the platform reads a number: an integer, or a real holding the same value.
bool HasMagic(const fnd::Value::Dictionary& dict, int64_t magic)
{
    auto it = dict.find("Magic");
    if (it == dict.end() || !it->second.isNumber()) return false;
    return it->second.toInteger() == magic && it->second.toReal() == static_cast<double>(magic);
}

bool IsPlaylistEntry(std::string_view entry) { return IsSafeDocumentsRelativePath(entry); }
bool IsListEntry(std::string_view entry) { return IsValidPlaylistFileName(entry); }

// Keeps a damaged file for the user instead of overwriting it.
void KeepDamagedFileAside(const std::string& path)
{
    std::string aside = path + ".corrupt";
    for (int n = 1; fnd::FileManager::fileExists(aside); ++n) aside = path + ".corrupt-" + std::to_string(n);
    fnd::FileError error;
    if (fnd::FileManager::moveItem(path, aside, &error))
        std::fprintf(stderr, "Damaged playlist list kept as %s\n", aside.c_str());
    else
        std::fprintf(stderr, "%s\n", error.message.c_str());
}

// The playlist files of a folder, "Recently Played" first, then by name.
std::vector<std::string> PlaylistFilesInFolder(const std::string& folder)
{
    std::vector<std::string> found;
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names) return found;
    const std::string recent = std::string(RecentlyPlayed::kName) + "." + ORVPlaylist::getPathExtension();
    for (const auto& name : *names)
        if (fnd::PathExtension(name) == ORVPlaylist::getPathExtension() && IsValidPlaylistFileName(name) &&
            !fnd::FileManager::isDirectory(folder + "/" + name))
            found.push_back(name);
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        if ((a == recent) != (b == recent)) return a == recent;
        return CompareNamesCaseInsensitive(a, b) < 0;
    });
    return found;
}

}  // namespace

fnd::Value PlaylistPropertyListFile::playlistDict() const
{
    if (!mPlaylistDict) return {};
    fnd::Value::Dictionary dict = *mPlaylistDict;
    if (mFiles) {
        fnd::Value::Array files;
        files.reserve(mFiles->size() + mRefused.size());
        auto refused = mRefused.begin();
        for (size_t i = 0; i < mFiles->size(); ++i) {
            for (; refused != mRefused.end() && refused->first <= i; ++refused) files.push_back(refused->second);
            files.emplace_back((*mFiles)[i]);
        }
        // Those that stood after entries since removed go last.
        for (; refused != mRefused.end(); ++refused) files.push_back(refused->second);
        dict["Files"] = std::move(files);
    }
    return dict;
}

bool PlaylistPropertyListFile::save() const
{
    if (!mPlaylistDict) return false;
    std::string error;
    if (fnd::WritePropertyListFile(m_filePath, playlistDict(), &error)) return true;
    std::fprintf(stderr, "Could not save %s: %s\n", m_filePath.c_str(), error.c_str());
    return false;
}

void PlaylistPropertyListFile::read(bool (*acceptEntry)(std::string_view))
{
    mPlaylistDict.reset();
    mFiles.reset();
    mRefused.clear();
    auto value = fnd::ReadPropertyListFile(m_filePath);
    if (!value || !value->asDictionary()) return;
    mPlaylistDict = std::move(*value->asDictionary());
    auto files = mPlaylistDict->find("Files");
    if (files == mPlaylistDict->end() || !files->second.asArray()) return;
    mFiles.emplace();
    for (const auto& entry : *files->second.asArray()) {
        const std::string* text = entry.asString();
        if (text && acceptEntry(*text))
            mFiles->push_back(*text);
        else
            mRefused.emplace_back(mFiles->size(), entry);
    }
    if (!mRefused.empty())
        std::fprintf(stderr, "%s: %zu unusable entries ignored\n", m_filePath.c_str(), mRefused.size());
}

bool WriteEmptyPlaylistFile(const std::string& path, int64_t magic)
{
    fnd::Value::Dictionary dict{{"Magic", fnd::Value(magic)}, {"Files", fnd::Value::Array{}}};
    std::string error;
    if (fnd::WritePropertyListFile(path, dict, &error)) return true;
    std::fprintf(stderr, "Could not create %s: %s\n", path.c_str(), error.c_str());
    return false;
}

bool IsValidPlaylistPropertyList(const std::string& path, int64_t magic)
{
    auto value = fnd::ReadPropertyListFile(path);
    if (!value || !value->asDictionary()) return false;
    const auto& dict = *value->asDictionary();
    return HasMagic(dict, magic) && dict.contains("Files");
}

ORVPlaylist::ORVPlaylist(std::string path) : PlaylistPropertyListFile(std::move(path))
{
    read(IsPlaylistEntry);
}

bool ORVPlaylist::createNewFileNoExt(const std::string& pathWithoutExtension)
{
    const std::string path = pathWithoutExtension + "." + getPathExtension();
    if (fnd::FileManager::fileExists(path)) return false;
    return WriteEmptyPlaylistFile(path, kPlaylistMagic);
}

bool ORVPlaylist::isValidPlaylist(const std::string& path)
{
    return IsValidPlaylistPropertyList(path, kPlaylistMagic);
}

bool ORVPlaylist::hasValidPathExtension(const std::string& path)
{
    return EqualsIgnoringCase(fnd::PathExtension(path), getPathExtension());
}

std::string ORVPlaylist::pathForName(const std::string& playlistName)
{
    return fnd::Sandbox::preferencesPath() + "/" + playlistName + "." + getPathExtension();
}

ORVAllPlaylists::ORVAllPlaylists(const std::string& pathWithoutExtension)
    : PlaylistPropertyListFile(pathWithoutExtension + ".plist")
{
    const bool recreated = !isValidList(m_filePath);
    if (recreated) {
        if (fnd::FileManager::fileExists(m_filePath)) KeepDamagedFileAside(m_filePath);
        createNewFile(m_filePath);
    }
    read(IsListEntry);
    if (recreated && mFiles) {
        // Unlisted playlists would vanish from the screens and be deleted by the
        // next cloud merge: list the ones on disk again.
        *mFiles = PlaylistFilesInFolder(fnd::DeletingLastPathComponent(m_filePath));
        if (!mFiles->empty()) save();
    }
    if (!mFiles) {
        // Not even the empty list could be written: work in memory on the
        // list of the playlists on disk, not an empty one (a cloud merge
        // would otherwise delete every playlist as unlisted).
        mPlaylistDict = fnd::Value::Dictionary{{"Magic", fnd::Value(kPlaylistListMagic)}};
        mFiles = PlaylistFilesInFolder(fnd::DeletingLastPathComponent(m_filePath));
    }
}

ORVAllPlaylists ORVAllPlaylists::openStandard()
{
    return ORVAllPlaylists(fnd::Sandbox::preferencesPath() + "/" + kPlaylistListName);
}

bool ORVAllPlaylists::createNewFile(const std::string& path)
{
    return WriteEmptyPlaylistFile(path, kPlaylistListMagic);
}

bool ORVAllPlaylists::isValidList(const std::string& path)
{
    const auto value = fnd::ReadPropertyListFile(path);
    if (!value || !value->asDictionary()) return false;
    const auto& dict = *value->asDictionary();
    auto files = dict.find("Files");
    return HasMagic(dict, kPlaylistListMagic) && files != dict.end() && files->second.asArray();
}

void ORVAllPlaylists::addNewPlaylist(const std::string& fileName)
{
    if (mFiles) mFiles->push_back(fileName);
}
