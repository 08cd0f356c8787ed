/*
 * Loads the two playlist property lists into memory as editable string arrays and turns them back
 * into dictionaries for saving. read() splits the "Files" array: entries the format's predicate
 * accepts go to mFiles, the others to mRefused with their position. Callers edit mFiles in place,
 * then save() has playlistDict() merge both parts and passes the result to SavePlaylistFile. Both
 * constructors call read(), each with its own predicate. Opening a playlist list can also write:
 * one that fails isValidList is moved aside, created anew and filled from its folder.
 */
#include "library/PlaylistFile.h"

#include "library/LibraryPaths.h"
#include "library/PlaylistStore.h"
#include "library/RecentlyPlayed.h"
#include "platform/foundation/BackgroundFileWriter.h"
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
    // The second comparison turns away a real with a fraction, such as 97532468.5, even where its
    // integer part equals the magic.
    return it->second.toInteger() == magic && it->second.toReal() == static_cast<double>(magic);
}

bool IsPlaylistEntry(std::string_view entry) { return IsSafeDocumentsRelativePath(entry); }
bool IsListEntry(std::string_view entry) { return IsValidPlaylistFileName(entry); }

// Keeps a damaged file for the user instead of overwriting it.
void KeepDamagedFileAside(const std::string& path)
{
    std::string aside = path + ".corrupt";
    // Looks for a free name, trying "x.corrupt", then "x.corrupt-1", "x.corrupt-2" and so on,
    // because MovePlaylistFile refuses a target that exists. Earlier damaged copies are therefore
    // kept as well.
    for (int n = 1; PlaylistFileExistsAt(aside); ++n) aside = path + ".corrupt-" + std::to_string(n);
    fnd::FileError error;
    if (MovePlaylistFile(path, aside, &error))
        std::fprintf(stderr, "Damaged playlist list kept as %s\n", aside.c_str());
    else
        std::fprintf(stderr, "%s\n", error.message.c_str());
}

// The playlist files of a folder, "Recently Played" first, then by name.
std::vector<std::string> PlaylistFilesInFolder(const std::string& folder)
{
    std::vector<std::string> found;
    // The directory listing shows only what has reached the disk, so the writer's pending paths
    // are added below. Those already on the disk are left out there, or a name would be listed
    // twice.
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    if (!names) return found;
    // Saved, but not on the disk yet.
    for (const std::string& path : fnd::BackgroundFileWriter::shared().pendingPaths())
        if (fnd::DeletingLastPathComponent(path) == folder && !fnd::FileManager::fileExists(path))
            names->push_back(fnd::LastPathComponent(path));
    const std::string recent = std::string(RecentlyPlayed::kName) + "." + ORVPlaylist::getPathExtension();
    for (const auto& name : *names)
        if (fnd::PathExtension(name) == ORVPlaylist::getPathExtension() && IsValidPlaylistFileName(name) &&
            !fnd::FileManager::isDirectory(folder + "/" + name))
            found.push_back(name);
    std::sort(found.begin(), found.end(), [&](const std::string& a, const std::string& b) {
        // When exactly one of the two is the recent list, that one goes first. Otherwise the names
        // decide, which also keeps the ordering consistent when a name is compared with itself.
        if ((a == recent) != (b == recent)) return a == recent;
        return CompareNamesCaseInsensitive(a, b) < 0;
    });
    return found;
}

}  // namespace

