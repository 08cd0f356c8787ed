/*
 * Finds read-only files by trying a list of folders in order. For the shared bundle the list is
 * chosen once, on first use: the installed folder alone if it exists, otherwise the two build-time
 * folders. Each lookup tests the disk afresh, so only the folder list is fixed.
 */
#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"

#include <climits>
#include <unistd.h>

namespace fnd {
namespace {

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    return DeletingLastPathComponent(std::string(buffer, static_cast<size_t>(n)));
}

std::vector<std::string> FindResources()
{
    std::string installed = ExecutableFolder() + "/../share/orvanta/resources";
    if (FileManager::isDirectory(installed)) return {installed};
    return {std::string(ORV_BINARY_DIR) + "/resources", std::string(ORV_SOURCE_DIR) + "/resources"};
}

} // namespace

Bundle::Bundle(std::string identifier, std::string version, std::vector<std::string> resourceFolders)
    : mIdentifier(std::move(identifier)), mVersion(std::move(version)), mResourceFolders(std::move(resourceFolders))
{
}

const Bundle& Bundle::main()
{
    static const Bundle bundle("org.orvanta.Orvanta", ORV_VERSION, FindResources());
    return bundle;
}

// The ".." test looks at plain text, so a name like "a..b" is refused as well.
std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subfolder) const
{
    // Names come from our own code, but a ".." must still not leave the resources.
    if (name.empty() || name.find("..") != std::string::npos || subfolder.find("..") != std::string::npos)
        return std::nullopt;
    const std::string file = type.empty() ? name : name + "." + type;
    for (const std::string& folder : mResourceFolders) {
        std::string path = subfolder.empty() ? folder : AppendingPathComponent(folder, subfolder);
        path = AppendingPathComponent(path, file);
        // A directory with the wanted name does not end the search; the next resource folder is
        // tried.
        if (FileManager::fileExists(path) && !FileManager::isDirectory(path)) return path;
    }
    return std::nullopt;
}

} // namespace fnd
