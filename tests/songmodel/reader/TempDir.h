/*
 * Creates a uniquely named folder under the system's temporary directory and deletes it when the
 * object goes out of scope, so tests running side by side do not share files.
 */
#pragma once
// A private folder for one test's files, removed with everything in it.

#include <filesystem>
#include <string>

#include "support/smf/SmfBuilder.h"

class TempDir {
public:
    TempDir()
    {
        // mkdtemp replaces the X characters in place, so it needs a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "orv-reader-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would remove the folder while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string Write(const std::string& name, const smf::Bytes& bytes) const
    {
        std::string path = File(name);
        smf::WriteBytes(path, bytes);
        return path;
    }

private:
    std::string path_;
};
