// Status codes of the audio layer: 0 is success, everything else a failure. Where the
// platform this layer stands in for uses a four-character code, the same code is used, so
// status texts read alike ('typ?' for a file type that cannot be written).
#pragma once

#include <cstdint>
#include <string>

namespace audio {

using Status = int32_t;

constexpr Status FourCharStatus(const char (&code)[5])
{
    return static_cast<Status>((static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
                               (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
                               (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
                               static_cast<uint32_t>(static_cast<uint8_t>(code[3])));
}

inline constexpr Status kNoErr = 0;
inline constexpr Status kParamErr = -50;                             // a caller's argument is wrong
inline constexpr Status kMemFullErr = -108;                          // out of memory
inline constexpr Status kFileNotFoundErr = -43;                      // no such file
inline constexpr Status kFileNotOpenErr = -38;                       // the object holds no open file
inline constexpr Status kUnspecifiedErr = FourCharStatus("wht?");    // the library failed for its own reason
inline constexpr Status kUnsupportedFileTypeErr = FourCharStatus("typ?");
inline constexpr Status kUnsupportedDataFormatErr = FourCharStatus("fmt?");
inline constexpr Status kInvalidFileErr = FourCharStatus("dta?");    // the file is damaged or not audio
inline constexpr Status kPermissionsErr = FourCharStatus("prm?");    // the file cannot be created or written
inline constexpr Status kNoDeviceErr = FourCharStatus("!dev");       // no audio device could be opened
inline constexpr Status kNotActiveErr = FourCharStatus("!act");      // deactivating a session that is not active

// A system call's failure (a full disk, a folder that cannot be written) is its errno, as
// the platform reports POSIX errors: a status from 1 to 4095.
inline constexpr bool IsSystemErrorStatus(Status status) { return status > 0 && status < 4096; }
// `err` when it is an errno the call left, else `otherwise`.
inline constexpr Status SystemErrorOr(int err, Status otherwise) { return IsSystemErrorStatus(err) ? err : otherwise; }

// The status as failure lines show it: a four-character code in single quotes when all
// four bytes are printable, else the number.
std::string StatusCodeText(Status status);
// What failed, for the user: the system's own sentence for a system error
// (fnd::ErrnoMessage), else the status ("... (error 'prm?')").
std::string FailureText(const std::string& what, Status status);

}  // namespace audio
