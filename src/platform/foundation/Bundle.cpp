#include "platform/foundation/Bundle.h"

#include "platform/foundation/FileManager.h"

#include <climits>
#include <unistd.h>

namespace fnd {
namespace {

std::string ExecutableFolder()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "";
    return DeletingLastPathComponent(std::string(buffer, static_cast<size_t>(n)));
}

std::string FindResources()
{
    std::string installed = ExecutableFolder() + "/../share/orvanta/resources";
    if (FileManager::isDirectory(installed)) return installed;
    return std::string(ORV_SOURCE_DIR) + "/resources";
}

} // namespace

Bundle::Bundle(std::string identifier, std::string version, std::string resourcePath)
    : mIdentifier(std::move(identifier)), mVersion(std::move(version)), mResourcePath(std::move(resourcePath))
{
}

const Bundle& Bundle::main()
{
    static const Bundle bundle("org.orvanta.Orvanta", ORV_VERSION, FindResources());
    return bundle;
}

std::optional<std::string> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                   const std::string& subfolder) const
{
    // Names come from our own code, but a ".." must still not leave the resources.
    if (name.empty() || name.find("..") != std::string::npos || subfolder.find("..") != std::string::npos)
        return std::nullopt;
    std::string path = mResourcePath;
    if (!subfolder.empty()) path = AppendingPathComponent(path, subfolder);
    path = AppendingPathComponent(path, type.empty() ? name : name + "." + type);
    if (!FileManager::fileExists(path) || FileManager::isDirectory(path)) return std::nullopt;
    return path;
}

} // namespace fnd
