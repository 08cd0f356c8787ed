/*
 * Lists the files below a folder by calling itself for each folder inside.
 */
#include "support/webdav/FileTree.h"

#include "platform/foundation/FileManager.h"

namespace webdavtest {

std::set<std::string> FilesBelow(const std::string& folder)
{
    std::set<std::string> out;
    auto names = fnd::FileManager::contentsOfDirectory(folder);
    // A folder without a listing counts as empty.
    if (!names) return out;
    for (const auto& name : *names) {
        std::string path = folder + "/" + name;
        if (fnd::FileManager::isDirectory(path)) {
            // For sub/b.txt the inner call returns b.txt, and this puts "sub/" before it.
            for (const auto& inner : FilesBelow(path)) out.insert(name + "/" + inner);
        } else {
            out.insert(name);
        }
    }
    return out;
}

} // namespace webdavtest
