#pragma once
// Replacing a file so that a reader sees either the old or the new content,
// never a mixture, even when the program dies or the disk fills up mid-write.

#include "platform/foundation/FileDescriptorIo.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace fnd {

// Writes `bytes` to a temporary file in the same folder, checks every write,
// fsyncs it, renames it over `path` and fsyncs the folder. On failure the old
// file is untouched, the temporary file is gone and `error` says what failed.
// A path that is a symbolic link saves into the file it points at (beside
// which the temporary file goes), so the link stays; the file's owner, group
// and permissions are kept where the system allows. In a folder that others
// write to, a link is theirs, not the user's: there it is replaced, never
// followed (AtomicLinks::Replace).
enum class AtomicLinks { Follow, Replace };
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error = nullptr,
                         AtomicLinks links = AtomicLinks::Follow);

// Reads a whole file; false (with `error`) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::string* error = nullptr);

// Test seams: the write(2) used by WriteFileAtomically and the read(2) used
// by ReadWholeFile. nullptr restores the system call.
void SetWriteFunctionForTesting(WriteFunction function);
void SetReadFunctionForTesting(ReadFunction function);

} // namespace fnd
