/*
 * Joins what was attempted to the system's text for `code`.
 */
#include "platform/foundation/ErrnoMessage.h"

#include <cstring>

namespace fnd {

std::string ErrnoMessage(const std::string& what, int code) { return what + ": " + std::strerror(code); }

} // namespace fnd
