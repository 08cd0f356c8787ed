#include "platform/foundation/OutgoingFiles.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace fnd {

std::string OutgoingFolderPath()
{
    const std::string path = AppendingPathComponent(Sandbox::tmpPath(), "outgoing");
    FileManager::createDirectory(path, true);
    return path;
}

std::optional<std::string> MakeOutgoingFolder(const std::string& kind, std::string* error)
{
    std::string folder = AppendingPathComponent(OutgoingFolderPath(), kind + "-XXXXXX");
    if (mkdtemp(folder.data())) return folder;
    if (error) *error = "A folder for the file could not be made in “" + OutgoingFolderPath() + "”: " + std::strerror(errno) + ".";
    return std::nullopt;
}

void RemoveStaleOutgoingFiles(int64_t maxAgeSeconds)
{
    const std::string folder = OutgoingFolderPath();
    const auto names = FileManager::contentsOfDirectory(folder);
    if (!names) return;
    const int64_t nowNs = int64_t(std::time(nullptr)) * 1'000'000'000;
    for (const std::string& name : *names) {
        const std::string path = AppendingPathComponent(folder, name);
        const auto attributes = FileManager::attributesOfItem(path);
        if (attributes && nowNs - attributes->modificationTimeNs > maxAgeSeconds * 1'000'000'000)
            FileManager::removeItem(path);
    }
}

} // namespace fnd
