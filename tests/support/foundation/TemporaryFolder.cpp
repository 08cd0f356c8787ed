/*
 * Fills in a mkdtemp pattern under TMPDIR, or under /tmp when that is unset or empty.
 */
#include "support/foundation/TemporaryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace fndtest {

std::string MakeTemporaryFolder(const std::string& prefix, std::string* error)
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the X's in place, so the pattern itself becomes the path returned.
    if (mkdtemp(pattern.data())) return pattern;
    if (error) *error = "cannot make a temporary folder " + pattern + ": " + std::strerror(errno);
    return {};
}

} // namespace fndtest
