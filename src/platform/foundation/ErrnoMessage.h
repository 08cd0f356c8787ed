#pragma once
// The one way a failed system call is told to the user: what was being done,
// on which item, then the system's own sentence for the error
// ("cannot create “a.plist”: No space left on device").

#include <string>

namespace fnd {

std::string ErrnoMessage(const std::string& what, int code);

} // namespace fnd
