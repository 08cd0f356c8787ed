#pragma once
// What a test left on disk: every file below a folder, to show that nothing
// was written outside the folder a download was meant for.

#include <set>
#include <string>

namespace webdavtest {

// Every file below `folder` (recursively), as paths relative to it; folders
// themselves are not listed, links are not followed.
std::set<std::string> FilesBelow(const std::string& folder);

} // namespace webdavtest
