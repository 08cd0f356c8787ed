/*
 * Notes the variable's value, or that it had none, before changing it, so that the destructor can
 * put back or unset exactly that.
 */
#include "support/foundation/ScopedEnvironment.h"

#include <cstdlib>

namespace fndtest {

static void Set(const std::string& name, const std::optional<std::string>& value)
{
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
}

ScopedEnvironment::ScopedEnvironment(const char* name, std::optional<std::string> value) : mName(name)
{
    if (const char* old = std::getenv(name)) mOld = old;
    Set(mName, value);
}

ScopedEnvironment::~ScopedEnvironment() { Set(mName, mOld); }

} // namespace fndtest
