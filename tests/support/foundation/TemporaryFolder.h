#pragma once
// A new, empty folder of the test's own under TMPDIR (else /tmp), readable by
// this user only. Whoever makes it removes it (fnd::FileManager::removeItem).

#include <string>

namespace fndtest {

// The folder's path, named `prefix` and six random characters; empty when it
// cannot be made, and then `error` says why.
std::string MakeTemporaryFolder(const std::string& prefix, std::string* error = nullptr);

} // namespace fndtest