fnd::Value PlaylistPropertyListFile::playlistDict() const
{
    if (!mPlaylistDict) return {};
    // The merge works on a copy, so the member keeps "Files" as it was read, and keys this code
    // does not know are written back unchanged.
    fnd::Value::Dictionary dict = *mPlaylistDict;
    if (mFiles) {
        fnd::Value::Array files;
        files.reserve(mFiles->size() + mRefused.size());
        auto refused = mRefused.begin();
        for (size_t i = 0; i < mFiles->size(); ++i) {
            // Puts back each refused entry whose count of preceding usable entries has been
            // reached. For a file holding A, bad, B, mRefused has (1, bad): at i = 0 only A is
            // added, at i = 1 bad goes in before B. If A was removed since, B is at i = 0, the
            // condition 1 <= 0 fails, and bad is added by the loop after this one.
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
    // Without a dictionary there is nothing trustworthy to write, and saving would replace an
    // unreadable file with an empty one. True only means the save was handed over; a later disk
    // error is reported by PlaylistStore, not here.
    if (!mPlaylistDict) return false;
    SavePlaylistFile(m_filePath, playlistDict());
    return true;
}

void PlaylistPropertyListFile::read(bool (*acceptEntry)(std::string_view))
{
    // Clearing all three first means an early return below leaves no entries of a previous read
    // behind.
    mPlaylistDict.reset();
    mFiles.reset();
    mRefused.clear();
    auto value = ReadPlaylistFile(m_filePath);
    if (!value || !value->asDictionary()) return;
    mPlaylistDict = std::move(*value->asDictionary());
    auto files = mPlaylistDict->find("Files");
    // mFiles stays unset here, so fileArray() gives null while hasDictionary() is true.
    // playlistDict() then leaves whatever "Files" held as it is.
    if (files == mPlaylistDict->end() || !files->second.asArray()) return;
    mFiles.emplace();
    for (const auto& entry : *files->second.asArray()) {
        // A name that is no text (a file named in another encoding) was written as its bytes.
        std::optional<std::string> name = fnd::WrittenString(entry);
        // A refused entry is stored as the original value, not the decoded text, so that it is
        // written back in the form it had. The size of mFiles at this moment is the position
        // playlistDict() uses.
        if (name && acceptEntry(*name))
            mFiles->push_back(std::move(*name));
        else
            mRefused.emplace_back(mFiles->size(), entry);
    }
    if (!mRefused.empty())
        std::fprintf(stderr, "%s: %zu unusable entries ignored\n", m_filePath.c_str(), mRefused.size());
}

void WriteEmptyPlaylistFile(const std::string& path, int64_t magic)
{
    SavePlaylistFile(path, fnd::Value::Dictionary{{"Magic", fnd::Value(magic)}, {"Files", fnd::Value::Array{}}});
}

bool IsValidPlaylistPropertyList(const std::string& path, int64_t magic)
{
    auto value = ReadPlaylistFile(path);
    if (!value || !value->asDictionary()) return false;
    const auto& dict = *value->asDictionary();
    // Only the presence of "Files" is tested, not its type; isValidList below also requires an
    // array.
    return HasMagic(dict, magic) && dict.contains("Files");
}

ORVPlaylist::ORVPlaylist(std::string path) : PlaylistPropertyListFile(std::move(path))
{
    read(IsPlaylistEntry);
}

bool ORVPlaylist::createNewFileNoExt(const std::string& pathWithoutExtension)
{
    const std::string path = pathWithoutExtension + "." + getPathExtension();
    // The test also counts a file that is still waiting to be written, so two quick creations of
    // one name do not replace each other.
    if (PlaylistFileExistsAt(path)) return false;
    WriteEmptyPlaylistFile(path, kPlaylistMagic);
    return true;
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
    // A missing file fails this test too, since it cannot be read as a dictionary. Only the next
    // test tells it from a damaged one.
    const bool recreated = !isValidList(m_filePath);
    if (recreated) {
        // This has to come before createNewFile, which saves to the same path and would replace
        // the damaged content.
        if (PlaylistFileExistsAt(m_filePath)) KeepDamagedFileAside(m_filePath);
        createNewFile(m_filePath);
    }
    // The new file may not be on the disk yet, but ReadPlaylistFile returns the bytes waiting to
    // be written, so the empty list just created is what gets read.
    read(IsListEntry);
    if (recreated && mFiles) {
        // Unlisted playlists would vanish from the screens and be deleted by the
        // next cloud merge: list the ones on disk again.
        *mFiles = PlaylistFilesInFolder(fnd::DeletingLastPathComponent(m_filePath));
        // An empty result needs no second save, because createNewFile has already saved an empty
        // list.
        if (!mFiles->empty()) save();
    }
}

ORVAllPlaylists ORVAllPlaylists::openStandard()
{
    return ORVAllPlaylists(fnd::Sandbox::preferencesPath() + "/" + kPlaylistListName);
}

void ORVAllPlaylists::createNewFile(const std::string& path) { WriteEmptyPlaylistFile(path, kPlaylistListMagic); }

bool ORVAllPlaylists::isValidList(const std::string& path)
{
    const auto value = ReadPlaylistFile(path);
    if (!value || !value->asDictionary()) return false;
    const auto& dict = *value->asDictionary();
    auto files = dict.find("Files");
    // The array test matters to callers: with it, and with the replacement made by the
    // constructor, fileArray() can be used after opening without a null test, as
    // FollowProgramMoves does.
    return HasMagic(dict, kPlaylistListMagic) && files != dict.end() && files->second.asArray();
}

void ORVAllPlaylists::addNewPlaylist(const std::string& fileName)
{
    // The name is neither checked nor compared with those present, so adding it twice lists it
    // twice.
    if (mFiles) mFiles->push_back(fileName);
}
