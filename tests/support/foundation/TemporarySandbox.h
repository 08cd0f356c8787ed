#pragma once
// A fresh sandbox home for one test (Documents, Library/Preferences, tmp in a
// new temporary folder), made current for the test and removed afterwards.
// The standard user defaults follow it.

#include <string>

namespace fndtest {

class TemporarySandbox {
public:
    TemporarySandbox();
    ~TemporarySandbox();
    TemporarySandbox(const TemporarySandbox&) = delete;
    TemporarySandbox& operator=(const TemporarySandbox&) = delete;

    const std::string& home() const { return mHome; }
    std::string documents() const { return mHome + "/Documents"; }
    std::string preferences() const { return mHome + "/Library/Preferences"; }
    std::string tmp() const { return mHome + "/tmp"; }

    // Writes `bytes` to `relativePath` under the home, making folders on the way; returns the full path.
    std::string writeFile(const std::string& relativePath, const std::string& bytes) const;

private:
    std::string mHome;
};

} // namespace fndtest
