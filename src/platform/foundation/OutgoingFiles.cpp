#include "platform/foundation/OutgoingFiles.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace fnd {

namespace {

constexpr const char* kElsewherePrefix = "orvanta-outgoing-";

std::optional<std::string> RealPath(const std::string& path)
{
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real)) return std::nullopt;
    return std::string(real);
}

// A folder of the user's alone: theirs, a folder (not a link to one), and closed to everyone else.
bool IsPrivateFolder(const std::string& path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// Where folders go when the outgoing folder's path will not do, best first: the
// runtime folder lives as long as the user's session and nobody else can look in;
// /tmp is open to all, but a folder made there by mkdtemp is closed to the others.
std::vector<std::string> ElsewhereFolders()
{
    std::vector<std::string> out;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        if (auto real = RealPath(runtime); real && IsPrivateFolder(*real)) out.push_back(*real);
    if (auto tmp = RealPath("/tmp")) out.push_back(*tmp);
    return out;
}

std::optional<std::string> MakeFolder(std::string templatePath, std::string* error)
{
    if (mkdtemp(templatePath.data())) return templatePath;
    if (error)
        *error = "A folder for the file could not be made in “" + DeletingLastPathComponent(templatePath) +
                 "”: " + std::strerror(errno) + ".";
    return std::nullopt;
}

bool IsStale(const std::string& path, int64_t maxAgeSeconds)
{
    const auto attributes = FileManager::attributesOfItem(path);
    const int64_t nowNs = int64_t(std::time(nullptr)) * 1'000'000'000;
    return attributes && nowNs - attributes->modificationTimeNs > maxAgeSeconds * 1'000'000'000;
}

} // namespace

std::string OutgoingFolderPath()
{
    const std::string path = AppendingPathComponent(Sandbox::tmpPath(), "outgoing");
    FileManager::createDirectory(path, true);
    return path;
}

std::optional<std::string> MakeOutgoingFolder(const std::string& kind, std::string* error)
{
    return MakeFolder(AppendingPathComponent(OutgoingFolderPath(), kind + "-XXXXXX"), error);
}

std::optional<std::string> MakeOutgoingFolder(const std::string& kind,
                                              const std::function<bool(const std::string& realPath)>& usable,
                                              std::string* error)
{
    const auto home = RealPath(OutgoingFolderPath());
    if (home && usable(AppendingPathComponent(*home, kind + "-XXXXXX")))
        return MakeFolder(AppendingPathComponent(*home, kind + "-XXXXXX"), error);
    for (const std::string& folder : ElsewhereFolders()) {
        const std::string path = AppendingPathComponent(folder, kElsewherePrefix + kind + "-XXXXXX");
        if (usable(path)) return MakeFolder(path, error);
    }
    if (error) *error = "No folder could be found whose path the other program can take.";
    return std::nullopt;
}

void RemoveStaleOutgoingFiles(int64_t maxAgeSeconds)
{
    const std::string folder = OutgoingFolderPath();
    for (const std::string& name : FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{})) {
        const std::string path = AppendingPathComponent(folder, name);
        if (IsStale(path, maxAgeSeconds)) FileManager::removeItem(path);
    }
    // Elsewhere, only what this program made: the user's own folders of its name.
    for (const std::string& elsewhere : ElsewhereFolders()) {
        for (const std::string& name : FileManager::contentsOfDirectory(elsewhere).value_or(std::vector<std::string>{})) {
            const std::string path = AppendingPathComponent(elsewhere, name);
            if (name.rfind(kElsewherePrefix, 0) == 0 && IsPrivateFolder(path) && IsStale(path, maxAgeSeconds))
                FileManager::removeItem(path);
        }
    }
}

} // namespace fnd
