#pragma once
// Replacing a file so that a reader sees either the old or the new content,
// never a mixture, even when the program dies or the disk fills up mid-write.

#include "platform/foundation/FileDescriptorIo.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace fnd {

// Writes `bytes` to a temporary file in the same folder, checks every write,
// fsyncs it, renames it over `path` and fsyncs the folder. On failure the old
// file is untouched, the temporary file is gone and `error` says what failed.
// The file keeps the permissions of the one it replaces (0644 when new),
// unless `mode` is given: then it has exactly that mode from its first byte;
// it keeps the replaced file's owner and group where the system allows.
// A path that is a symbolic link saves into the file it points at (beside
// which the temporary file goes), so the link stays. In a folder that others
// write to, a link is theirs, not the user's: there it is replaced, never
// followed (AtomicLinks::Replace).
enum class AtomicLinks { Follow, Replace };
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                         std::optional<mode_t> mode = std::nullopt, AtomicLinks links = AtomicLinks::Follow);

// Moves the file at `from` over `path` in one step: a reader sees the old file or the new
// one, and on failure both are as they were (`error` says why, `code` is the errno). The
// file reaches the disk before its new name does. Across file systems it is first copied
// beside `path`.
bool ReplaceFileByMoving(const std::string& from, const std::string& path, std::string* error = nullptr,
                         int* code = nullptr);

// Reads a whole file; false (with `error`) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// Test seams: the write(2) used by WriteFileAtomically and the read(2) used
// by ReadWholeFile. nullptr restores the system call.
void SetWriteFunctionForTesting(WriteFunction function);
void SetReadFunctionForTesting(ReadFunction function);

} // namespace fnd
