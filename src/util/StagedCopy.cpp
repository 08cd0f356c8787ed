/*
 * Copies to an unused staging name, then moves; true only when both steps succeed.
 */
#include "util/StagedCopy.h"

#include "platform/foundation/Sandbox.h"
#include "util/SandboxPaths.h"

bool CopyFileIntoPlace(const std::string& source, const std::string& destination, fnd::FileError* error)
{
    const std::string staging = MakeUniqueFilePath(
        fnd::AppendingPathComponent(fnd::Sandbox::tmpPath(), "import-" + fnd::LastPathComponent(destination)), "-");
    if (!fnd::FileManager::copyItem(source, staging, error)) return false;
    if (fnd::FileManager::moveItem(staging, destination, error)) return true;
    // A separate error object keeps a failed clean-up from overwriting the move's error, which the
    // caller needs.
    fnd::FileError ignored;
    fnd::FileManager::removeItem(staging, &ignored);
    return false;
}
