#pragma once
// A file that lives in memory and is opened by path like any other, since the
// readers take paths: for fuzzers and benchmarks that feed bytes to a load.

#include <cstddef>
#include <cstdint>
#include <string>

#include "support/smf/SmfBuilder.h"

namespace smf {

class MemoryFile {
public:
    explicit MemoryFile(const char* name);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    bool valid() const { return descriptor_ >= 0; }
    const std::string& path() const { return path_; }
    // Replaces the whole contents; false when that failed.
    bool Write(const uint8_t* data, size_t size);
    bool Write(const Bytes& bytes) { return Write(bytes.data(), bytes.size()); }

private:
    int descriptor_ = -1;
    std::string path_;
};

}  // namespace smf
