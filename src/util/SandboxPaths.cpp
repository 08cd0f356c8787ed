/*
 * Gives the sandbox folders and builds file paths that stay in a given folder. MakeUniqueFilePath
 * reserves nothing: its result is free only at the moment of the check, so the caller should use
 * it at once.
 */
#include "util/SandboxPaths.h"

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Sandbox.h"

std::string DocumentsDirectoryPath()
{
    return fnd::Sandbox::documentsPath();
}

std::string PreferencesDirectoryPath()
{
    return fnd::Sandbox::preferencesPath();
}

std::string MakeUniqueFilePath(const std::string& path, const std::string& separator,
                               const std::function<bool(const std::string&)>& taken)
{
    const std::string stem = fnd::DeletingPathExtension(path);
    const std::string extension = fnd::PathExtension(path);
    auto occupied = [&](const std::string& candidate) { return taken ? taken(candidate) : fnd::FileManager::fileExists(candidate); };
    std::string candidate = stem + "." + extension;
    // For "a/song.mid" and the separator "-" the candidates are "a/song.mid", "a/song-1.mid",
    // "a/song-2.mid". Each number is added to the original stem, so suffixes do not pile up.
    for (long n = 1; occupied(candidate); ++n)
        candidate = stem + separator + std::to_string(n) + "." + extension;
    return candidate;
}

// Linux file names are the UTF-8 bytes themselves, so the representation is
// the path as given (also when it would not fit the platform's 1024 bytes).
std::string FileSystemPathString(const std::string& path)
{
    return path;
}

std::optional<std::string> PathInFolder(const std::string& folder, const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return fnd::AppendingPathComponent(folder, name);
}
