#pragma once
// Sets or clears an environment variable for one scope and puts the old
// value back at its end.

#include <optional>
#include <string>

namespace fndtest {

class ScopedEnvironment {
public:
    // nullopt clears the variable.
    ScopedEnvironment(const char* name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string mName;
    std::optional<std::string> mOld;
};

} // namespace fndtest
